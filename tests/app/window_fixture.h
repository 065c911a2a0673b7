// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The real program under the test command's X server, driven by real pointer clicks at the
// coordinates its skin files give, checked by its pixels, its trace and its files.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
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

namespace z310::test {

// Window dumps as xwd writes them: a big-endian header, a colour map, then 32-bit pixels.
inline QImage ReadXwd(const QByteArray& d) {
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

// The screen as the user sees it. `import` reads each window's own pixels, where a dump of
// the root comes out black over shaped windows.
inline QImage Screen() {
    QProcess p;
    p.start("import", {"-window", "root", "png:-"});
    p.waitForFinished(10000);
    return QImage::fromData(p.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// openbox on the test command's X server while it lives, for cases that need a window manager.
class WindowManager {
public:
    WindowManager() {
        wm_.start("openbox", {"--sm-disable"});
        ready_ = wm_.waitForStarted(5000) && WaitFor([] {
                     return Output("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains('#');
                 });
    }
    ~WindowManager() {
        wm_.terminate();
        if (!wm_.waitForFinished(5000)) wm_.kill();
        wm_.waitForFinished(5000);
        // openbox leaves its root properties behind; later tests must see a bare server.
        for (const QString& line : Output("xprop", {"-root"}).split('\n')) {
            const QString name = line.section('(', 0, 0).section(':', 0, 0).trimmed();
            if (name.startsWith("_NET_") || name.startsWith("_OB_"))
                Output("xprop", {"-root", "-remove", name});
        }
    }
    bool Ready() const { return ready_; }

private:
    QProcess wm_;
    bool ready_ = false;
};

// Element rectangles of a skin file, read by the skin engine itself.
class SkinLayout {
public:
    explicit SkinLayout(const QString& file)
        : skin_(CreateSkin(BuiltProgramFolder() + "skins/", file, &owner_, {}, 0, 0)) {}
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
    const std::vector<std::unique_ptr<TSkinButton>>& Elements() const { return skin_->Buttons(); }

private:
    QWidget owner_;
    std::unique_ptr<TSkin> skin_;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { Start({"Simulate"}); }
    // Starts the program with these words and waits for its window and a quiet trace.
    void Start(const QStringList& words) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
        const QString exe = folder_.path() + "/z310-config";
        ASSERT_TRUE(InstallProgramCopy(folder_.path(), {"z310-config"}));
        QDir().mkpath(folder_.path() + "/config");
        WriteAll(folder_.path() + "/config/config_main.ini", settings_);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("Z310_SIM_TRACE", Trace());
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        env.insert("Z310_SIM_STATE", State());
        for (auto it = extraEnvironment_.begin(); it != extraEnvironment_.end(); ++it)
            env.insert(it.key(), it.value());
        program_.setProcessEnvironment(env);
        program_.start(exe, words);
        ASSERT_TRUE(program_.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([&] { return !MainWindow().isEmpty(); }));
        ASSERT_TRUE(WaitForQuietTrace());
    }
    void TearDown() override {
        if (program_.state() == QProcess::NotRunning) return;
        program_.kill();
        program_.waitForFinished(5000);
    }
    QString Trace() const { return folder_.path() + "/trace.txt"; }
    QString State() const { return folder_.path() + "/config/virtual-z310.bin"; }
    QString Config() const { return folder_.path() + "/config/"; }

    bool WaitForQuietTrace() const { return test::WaitForQuietTrace(Trace()); }
    // Visible windows of the program, the main window (the largest) first.
    QStringList Windows() const { return VisibleWindowsOf(program_.processId()); }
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
        const QString shell = Output("xdotool", {"getwindowgeometry", "--shell", window});
        auto value = [&](const char* key) {
            const auto m = QRegularExpression(QString("%1=(-?\\d+)").arg(key)).match(shell);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }
    // The window as the screen shows it.
    static QImage Shot(const QString& window) { return Screen().copy(Geometry(window)); }
    static QImage Grab(const QString& window) {
        QProcess p;
        p.start("xwd", {"-id", window, "-silent"});
        p.waitForFinished(5000);
        return ReadXwd(p.readAllStandardOutput());
    }
    static void Click(const QString& window, QPoint at) {
        const QRect g = Geometry(window);
        Output("xdotool", {"mousemove", QString::number(g.x() + at.x()),
                           QString::number(g.y() + at.y()), "click", "1"});
        QThread::msleep(400);
    }
    // Command bytes of the output reports the keyboard got after the first n trace lines.
    QStringList CommandsSince(int lines) const {
        QStringList commands;
        const QList<QByteArray> all = ReadAll(Trace()).split('\n');
        for (int i = lines; i < all.size(); ++i) {
            const QList<QByteArray> f = all[i].split(' ');
            if (f.size() > 4 && f[1] == "H>D" && f[2] == "out") commands << QString(f[4]);
        }
        return commands;
    }
    int TraceLines() const { return static_cast<int>(ReadAll(Trace()).count('\n')); }
    // The window that opened beside the main window.
    QString OtherWindow(const QString& main) const {
        QString other;
        WaitFor(
            [&] {
                for (const QString& w : Windows())
                    if (w != main) other = w;
                return !other.isEmpty();
            },
            5000);
        return other;
    }
    // A second start of the program, which brings the running one's window up and ends.
    void StartAgain() {
        QProcess again;
        QProcessEnvironment env = program_.processEnvironment();
        again.setProcessEnvironment(env);
        again.start(folder_.path() + "/z310-config", {});
        again.waitForFinished(10000);
    }

    QTemporaryDir folder_;
    QTemporaryDir runtime_;
    // Further variables of the program's environment, set before Start.
    QHash<QString, QString> extraEnvironment_;
    // config_main.ini at the start: English whatever the machine's language, so captions
    // are known.
    QByteArray settings_ = "[Setting]\r\nLanguage=0\r\n";
    QProcess program_;
    SkinLayout main_{"skin_main.ini"};
};

// A window test that runs both on the bare server and under openbox: the parameter says
// which. The window manager comes up before the subclass's SetUp goes on.
class WindowManagersTest : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
        if (GetParam()) {
            wm_ = std::make_unique<WindowManager>();
            ASSERT_TRUE(wm_->Ready());
        }
    }
    void TearDown() override {
        WindowTest::TearDown();
        wm_.reset();
    }

    std::unique_ptr<WindowManager> wm_;
};

#define Z310_BARE_AND_OPENBOX(suite)                                   \
    INSTANTIATE_TEST_SUITE_P(WindowManagers, suite, ::testing::Bool(), \
                             [](const auto& info) { return info.param ? "openbox" : "bare"; })

}  // namespace z310::test
