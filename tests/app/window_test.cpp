// The real program under the test command's X server, driven by real pointer clicks at the
// coordinates its skin files give, checked by its pixels, its trace and its files.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <memory>

#include "../support/test_env.h"
#include "skin/skin.h"
#include "skin/skin_button.h"

namespace z310 {
namespace {

// Window dumps as xwd writes them: a big-endian header, a colour map, then 32-bit pixels.
QImage ReadXwd(const QByteArray& d) {
    auto field = [&](int i) {
        const auto* p = reinterpret_cast<const uchar*>(d.constData()) + 4 * i;
        return static_cast<int>((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
    };
    if (d.size() < 100) return QImage();
    const int header = field(0), width = field(4), height = field(5), bitsPerPixel = field(11);
    const int bytesPerLine = field(12), colours = field(19);
    const qsizetype start = header + static_cast<qsizetype>(colours) * 12;
    if (bitsPerPixel != 32 || d.size() < start + static_cast<qsizetype>(bytesPerLine) * height)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(d.constData()) + start + y * bytesPerLine;
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]));
    }
    return image;
}

// Element rectangles of a skin file, read by the skin engine itself.
class SkinLayout {
public:
    explicit SkinLayout(const QString& file)
        : skin_(CreateSkin(test::BuiltProgramFolder() + "skins/", file, &owner_, {}, 0, 0)) {}
    bool Loaded() const { return skin_ != nullptr; }
    QPoint Centre(const QString& name) const {
        const TSkinButton* b = skin_ ? skin_->FindButton(name) : nullptr;
        if (!b) return QPoint(-1, -1);
        const SkinRect& r = b->body.rect;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    QRect Rect(const QString& name) const {
        const TSkinButton* b = skin_ ? skin_->FindButton(name) : nullptr;
        if (!b) return QRect();
        const SkinRect& r = b->body.rect;
        return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    const QImage& Normal() const { return skin_->NormalPicture(); }

private:
    QWidget owner_;
    std::unique_ptr<TSkin> skin_;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
        const QString exe = folder_.path() + "/z310-config";
        ASSERT_TRUE(test::InstallProgramCopy(folder_.path(), {"z310-config"}));
        QDir().mkpath(folder_.path() + "/config");
        // English whatever the machine's language, so captions are known.
        test::WriteAll(folder_.path() + "/config/config_main.ini", "[Setting]\r\nLanguage=0\r\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("Z310_SIM_TRACE", Trace());
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start(exe, {"Simulate"});
        ASSERT_TRUE(program_.waitForStarted(5000));
        ASSERT_TRUE(test::WaitFor([&] { return !MainWindow().isEmpty(); }));
        ASSERT_TRUE(WaitForQuietTrace());
    }
    void TearDown() override {
        if (program_.state() == QProcess::NotRunning) return;
        program_.kill();
        program_.waitForFinished(5000);
    }
    QString Trace() const { return folder_.path() + "/trace.txt"; }
    QString Config() const { return folder_.path() + "/config/"; }

    bool WaitForQuietTrace() const { return test::WaitForQuietFile(Trace()); }
    // Visible windows of the program, the main window (the largest) first.
    QStringList Windows() const { return test::VisibleWindowsOf(program_.processId()); }
    QString MainWindow() const {
        QString best;
        int area = 0;
        for (const QString& w : Windows()) {
            const QRect g = Geometry(w);
            if (g.width() * g.height() > area) {
                area = g.width() * g.height();
                best = w;
            }
        }
        return best;
    }
    static QRect Geometry(const QString& window) {
        const QString shell = test::Output("xdotool", {"getwindowgeometry", "--shell", window});
        auto value = [&](const char* key) {
            const auto m = QRegularExpression(QString("%1=(-?\\d+)").arg(key)).match(shell);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }
    static QImage Grab(const QString& window) {
        QProcess p;
        p.start("xwd", {"-id", window, "-silent"});
        p.waitForFinished(5000);
        return ReadXwd(p.readAllStandardOutput());
    }
    static void Click(const QString& window, QPoint at) {
        const QRect g = Geometry(window);
        test::Output("xdotool", {"mousemove", QString::number(g.x() + at.x()),
                                 QString::number(g.y() + at.y()), "click", "1"});
        QThread::msleep(400);
    }
    // Command bytes of the output reports the keyboard got after the first n trace lines.
    QStringList CommandsSince(int lines) const {
        QStringList commands;
        const QList<QByteArray> all = test::ReadAll(Trace()).split('\n');
        for (int i = lines; i < all.size(); ++i) {
            const QList<QByteArray> f = all[i].split(' ');
            if (f.size() > 4 && f[1] == "H>D" && f[2] == "out") commands << QString(f[4]);
        }
        return commands;
    }
    int TraceLines() const { return static_cast<int>(test::ReadAll(Trace()).count('\n')); }

    QTemporaryDir folder_;
    QTemporaryDir runtime_;
    QProcess program_;
    SkinLayout main_{"skin_main.ini"};
};

TEST_F(WindowTest, TheWindowIsTheSkinPictureWithCaptionsAndTheActivePage) {
    ASSERT_TRUE(main_.Loaded());
    const QString window = MainWindow();
    EXPECT_EQ(Geometry(window).size(), main_.Normal().size());
    const QImage shot = Grab(window);
    ASSERT_EQ(shot.size(), main_.Normal().size());
    // Between the title line's elements the window is the picture itself.
    const QPoint bare(850, 15);
    EXPECT_EQ(shot.pixel(bare), main_.Normal().pixel(bare) | 0xFF000000u);
    // Captions are drawn over the picture.
    const QRect ok = main_.Rect("Ok");
    EXPECT_NE(shot.copy(ok), main_.Normal().copy(ok).convertToFormat(QImage::Format_RGB32));
    // The page area shows the performance page, the active one.
    SkinLayout performance("Z310/skin_performance.ini");
    ASSERT_TRUE(performance.Loaded());
    const QPoint pageAt = main_.Rect("Page Pos").topLeft();
    for (const QPoint p : {QPoint(4, 4), QPoint(20, 300)})
        EXPECT_EQ(shot.pixel(pageAt + p), performance.Normal().pixel(p) | 0xFF000000u) << p.y();
}

TEST_F(WindowTest, PageButtonsSwitchThePageAndItsPicture) {
    const QString window = MainWindow();
    SkinLayout backlight("Z310/skin_backlight.ini");
    SkinLayout keyboard("Z310/skin_keyboard.ini");
    ASSERT_TRUE(backlight.Loaded() && keyboard.Loaded());
    const QPoint keyboardAt =
        main_.Rect("Page Pos").topLeft() + backlight.Rect("Keyboard Pos").topLeft();
    const QRect caption = main_.Rect("Page Caption");
    const QImage before = Grab(window);
    Click(window, main_.Centre("Page2"));
    EXPECT_TRUE(
        test::WaitFor([&] { return Grab(window).copy(caption) != before.copy(caption); }, 5000));
    // The keyboard's case, outside any key, is the picture's own.
    const QPoint caseAt(4, 4);
    EXPECT_EQ(Grab(window).pixel(keyboardAt + caseAt),
              keyboard.Normal().pixel(caseAt) | 0xFF000000u);
    Click(window, main_.Centre("Page1"));
    EXPECT_TRUE(
        test::WaitFor([&] { return Grab(window).copy(caption) == before.copy(caption); }, 5000));
}

TEST_F(WindowTest, ApplyAndOkSendTheUnchangedWriteAndOkHides) {
    const QString window = MainWindow();
    int lines = TraceLines();
    Click(window, main_.Centre("Apply"));
    EXPECT_TRUE(WaitForQuietTrace());
    EXPECT_EQ(CommandsSince(lines), (QStringList{"01", "02", "07", "01"}));
    EXPECT_FALSE(MainWindow().isEmpty());
    lines = TraceLines();
    Click(window, main_.Centre("Ok"));
    EXPECT_TRUE(WaitForQuietTrace());
    EXPECT_EQ(CommandsSince(lines), (QStringList{"01", "02", "07", "01"}));
    EXPECT_TRUE(test::WaitFor([&] { return Windows().isEmpty(); }, 5000));
    EXPECT_EQ(program_.state(), QProcess::Running);
}

TEST_F(WindowTest, ResetDefaultAsksAndCancelSendsNothing) {
    const QString window = MainWindow();
    const int lines = TraceLines();
    Click(window, main_.Centre("RESET DEFAULT"));
    QString dialog;
    ASSERT_TRUE(test::WaitFor(
        [&] {
            for (const QString& w : Windows())
                if (w != window) dialog = w;
            return !dialog.isEmpty();
        },
        5000));
    SkinLayout question("skin_message.ini");
    ASSERT_TRUE(question.Loaded());
    EXPECT_EQ(Geometry(dialog).size(), question.Normal().size());
    Click(dialog, question.Centre("Cancel"));
    EXPECT_TRUE(test::WaitFor([&] { return Windows().size() == 1; }, 5000));
    QThread::msleep(300);
    EXPECT_EQ(CommandsSince(lines), QStringList());
}

TEST_F(WindowTest, ChoosingALanguageRedrawsTheCaptions) {
    const QString window = MainWindow();
    const QRect management = main_.Rect("Profile Management");
    const QImage before = Grab(window);
    Click(window, main_.Centre("Language"));
    // The menu is a window of its own; keys go to it once it is up.
    ASSERT_TRUE(test::WaitFor([&] { return Windows().size() > 1; }, 5000));
    // It lists Brazilian Portuguese, English, Simplified and Traditional Chinese.
    test::Output("xdotool", {"key", "Down", "Down", "Down", "Return"});
    EXPECT_TRUE(test::WaitFor(
        [&] { return test::ReadAll(Config() + "config_main.ini").contains("Language=1"); }, 5000));
    EXPECT_TRUE(test::WaitFor(
        [&] { return Grab(window).copy(management) != before.copy(management); }, 5000));
}

}  // namespace
}  // namespace z310
