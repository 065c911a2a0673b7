// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

#include "../support/test_env.h"
#include "base/checksum.h"
#include "base/le.h"

namespace z310 {
namespace {

// Runs copies of the real program in a temporary program folder, with a runtime folder of
// its own so that the instance channel does not meet other runs.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::InstallProgramCopy(folder_.path(), {"z310-config"}));
    }
    void TearDown() override {
        for (auto& p : running_) {
            if (p->state() == QProcess::NotRunning) continue;
            ::kill(static_cast<pid_t>(p->processId()), SIGCONT);
            p->kill();
            p->waitForFinished(5000);
        }
    }
    QString Exe() const { return folder_.path() + "/z310-config"; }
    QString Config() const { return folder_.path() + "/config/"; }
    QString Trace() const { return folder_.path() + "/trace.txt"; }
    QString Socket() const { return runtime_.path() + "/Corvanta_Z310-PWX_Semaphore.socket"; }

    QProcess* Start(const QStringList& args,
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", platform_);
        env.insert("Z310_SIM_TRACE", Trace());
        if (!display_.isEmpty()) env.insert("DISPLAY", display_);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(channels);
        p->start(Exe(), args);
        EXPECT_TRUE(p->waitForStarted(5000));
        running_.push_back(std::move(p));
        return running_.back().get();
    }
    // Starts an instance and waits until it accepts messages from other instances.
    QProcess* StartRunning(const QStringList& args) {
        QProcess* p = Start(args);
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(Socket()) && t.elapsed() < 10000) p->waitForFinished(20);
        EXPECT_TRUE(QFile::exists(Socket()));
        EXPECT_EQ(p->state(), QProcess::Running);
        return p;
    }
    // Runs to the end; returns the elapsed milliseconds, or -1 when it did not end in time.
    qint64 RunToEnd(const QStringList& args, int timeoutMs = 15000) {
        QElapsedTimer t;
        t.start();
        QProcess* p = Start(args);
        if (!p->waitForFinished(timeoutMs)) return -1;
        return t.elapsed();
    }
    static bool Ends(QProcess* p, int timeoutMs) { return p->waitForFinished(timeoutMs); }

    QString platform_ = "offscreen";
    QString display_;  // empty: the test's own
    QTemporaryDir folder_;
    QTemporaryDir runtime_;
    std::vector<std::unique_ptr<QProcess>> running_;
};

TEST_F(ProcessTest, DestroyKillsAnInstanceThatHangs) {
    QProcess* first = StartRunning({"Simulate"});
    ::kill(static_cast<pid_t>(first->processId()), SIGSTOP);
    const qint64 took = RunToEnd({"Destroy"});
    EXPECT_GE(took, 5000);
    EXPECT_TRUE(Ends(first, 3000));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
}

// A start-up that fails half-way (no skin files) says so and ends in order, not in a crash
// of the keyboard connection it had begun.
TEST_F(ProcessTest, WithoutItsSkinsItSaysSoAndEnds) {
    ASSERT_TRUE(QFile::remove(folder_.path() + "/skins"));  // the link to the built set
    QProcess* p = Start({"Simulate"}, QProcess::MergedChannels);
    ASSERT_TRUE(Ends(p, 15000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(p->readAll().contains("Application Init Fail!!"));
}

TEST_F(ProcessTest, DestroyWithNoneRunningStartsNothingAndDeletesNothing) {
    QDir().mkpath(Config());
    QFile ini(Config() + "config_main.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setting]\r\nLanguage=0\r\n");
    ini.close();
    EXPECT_GE(RunToEnd({"Destroy", "DestroyDelete"}), 0);
    EXPECT_TRUE(QFile::exists(Config() + "config_main.ini"));
    EXPECT_FALSE(QFile::exists(Socket()));
    EXPECT_FALSE(QFile::exists(Trace()));  // no keyboard was ever plugged in
}

TEST_F(ProcessTest, DestroyDeleteRemovesTheSettings) {
    QProcess* first = StartRunning({"Simulate"});
    QFile ini(Config() + "config_main.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setting]\r\nLanguage=0\r\n");
    ini.close();
    EXPECT_GE(RunToEnd({"DestroyDelete", "Destroy"}), 0);
    EXPECT_TRUE(Ends(first, 5000));
    EXPECT_FALSE(QFile::exists(Config() + "config_main.ini"));
    EXPECT_FALSE(QFile::exists(Config() + "config_Z310.ini"));
    EXPECT_FALSE(QDir(Config()).exists());
}

TEST_F(ProcessTest, DestroyDeleteAloneDoesNothing) {
    QProcess* first = StartRunning({"Simulate"});
    EXPECT_GE(RunToEnd({"DestroyDelete"}), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(QDir(Config()).exists());
}

// Settings that cannot be saved are lost when the program ends: it says so, once for the
// session, however many saves fail; a named pipe among the files hangs nothing.
TEST_F(ProcessTest, SettingsThatCannotBeSavedAreToldOnce) {
    const QString config = Config().chopped(1);
    const struct {
        const char* what;
        std::function<void()> make;
        bool told;
    } cases[] = {
        {"plain file", [&] { test::WriteAll(config, "x"); }, true},
        {"dangling link", [&] { QFile::link(folder_.path() + "/elsewhere", config); }, true},
        {"named pipes",
         [&] {
             QDir().mkpath(config);
             for (const char* name : {"Default1.Z310", "macro.kuv", "config_Z310.ini",
                                      "config_main.ini", "virtual-z310.bin"})
                 ::mkfifo(QFile::encodeName(Config() + name).constData(), 0600);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(config);
        QDir(config).removeRecursively();
        c.make();
        QProcess* p = Start({"Simulate"}, QProcess::SeparateChannels);
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(Socket()) && t.elapsed() < 15000) p->waitForFinished(20);
        ASSERT_TRUE(QFile::exists(Socket())) << "the program did not come up";
        EXPECT_GE(RunToEnd({"Destroy"}), 0);
        EXPECT_TRUE(Ends(p, 10000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        EXPECT_EQ(err.count("Your settings could not be saved to " + Config()), c.told ? 1 : 0)
            << err.toStdString();
    }
}

// An X server that goes away (killed, crashed, the session gone) takes the way of Exit too:
// status 0, the profiles whole, the instance channel given back.
TEST_F(ProcessTest, LostDisplayEndsThroughTheExitPath) {
    int n = 150;
    while (n < 250 && QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n))) ++n;
    QProcess server;
    server.start("Xvfb",
                 {QString(":%1").arg(n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!server.waitForStarted(5000)) GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(
        test::WaitFor([&] { return QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)); }, 10000));
    platform_ = "xcb";
    display_ = QString(":%1").arg(n);
    QProcess* p = StartRunning({"Simulate"});
    ASSERT_TRUE(test::WaitFor(
        [&] { return QDir(Config()).entryList({"*.Z310"}, QDir::Files).size() == 5; }));
    ASSERT_TRUE(test::WaitForQuietTrace(Trace()));
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_TRUE(Ends(p, 10000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(Socket()));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(QFileInfo(Config() + QString("Default%1.Z310").arg(i)).size(), 11753) << i;
}

// Yellow caption pixels in the status line ("Not Support Caption") of the main window of pid
// on the test command's X server, which has no tray host; -1 when it shows no such window.
int StatusLinePixels(qint64 pid) {
    for (const QString& id : test::VisibleWindowsOf(pid)) {
        QProcess grab;
        grab.start("import", {"-window", id, "png:-"});
        if (!grab.waitForFinished(10000)) continue;
        const QImage shot = QImage::fromData(grab.readAllStandardOutput(), "PNG");
        if (shot.width() < 1100) continue;  // a tray stand-in or a balloon, not the window
        int yellow = 0;
        for (int y = 667; y < 689 && y < shot.height(); ++y)
            for (int x = 16; x < 982; ++x) {
                const QColor c = shot.pixelColor(x, y);
                yellow += c.red() > 180 && c.green() > 180 && c.blue() < 100;
            }
        return yellow;
    }
    return -1;
}

// A real keyboard among the HID devices would be found by a start without "Simulate".
bool RealKeyboardPresent() {
    for (const QString& node :
         QDir("/sys/class/hidraw").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (test::ReadAll("/sys/class/hidraw/" + node + "/device/uevent")
                .toUpper()
                .contains("00003D7C:00002F6D"))
            return true;
    return false;
}

// Without a tray host a start with nothing plugged in must still show something that can be
// reached: the main window, which says there is no keyboard. With one, the line is empty.
TEST_F(ProcessTest, NoTrayNoKeyboardShowsTheWindowWithItsStatus) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
    if (RealKeyboardPresent()) GTEST_SKIP() << "a keyboard is plugged in here";
    platform_ = "xcb";
    for (const bool simulate : {false, true}) {
        SCOPED_TRACE(simulate ? "virtual keyboard" : "no keyboard");
        QProcess* p = StartRunning(simulate ? QStringList{"Simulate"} : QStringList{});
        int yellow = -1;
        if (simulate) {
            EXPECT_TRUE(test::WaitFor([&] { return StatusLinePixels(p->processId()) >= 0; }));
            ASSERT_TRUE(test::WaitForQuietTrace(Trace()));
            EXPECT_EQ(StatusLinePixels(p->processId()), 0);
        } else {
            EXPECT_TRUE(test::WaitFor([&] {
                return (yellow = StatusLinePixels(p->processId())) > 200;
            })) << (yellow < 0 ? "no window" : "the status line says nothing");
        }
        EXPECT_GE(RunToEnd({"Destroy"}), 0);
        ASSERT_TRUE(Ends(p, 8000));
        EXPECT_EQ(p->exitCode(), 0);
    }
}

// The running instance under each platform, in the tray or shown, and what other starts do
// to it. It must survive every second start and end with status 0 on every "Destroy".
struct Running {
    const char* platform;
    bool hide;
};

class RunningInstanceTest : public ProcessTest, public ::testing::WithParamInterface<Running> {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        platform_ = GetParam().platform;
        if (platform_ == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X server";
        QStringList args{"Simulate"};
        if (GetParam().hide) args << "Hide";
        first_ = StartRunning(args);
        // Started means the keyboard was found and synchronised: files written, wire quiet.
        ASSERT_TRUE(test::WaitFor([&] { return Profiles() == 5; }));
        ASSERT_TRUE(test::WaitForQuietTrace(Trace()));
    }
    int Profiles() const { return QDir(Config()).entryList({"*.Z310"}, QDir::Files).size(); }
    void ExpectShownAndAlive() {
        if (platform_ == "xcb") {
            EXPECT_TRUE(test::WaitFor(
                [&] { return !test::VisibleWindowsOf(first_->processId()).isEmpty(); }, 5000));
        }
        // The message is read on the instance's next pass of its event loop; a reaction that
        // ended it would come within milliseconds, so a second is margin enough.
        EXPECT_FALSE(first_->waitForFinished(1000)) << "status " << first_->exitCode();
        EXPECT_EQ(first_->state(), QProcess::Running);
    }
    void ExpectEndedCleanly() {
        ASSERT_TRUE(Ends(first_, 8000));
        EXPECT_EQ(first_->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first_->exitCode(), 0);
    }
    static bool ProfileFileValid(const QString& path) {
        const QByteArray bytes = test::ReadAll(path);
        if (bytes.size() != 11753) return false;
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
        return ByteSum(std::span<const uint8_t>(b, 11751), kSeedProfileRecord) ==
               GetLe16(b + 11751);
    }
    QProcess* first_ = nullptr;
};

TEST_P(RunningInstanceTest, SecondStartShowsTheWindowAndKeepsItRunning) {
    // Hands the request over and ends (how fast is the benchmark's business).
    EXPECT_GE(RunToEnd({}), 0);
    EXPECT_EQ(running_.back()->exitCode(), 0);
    ExpectShownAndAlive();
    const QByteArray trace = test::ReadAll(Trace());
    EXPECT_EQ(trace.count(" plug "), 1);  // the second start plugged in no keyboard
}

TEST_P(RunningInstanceTest, TwoSecondStartsInQuickSuccession) {
    QProcess* a = Start({});
    QProcess* b = Start({});
    EXPECT_TRUE(Ends(a, 5000));
    EXPECT_TRUE(Ends(b, 5000));
    ExpectShownAndAlive();
}

TEST_P(RunningInstanceTest, DestroyEndsItWithItsFilesIntact) {
    EXPECT_GE(RunToEnd({"Destroy"}), 0);
    ExpectEndedCleanly();
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(ProfileFileValid(Config() + QString("Default%1.Z310").arg(i))) << i;
}

TEST_P(RunningInstanceTest, DestroyDeleteEndsItWithoutItsSettings) {
    EXPECT_GE(RunToEnd({"Destroy", "DestroyDelete"}), 0);
    ExpectEndedCleanly();
    EXPECT_EQ(Profiles(), 0);
    EXPECT_FALSE(QDir(Config()).exists());
}

// What a session logout or "systemctl --user stop" sends: the same way out as Exit.
TEST_P(RunningInstanceTest, TerminationSignalEndsItThroughItsExitPath) {
    ::kill(static_cast<pid_t>(first_->processId()), SIGTERM);
    ExpectEndedCleanly();
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(ProfileFileValid(Config() + QString("Default%1.Z310").arg(i))) << i;
    EXPECT_FALSE(QFile::exists(Socket()));  // the channel was given back
}

TEST_P(RunningInstanceTest, SecondStartImmediatelyFollowedByDestroy) {
    QProcess* show = Start({});
    EXPECT_GE(RunToEnd({"Destroy"}), 0);
    ExpectEndedCleanly();
    // A start that comes after the first instance has gone is the new running instance: it
    // ends, or it takes the channel the first one gave back.
    bool ended = false;
    ASSERT_TRUE(test::WaitFor(
        [&] {
            ended = ended || Ends(show, 20);
            return ended || QFile::exists(Socket());
        },
        5000));
    if (!ended) {
        EXPECT_GE(RunToEnd({"Destroy"}), 0);
        ASSERT_TRUE(Ends(show, 5000));
    }
    EXPECT_EQ(show->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(show->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Platforms, RunningInstanceTest,
                         ::testing::Values(Running{"offscreen", false}, Running{"offscreen", true},
                                           Running{"xcb", false}, Running{"xcb", true}),
                         [](const auto& info) {
                             return std::string(info.param.platform) +
                                    (info.param.hide ? "_Hide" : "_Shown");
                         });

}  // namespace
}  // namespace z310
