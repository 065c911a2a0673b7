#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "../support/test_env.h"
#include "base/checksum.h"
#include "base/le.h"
#include "base/paths.h"
#include "macro/macro_store.h"
#include "sim/trace_analysis.h"

namespace z310 {
namespace {

struct CtlResult {
    int code = -1;
    QString out;
    QString err;
};

// z310ctl against the virtual keyboard, in a temporary program folder of its own.
class CtlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::InstallProgramCopy(folder_.path(), {"z310ctl", "z310-config"}));
    }
    QString Folder() const { return folder_.path() + "/"; }
    QString Config() const { return Folder() + "config/"; }
    QString Trace() const { return Folder() + "trace.txt"; }

    QProcessEnvironment Env() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("Z310_SIM_TRACE", Trace());
        for (const QString& key : extraEnv_.keys()) env.insert(key, extraEnv_.value(key));
        return env;
    }
    CtlResult Ctl(const QStringList& args, const QByteArray& input = QByteArray()) {
        QProcess p;
        p.setProcessEnvironment(Env());
        p.start(Folder() + "z310ctl", args);
        EXPECT_TRUE(p.waitForStarted(5000));
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    CtlResult Sim(QStringList args, const QByteArray& input = QByteArray()) {
        args.prepend("--simulate");
        return Ctl(args, input);
    }
    // Commands of the output reports in the trace, as two-digit hex texts.
    QStringList Commands() const {
        QStringList out;
        for (const sim::TraceEvent& e : sim::ReadTrace(Trace()))
            if (e.toDevice && e.kind == "out" && e.bytes.size() > 1)
                out << QString::asprintf("%02x", e.bytes[1]);
        return out;
    }

    QTemporaryDir folder_;
    QTemporaryDir runtime_;
    QProcessEnvironment extraEnv_;
};

TEST_F(CtlTest, UsageErrors) {
    EXPECT_EQ(Ctl({"--help"}).code, 0);
    EXPECT_TRUE(Ctl({"--help"}).out.contains("exit codes"));
    for (const QStringList& args :
         {QStringList{}, QStringList{"frobnicate"}, QStringList{"apply", "6"},
          QStringList{"export", "1"}, QStringList{"list", "x"},
          QStringList{"--program-folder", "/nonexistent/z310", "list"},
          QStringList{"macros", "rename"}, QStringList{"info", "--yes"},
          QStringList{"--config-folder"},
          QStringList{"--config-folder", Folder() + "z310ctl", "list"}}) {
        const CtlResult r = Sim(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST_F(CtlTest, ListAndInfo) {
    CtlResult r = Sim({"list"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("virtual:z310/1\t3d7c:2f6d\t")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\t0.06\tsupported\n"));
    EXPECT_EQ(Ctl({"list"}).code, 3);  // no real keyboard on this machine

    r = Sim({"info"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("active profile\t1\n"));
    EXPECT_TRUE(r.out.contains(", valid\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("effect\tgroup 3, variant 0\n"));
    EXPECT_TRUE(r.out.contains("brightness\t5\n"));
    EXPECT_TRUE(r.out.contains("rollover\tFull Key\n"));
    EXPECT_TRUE(r.out.contains("key 4\ttype 7, function 0x4d\n"));
    // Without an X display (a Wayland session without X11) games cannot be seen starting.
    extraEnv_.insert("DISPLAY", "");
    EXPECT_TRUE(Sim({"info"}).out.contains("automatic switching\tunavailable"));
    extraEnv_.remove("DISPLAY");
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(test::ReadAll(Config() + QString("Default%1.Z310").arg(n)).size(), 11753);
}

TEST_F(CtlTest, SettingsFolderFollowsTheProgramFolder) {
    QTemporaryDir home;
    extraEnv_.insert("HOME", home.path());
    extraEnv_.insert("XDG_CONFIG_HOME", "");
    const QString named = home.path() + "/named/";
    const QString perUser = home.path() + "/.config/z310/";
    struct Case {
        const char* name;
        bool readOnly;
        QStringList options;
        QString expected;
    };
    const Case cases[] = {
        {"writable program folder", false, {}, Config()},
        {"read-only program folder", true, {}, perUser},
        {"named folder", true, {"--config-folder", named}, named},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto writable = QFile::permissions(Folder());
        if (c.readOnly)
            QFile::setPermissions(Folder(), writable & ~(QFile::WriteOwner | QFile::WriteUser |
                                                         QFile::WriteGroup | QFile::WriteOther));
        const CtlResult r = Sim(c.options + QStringList{"info"});
        QFile::setPermissions(Folder(), writable);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith("settings folder\t" + c.expected + "\n"))
            << r.out.toStdString();
        EXPECT_EQ(test::ReadAll(c.expected + "Default1.Z310").size(), 11753);
        if (c.readOnly) {
            EXPECT_FALSE(QFileInfo::exists(Config()));
        }
        QDir(Config()).removeRecursively();
    }
}

TEST_F(CtlTest, ApplySendsOnlyTheBlockThatDiffers) {
    ASSERT_EQ(Sim({"info"}).code, 0);
    // Profile 2 gets another brightness: only its settings block differs from the keyboard.
    QByteArray record = test::ReadAll(Config() + "Default2.Z310");
    ASSERT_EQ(record.size(), 11753);
    auto* bytes = reinterpret_cast<uint8_t*>(record.data());
    bytes[11644 + 2] = 3;
    PutLe16(bytes + 11751, ByteSum(std::span<const uint8_t>(bytes, 11751), kSeedProfileRecord));
    test::WriteAll(Config() + "Default2.Z310", record);
    QFile::remove(Trace());

    const CtlResult r = Sim({"apply", "2"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList commands = Commands();
    const int begin = commands.lastIndexOf("02");
    const int end = commands.lastIndexOf("07");
    ASSERT_GE(begin, 0);
    ASSERT_GT(end, begin);
    EXPECT_EQ(commands.mid(begin + 1, end - begin - 1), QStringList{"05"})
        << commands.join(' ').toStdString();
    EXPECT_TRUE(Sim({"info"}).out.contains("active profile\t2\n"));
    EXPECT_TRUE(Sim({"info"}).out.contains("brightness\t3\n"));
}

TEST_F(CtlTest, FlashBringsAnOldKeyboardToTheCarriedVersion) {
    extraEnv_.insert("Z310_SIM_VERSION", "5");
    EXPECT_TRUE(Sim({"list"}).out.contains("\t0.05\tnot supported\n"));
    EXPECT_EQ(Sim({"flash"}, "n\n").code, 1);  // asks first, and "n" flashes nothing
    const CtlResult r = Sim({"flash", "--yes"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Device initial…"));
    EXPECT_TRUE(r.out.contains("Firmware update is successful."));
    EXPECT_TRUE(r.out.contains("keyboard firmware now 0.06")) << r.out.toStdString();
}

TEST_F(CtlTest, ExportAndImportProfiles) {
    const QString exported = Folder() + "mine.Z310";
    CtlResult r = Sim({"export", "1", exported});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(test::ReadAll(exported).size(), 11753);
    EXPECT_EQ(Sim({"export", "1", Config() + "Default3.Z310"}).code, 1);  // the program's own file

    const QByteArray before = test::ReadAll(Config() + "Default2.Z310");
    const QString damaged = Folder() + "damaged.Z310";
    QByteArray bad = test::ReadAll(exported);
    bad[100] = static_cast<char>(bad[100] ^ 0x55);
    test::WriteAll(damaged, bad);
    QFile::remove(Trace());
    EXPECT_EQ(Sim({"import", "2", damaged}).code, 1);
    EXPECT_EQ(test::ReadAll(Config() + "Default2.Z310"), before);
    EXPECT_FALSE(Commands().contains("02"));  // nothing was written to the keyboard

    r = Sim({"import", "2", exported});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(Commands().contains("07"));
}

TEST_F(CtlTest, Macros) {
    EXPECT_EQ(Sim({"macros", "list"}).code, 0);
    EXPECT_EQ(Sim({"macros", "export", "Nope", Folder() + "x.macro"}).code, 1);
    // A macro made with the store itself, exported to a file for z310ctl to import.
    const QString file = Folder() + "fire.macro";
    {
        test::ProgramFolderScope scratch;
        LoadMacroStore(false);
        const int index = AddMacro("Fire");
        ASSERT_GE(index, 0);
        LoadWorkingMacro(index);
        MacroRecord& m = WorkingMacro();
        m.block.bytes[KeyFunctionBlock::kType] = KeyFunctionBlock::kTypeMacro;
        m.block.bytes[KeyFunctionBlock::kEventCount] = 2;
        m.block.SetEvent(0, 0x0004);
        m.block.SetEvent(1, 0x0104);
        ASSERT_TRUE(ExportMacro(file));
    }
    CtlResult r = Sim({"macros", "import", file});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    r = Sim({"macros", "list"});
    EXPECT_TRUE(r.out.contains("\tFire\t")) << r.out.toStdString() << r.err.toStdString();
    const QString name = r.out.section('\t', 1, 1);
    EXPECT_EQ(Sim({"macros", "export", name, Folder() + "again.macro"}).code, 0);
    EXPECT_EQ(test::ReadAll(Folder() + "again.macro").size(), test::ReadAll(file).size());
    EXPECT_EQ(Sim({"macros", "import", Folder() + "trace.txt"}).code, 1);
}

TEST_F(CtlTest, RefusesWhileTheWindowedProgramRuns) {
    QProcess gui;
    gui.setProcessEnvironment(Env());
    gui.start(Folder() + "z310-config", {"Simulate"});
    ASSERT_TRUE(gui.waitForStarted(5000));
    const QString socket = runtime_.path() + "/Corvanta_Z310-PWX_Semaphore.socket";
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(socket) && t.elapsed() < 10000) gui.waitForFinished(20);
    const CtlResult r = Sim({"info"});
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(r.err.contains("z310-config is running"));
    EXPECT_EQ(Sim({"macros", "list"}).code, 0);  // the files alone are fine
    gui.kill();
    gui.waitForFinished(5000);
}

}  // namespace
}  // namespace z310
