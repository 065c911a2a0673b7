// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The real program on a high-density screen: an X server of its own, 2800 x 1800 pixels,
// with Qt scaling the program's windows by 1, 1.5 or 2. Judged on the screen's pixels against
// the skin pictures, clicked by the pointer at device coordinates.
#include <QStandardPaths>
#include <cmath>

#include "skin/skin_picture.h"
#include "window_fixture.h"

namespace z310 {
namespace {

using test::SkinLayout;

// An X server for this test alone: it takes the first free display number itself, so tests
// running beside it never meet on one.
class OwnXServer {
public:
    OwnXServer() {
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "2800x1800x24", "-nolisten",
                               "tcp", "-noreset"});
        if (!server_.waitForStarted(5000)) return;
        // It writes the number once it listens.
        while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
        }
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty()) display_ = ":" + QString::fromLatin1(number);
    }
    ~OwnXServer() {
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished(5000);
    }
    const QString& Display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

struct Density {
    const char* factor;
    double ratio;
};

void PrintTo(const Density& d, std::ostream* os) {
    *os << d.factor;
}

// How far one picture is from another over the pixels mask marks: the mean difference per
// channel, and the number of pixels that differ at all.
struct Distance {
    double mean = 0;
    int differing = 0;
    int compared = 0;
};

Distance Compare(const QImage& a, const QImage& b, const QImage& mask) {
    Distance d;
    double sum = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            if (!mask.constScanLine(y)[x]) continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int diff = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                             std::abs(qBlue(p) - qBlue(q));
            sum += diff / 3.0;
            d.differing += diff != 0;
            ++d.compared;
        }
    d.mean = d.compared ? sum / d.compared : 0;
    return d;
}

class WindowDensityTest : public test::WindowTest, public ::testing::WithParamInterface<Density> {
protected:
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return;
        server_ = new OwnXServer;
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
        ASSERT_FALSE(server_->Display().isEmpty()) << "Xvfb did not start";
        // Every helper and the program talk to this server.
        shared_ = qgetenv("DISPLAY");
        qputenv("DISPLAY", server_->Display().toLocal8Bit());
        test::Output("xdotool", {"mousemove", "0", "0"});
        below_ = test::Screen();
        ASSERT_EQ(below_.size(), QSize(2800, 1800));
        extraEnvironment_.insert("QT_SCALE_FACTOR", GetParam().factor);
        Start({"Simulate"});
        window_ = MainWindow();
    }
    void TearDown() override {
        test::WindowTest::TearDown();
        if (server_) qputenv("DISPLAY", shared_);
    }
    double Ratio() const { return GetParam().ratio; }
    QSize Device(QSize logical) const {
        return {static_cast<int>(std::lround(logical.width() * Ratio())),
                static_cast<int>(std::lround(logical.height() * Ratio()))};
    }
    void DeviceClick(QPoint logical) const {
        const QRect g = Geometry(window_);
        const QPoint at = g.topLeft() + (QPointF(logical) * Ratio()).toPoint();
        test::Output("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                 "click", "1", "mousemove", "0", "0"});
    }
    // The picture as the screen should show it at this density: the twin at 2x, the plain
    // picture at 1x, the twin made smaller in between.
    QImage Expected(const QString& file) const {
        const QString path = test::BuiltProgramFolder() + "skins/" + file;
        const QImage plain = LoadSkinPicture(path);
        if (Ratio() == 1.0) return plain;
        // The drawn set's twins are PNG files, which the program decodes as it reads them.
        const QString twinFile = TwinFile(path, 2);
        EXPECT_TRUE(twinFile.endsWith("@2x.png")) << file.toStdString();
        const QImage twin = LoadSkinPicture(twinFile);
        return Ratio() == 2.0 ? twin
                              : twin.scaled(Device(plain.size()), Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
    }
    // What the 1x picture would look like made larger.
    QImage PlainScaledUp(const QString& file) const {
        const QImage plain = LoadSkinPicture(test::BuiltProgramFolder() + "skins/" + file);
        return plain.scaled(Device(plain.size()), Qt::IgnoreAspectRatio,
                            Ratio() == 2.0 ? Qt::FastTransformation : Qt::SmoothTransformation);
    }
    // Device pixels of the main window where the skin draws no caption, value or page: inside
    // the outline and off every element, a logical pixel clear of both at fractional ratios.
    QImage BareMask() const {
        const QImage normal = main_.Normal();
        const int margin = Ratio() == std::floor(Ratio()) ? 0 : 1;
        QImage mask(normal.size(), QImage::Format_Grayscale8);
        mask.fill(Qt::white);
        QPainter p(&mask);
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x)
                if ((normal.pixel(x, y) & 0xFFFFFFu) == 0xFF00FEu)
                    p.fillRect(QRect(x - margin, y - margin, 1 + 2 * margin, 1 + 2 * margin),
                               Qt::black);
        for (const auto& b : main_.Elements())
            p.fillRect(b->body.rect.ToQRect().adjusted(-margin, -margin, margin, margin),
                       Qt::black);
        // The outermost logical pixel meets the shape's edge, which Qt rounds to device pixels.
        p.setPen(Qt::black);
        p.drawRect(QRect(QPoint(0, 0), normal.size()).adjusted(0, 0, -1, -1));
        p.end();
        return mask.scaled(Device(mask.size()));
    }
    QImage WindowShot() const {
        return test::Screen().copy(
            QRect(Geometry(window_).topLeft(), Device(main_.Normal().size())));
    }

    static OwnXServer* server_;
    QByteArray shared_;
    QImage below_;
    QString window_;
};

OwnXServer* WindowDensityTest::server_ = nullptr;

TEST_P(WindowDensityTest, TheWindowIsTheSkinAtTheScreensDensity) {
    EXPECT_EQ(Geometry(window_).size(), Device(main_.Normal().size()));
    const QImage shot = WindowShot();
    const QImage mask = BareMask();
    const Distance own = Compare(shot, Expected("skin_main_normal.bmp"), mask);
    ASSERT_GT(own.compared, 100000);
    if (Ratio() == std::floor(Ratio()))
        EXPECT_EQ(own.differing, 0) << "of " << own.compared;
    else  // Qt's smooth drawing and QImage's smooth scaling differ a little at edges
        EXPECT_LT(own.mean, 0.1) << "of " << own.compared;
    if (Ratio() == 1.0) return;
    // The 1x picture made larger is not what is shown: curves and edges are drawn anew.
    const Distance plain = Compare(shot, PlainScaledUp("skin_main_normal.bmp"), mask);
    EXPECT_GT(plain.differing, own.differing + 2000);
    EXPECT_GT(plain.mean, own.mean);
}

TEST_P(WindowDensityTest, AClickAtDeviceCoordinatesOnPage2ShowsTheBacklightPage) {
    SkinLayout backlight("Z310/skin_backlight.ini");
    ASSERT_TRUE(backlight.Loaded());
    const QRect page = main_.Rect("Page Pos");
    const QRect caption = main_.Rect("Page Caption");
    const auto captionShot = [&] {
        const QRect r((QPointF(caption.topLeft()) * Ratio()).toPoint(), Device(caption.size()));
        return WindowShot().copy(r);
    };
    const QImage before = captionShot();
    DeviceClick(main_.Centre("Page2"));
    ASSERT_TRUE(test::WaitFor([&] { return captionShot() != before; }, 5000));
    // A bare corner of the page is the backlight page's own picture at this density.
    const QImage expected = Expected("Z310/skin_backlight_normal.bmp");
    const QPoint at = (QPointF(page.topLeft()) * Ratio()).toPoint();
    const QImage shown = WindowShot().copy(QRect(at, Device(QSize(12, 12))));
    const QImage want = expected.copy(QRect(QPoint(0, 0), Device(QSize(12, 12))));
    QImage every(shown.size(), QImage::Format_Grayscale8);
    every.fill(Qt::white);
    const Distance d = Compare(shown, want, every);
    if (Ratio() == std::floor(Ratio()))
        EXPECT_EQ(d.differing, 0);
    else
        EXPECT_LT(d.mean, 0.5);
}

TEST_P(WindowDensityTest, TheWindowsCornersShowWhatLiesUnderIt) {
    const QString shape = test::Output("xwininfo", {"-shape", "-id", window_});
    EXPECT_FALSE(shape.contains("No window shape defined")) << shape.toStdString();
    const QRect g(Geometry(window_).topLeft(), Device(main_.Normal().size()));
    const QImage screen = test::Screen();
    for (const QPoint corner : {g.topLeft(), g.topRight(), g.bottomLeft(), g.bottomRight()}) {
        EXPECT_EQ(screen.pixel(corner), below_.pixel(corner)) << corner.x() << "," << corner.y();
        // Inside the cut corner, on the diagonal's inner side, the window is drawn.
        const QPoint inward((g.center().x() > corner.x() ? 1 : -1) * Device({9, 9}).width(),
                            (g.center().y() > corner.y() ? 1 : -1) * Device({9, 9}).height());
        EXPECT_NE(screen.pixel(corner + inward), below_.pixel(corner + inward))
            << corner.x() << "," << corner.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, WindowDensityTest,
                         ::testing::Values(Density{"2", 2.0}, Density{"1.5", 1.5},
                                           Density{"1", 1.0}),
                         [](const auto& info) {
                             return std::string(info.param.ratio == 2.0   ? "Ratio2"
                                                : info.param.ratio == 1.5 ? "Ratio1_5"
                                                                          : "Ratio1");
                         });

}  // namespace
}  // namespace z310
