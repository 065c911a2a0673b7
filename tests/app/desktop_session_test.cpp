// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The real program in a Wayland session: a headless weston of the test's own, with and
// without XWayland.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "../support/test_env.h"

namespace z310 {
namespace {

constexpr char kNotice[] = "has no X11 display";

class WaylandSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("weston").isEmpty())
            GTEST_SKIP() << "no weston (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(test::InstallProgramCopy(folder_.path(), {"z310-config"}));
    }
    void TearDown() override {
        for (QProcess* p : {program_.get(), trayHost_.get()}) {
            if (!p || p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(5000);
        }
        // Ended, not killed: weston takes its sockets and XWayland's lock files with it.
        for (QProcess* p : {compositor_.get(), bus_.get()}) {
            if (!p || p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(5000);
        }
    }
    // A headless weston on a socket in the runtime folder of this test alone, so that
    // parallel runs never meet; with XWayland it takes the first free X display itself.
    // With screenshots it draws its screen (pixman) and lets weston-screenshooter read it.
    void StartCompositor(bool xwayland, bool screenshots = false) {
        socket_ = QString("z310-test-wayland-%1").arg(QCoreApplication::applicationPid());
        QStringList args{"--backend=headless-backend.so", "--socket=" + socket_, "--no-config",
                         "--idle-time=0", "--log=" + Log()};
        if (xwayland) args << "--xwayland";
        if (screenshots)
            args << "--use-pixman"
                 << "--debug";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"}) env.remove(name);
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        compositor_ = std::make_unique<QProcess>();
        compositor_->setProcessEnvironment(env);
        compositor_->setProcessChannelMode(QProcess::MergedChannels);
        compositor_->start("weston", args);
        ASSERT_TRUE(compositor_->waitForStarted(5000));
        ASSERT_TRUE(test::WaitFor([&] { return QFile::exists(runtime_.path() + '/' + socket_); }))
            << test::ReadAll(Log()).toStdString();
        if (!xwayland) return;
        static const QRegularExpression listening("xserver listening on display (:\\d+)");
        ASSERT_TRUE(test::WaitFor([&] {
            const auto m = listening.match(QString::fromUtf8(test::ReadAll(Log())));
            if (m.hasMatch()) xDisplay_ = m.captured(1);
            return m.hasMatch();
        })) << test::ReadAll(Log()).toStdString();
    }
    // A session bus of the test's own, where a stand-in panel can offer a tray.
    void StartBus() {
        const QString address = "unix:path=" + runtime_.path() + "/bus";
        bus_ = std::make_unique<QProcess>();
        bus_->start("dbus-daemon",
                    {"--session", "--nofork", "--nopidfile", "--address=" + address});
        ASSERT_TRUE(bus_->waitForStarted(5000)) << "no dbus-daemon";
        ASSERT_TRUE(test::WaitFor([&] { return QFile::exists(runtime_.path() + "/bus"); }));
        busAddress_ = address;
    }
    // The session's own variables only: no DISPLAY unless XWayland gave one, no platform.
    QProcessEnvironment ProgramEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XAUTHORITY",
                                 "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(name);
        if (!busAddress_.isEmpty()) env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("WAYLAND_DISPLAY", socket_);
        env.insert("Z310_SIM_TRACE", Trace());
        if (!xDisplay_.isEmpty()) env.insert("DISPLAY", xDisplay_);
        return env;
    }
    void StartProgram(const QStringList& words = {}) {
        program_ = std::make_unique<QProcess>();
        program_->setProcessEnvironment(ProgramEnvironment());
        program_->start(folder_.path() + "/z310-config", QStringList{"Simulate"} + words);
        ASSERT_TRUE(program_->waitForStarted(5000));
        // Synchronised: the channel is open, the profiles are written and the wire is quiet.
        ASSERT_TRUE(test::WaitFor(
            [&] {
                return QFile::exists(runtime_.path() + "/Corvanta_Z310-PWX_Semaphore.socket") &&
                       QDir(folder_.path() + "/config").entryList({"*.Z310"}).size() == 5;
            },
            15000))
            << Errors().toStdString();
        ASSERT_TRUE(test::WaitForQuietTrace(Trace()));
        ASSERT_EQ(program_->state(), QProcess::Running) << Errors().toStdString();
    }
    // Runs "Destroy" in the same session.
    void Destroy() {
        QProcess destroy;
        destroy.setProcessEnvironment(ProgramEnvironment());
        destroy.start(folder_.path() + "/z310-config", {"Destroy"});
        ASSERT_TRUE(destroy.waitForFinished(15000));
        EXPECT_EQ(destroy.exitCode(), 0);
    }
    void ExpectEndedCleanly() {
        ASSERT_TRUE(program_->waitForFinished(8000));
        EXPECT_EQ(program_->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_->exitCode(), 0) << Errors().toStdString();
    }
    QString Errors() {
        if (program_) errors_ += QString::fromLocal8Bit(program_->readAllStandardError());
        return errors_;
    }
    // The program's mapped windows on the X display XWayland serves.
    QStringList XWindowsOfProgram() const {
        QProcess search;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", xDisplay_);
        search.setProcessEnvironment(env);
        search.start("xdotool", {"search", "--onlyvisible", "--pid",
                                 QString::number(program_->processId()), "--name", "."});
        search.waitForFinished(5000);
        return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // The compositor's screen as weston-screenshooter writes it.
    QImage Screen() const {
        QTemporaryDir shots;
        QProcess shooter;
        QProcessEnvironment env = ProgramEnvironment();
        shooter.setProcessEnvironment(env);
        shooter.setWorkingDirectory(shots.path());
        shooter.start("weston-screenshooter", QStringList{});
        if (!shooter.waitForFinished(10000)) return QImage();
        const QStringList files = QDir(shots.path()).entryList({"*.png"});
        return files.isEmpty() ? QImage() : QImage(shots.path() + '/' + files.first());
    }
    QString Log() const { return folder_.path() + "/weston.log"; }
    QString Trace() const { return folder_.path() + "/trace.txt"; }

    QTemporaryDir runtime_;  // mode 0700, as a session's runtime folder
    QTemporaryDir folder_;
    QString socket_;
    QString xDisplay_;
    QString busAddress_;
    QString errors_;
    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> compositor_;
    std::unique_ptr<QProcess> program_;
    std::unique_ptr<QProcess> trayHost_;
};

// Runs natively, synchronises the keyboard, says once what it cannot do, and ends with
// status 0 both ways.
class WithoutXWaylandTest : public WaylandSessionTest,
                            public ::testing::WithParamInterface<bool> {};

TEST_P(WithoutXWaylandTest, RunsNativelyAndEndsCleanly) {
    const bool bySignal = GetParam();
    StartCompositor(false);
    StartProgram();
    const QByteArray trace = test::ReadAll(Trace());
    EXPECT_TRUE(trace.contains("H>D") && trace.contains("D>H"));
    EXPECT_FALSE(program_->waitForFinished(1000)) << "it keeps running";
    if (bySignal)
        ::kill(static_cast<pid_t>(program_->processId()), SIGTERM);
    else
        Destroy();
    ExpectEndedCleanly();
    const QString errors = Errors();
    EXPECT_EQ(errors.count(kNotice), 1) << errors.toStdString();
    EXPECT_FALSE(errors.contains("platform plugin")) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Endings, WithoutXWaylandTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SIGTERM" : "Destroy"; });

TEST_F(WaylandSessionTest, WithXWaylandUsesX11) {
    StartCompositor(true);
    StartProgram();
    EXPECT_TRUE(test::WaitFor([&] { return !XWindowsOfProgram().isEmpty(); }, 5000))
        << "no window on " << xDisplay_.toStdString();
    Destroy();
    ExpectEndedCleanly();
    EXPECT_FALSE(Errors().contains(kNotice)) << Errors().toStdString();
}

// Wayland cuts only a window's input to its shape: the corners the shape cuts show what
// lies below, never the key colour of the pictures.
TEST_F(WaylandSessionTest, TheWindowsCutCornersShowWhatLiesBelow) {
    if (QStandardPaths::findExecutable("weston-screenshooter").isEmpty())
        GTEST_SKIP() << "no weston-screenshooter (package weston)";
    StartCompositor(false, true);
    StartProgram();
    const auto count = [](const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
        return n;
    };
    QImage screen;
    // The panels' colour covers most of the main window once it is drawn.
    ASSERT_TRUE(test::WaitFor(
        [&] {
            screen = Screen();
            return count(screen, qRgb(0x17, 0x1A, 0x1F)) > 100000;
        },
        15000))
        << "the main window is not on the screen";
    EXPECT_EQ(count(screen, qRgb(255, 0, 254)), 0);
    Destroy();
    ExpectEndedCleanly();
}

// The autostart entry runs before the panel: the tray icon appears once its host does, and
// a balloon says what the session lacks.
TEST_F(WaylandSessionTest, HideWaitsForATrayHostThatComesLater) {
    StartBus();
    StartCompositor(false);
    StartProgram({"Hide"});
    trayHost_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    trayHost_->setProcessEnvironment(env);
    trayHost_->start(QStringLiteral(Z310_TEST_DIR "/tray_host_standin"), QStringList{});
    ASSERT_TRUE(trayHost_->waitForStarted(5000));
    QByteArray said;
    EXPECT_TRUE(test::WaitFor(
        [&] {
            said += trayHost_->readAllStandardOutput();
            trayHost_->waitForReadyRead(20);
            return said.contains("item ") && said.contains("balloon ");
        },
        12000))
        << "no tray icon or balloon: " << said.toStdString() << Errors().toStdString();
    EXPECT_EQ(said.count("balloon "), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("No X11")) << said.toStdString();
    Destroy();
    ExpectEndedCleanly();
}

}  // namespace
}  // namespace z310
