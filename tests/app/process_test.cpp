#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "../support/test_env.h"

namespace z310 {
namespace {

// Runs copies of the real program in a temporary program folder, with a runtime folder of
// its own so that the instance channel does not meet other runs.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + "z310-config", Exe()));
        QFile::setPermissions(Exe(), QFile::permissions(Exe()) | QFile::ExeOwner);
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

    QProcess* Start(const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("Z310_SIM_TRACE", Trace());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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

    QTemporaryDir folder_;
    QTemporaryDir runtime_;
    std::vector<std::unique_ptr<QProcess>> running_;
};

TEST_F(ProcessTest, SecondStartShowsTheFirstAndEnds) {
    QProcess* first = StartRunning({"Simulate"});
    const qint64 second = RunToEnd({"Simulate"});
    EXPECT_GE(second, 0);
    EXPECT_LT(second, 3000);
    EXPECT_EQ(first->state(), QProcess::Running);
    QFile trace(Trace());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QByteArray lines = trace.readAll();
    EXPECT_TRUE(lines.contains(" plug 1\n"));
    EXPECT_EQ(lines.count(" plug "), 1);  // the second start plugged in no keyboard
}

TEST_F(ProcessTest, DestroyEndsTheRunningInstance) {
    QProcess* first = StartRunning({"Simulate"});
    EXPECT_GE(RunToEnd({"Destroy"}), 0);
    EXPECT_TRUE(Ends(first, 5000));
    EXPECT_TRUE(QFile::exists(Config()));  // settings stay without DestroyDelete
}

TEST_F(ProcessTest, DestroyKillsAnInstanceThatHangs) {
    QProcess* first = StartRunning({"Simulate"});
    ::kill(static_cast<pid_t>(first->processId()), SIGSTOP);
    const qint64 took = RunToEnd({"Destroy"});
    EXPECT_GE(took, 5000);
    EXPECT_TRUE(Ends(first, 3000));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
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

}  // namespace
}  // namespace z310
