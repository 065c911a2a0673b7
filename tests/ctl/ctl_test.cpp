// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "../support/test_env.h"
#include "base/checksum.h"
#include "base/le.h"
#include "base/paths.h"
#include "macro/macro_store.h"
#include "sim/trace_analysis.h"

namespace z310 {
namespace {

// code stays -1 when the process did not exit normally, for example after a crash or a kill.
struct CtlResult {
    int code = -1;
    QString out;
    QString err;
};

// z310ctl against the virtual keyboard, in a temporary program folder of its own.
class CtlTest : public ::testing::Test {
protected:
    // Copies the two programs into a fresh writable folder. z310ctl then keeps its settings in
    // Folder()/config/, and tests can damage that folder freely.
    void SetUp() override {
        ASSERT_TRUE(test::InstallProgramCopy(folder_.path(), {"z310ctl", "z310-config"}));
    }
    QString Folder() const { return folder_.path() + "/"; }
    QString Config() const { return Folder() + "config/"; }
    QString Trace() const { return Folder() + "trace.txt"; }

    // Each run gets a private runtime directory, Qt's offscreen platform and a trace file of the
    // simulated keyboard's reports. extraEnv_ is applied last, so a test can override any of
    // these, even by setting a variable to an empty value.
    QProcessEnvironment Env() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("Z310_SIM_TRACE", Trace());
        for (const QString& key : extraEnv_.keys()) env.insert(key, extraEnv_.value(key));
        return env;
    }
    // stdin receives input and is then closed, so a prompt reads the given answer and then end of
    // file instead of waiting. Timeouts only fail the test; the result is still read.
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
    // --simulate makes z310ctl talk to the virtual keyboard, whose reports go to Trace().
    CtlResult Sim(QStringList args, const QByteArray& input = QByteArray()) {
        args.prepend("--simulate");
        return Ctl(args, input);
    }
    // z310ctl --simulate with folder mounted read-only in a mount namespace of its own, so
    // that root (as in CI) is stopped too; a user without privileges gets a user namespace.
    CtlResult SimReadOnly(const QString& folder, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(Env());
        // The folder is bind-mounted onto itself and then remounted read-only. Exit status 99
        // means the mounts failed, not z310ctl. shift drops the folder argument, and exec runs the
        // remaining words.
        const QString script = QStringLiteral(
            "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 99; "
            "shift; exec \"$@\"");
        // As root, a new mount namespace is enough. Otherwise -r maps the user to root in a new
        // user namespace so that mount is allowed. The second "sh" becomes $0 of the script, and
        // the folder becomes $1.
        QStringList words{::geteuid() == 0 ? "-m" : "-rm",
                          "sh",
                          "-c",
                          script,
                          "sh",
                          folder,
                          Folder() + "z310ctl",
                          "--simulate"};
        p.start("unshare", words + args);
        EXPECT_TRUE(p.waitForStarted(5000));
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Commands of the output reports in the trace, as two-digit hex texts.
    QStringList Commands() const {
        // Byte 1 of each output report sent to the keyboard is its command. A report with no byte
        // 1 is skipped.
        QStringList out;
        for (const sim::TraceEvent& e : sim::ReadTrace(Trace()))
            if (e.toDevice && e.kind == "out" && e.bytes.size() > 1)
                out << QString::asprintf("%02x", e.bytes[1]);
        return out;
    }
    // Payloads of the output reports with this command that start at this address, inside
    // profile writes (from 0x02 to 0x07; a live preview sends the settings block too).
    std::vector<std::vector<int>> Writes(int command, int address) const {
        // Byte 4 gives the payload length and the payload starts at byte 5. The end is clipped to
        // the report's size, so a length that overstates the report cannot read past it. The
        // address is little-endian in bytes 2 and 3.
        std::vector<std::vector<int>> out;
        bool writing = false;
        for (const sim::TraceEvent& e : sim::ReadTrace(Trace())) {
            if (!e.toDevice || e.kind != "out" || e.bytes.size() < 2) continue;
            // 02 opens a write and 07 closes it. Other commands leave the state as it was, so
            // reports outside a write are ignored.
            if (e.bytes[1] == 0x02 || e.bytes[1] == 0x07) writing = e.bytes[1] == 0x02;
            if (writing && e.bytes.size() > 5 && e.bytes[1] == command &&
                e.bytes[2] + 256 * e.bytes[3] == address)
                out.emplace_back(
                    e.bytes.begin() + 5,
                    e.bytes.begin() + std::min<size_t>(5 + e.bytes[4], e.bytes.size()));
        }
        return out;
    }
    // The working macro becomes one press of A, stored at index.
    static void StoreKeyPressMacro(int index) {
        // Assumes the working macro was loaded for index beforehand, as the callers do with
        // LoadWorkingMacro or AddMacro.
        MacroRecord& m = WorkingMacro();
        m.block.bytes[KeyFunctionBlock::kType] = KeyFunctionBlock::kTypeMacro;
        m.block.bytes[KeyFunctionBlock::kEventCount] = 1;
        m.block.SetEvent(0, 0x0004);
        ASSERT_TRUE(StoreWorkingMacro(index));
    }
    // The store made in a scratch program folder becomes z310ctl's.
    void HandOverMacroStore() const {
        // Runs inside a ProgramFolderScope, where MacroStorePath is the scratch store. The file is
        // copied to the name z310ctl reads from its own config/.
        ASSERT_TRUE(SaveMacroStore());
        QDir().mkpath(Config());
        ASSERT_TRUE(QFile::copy(MacroStorePath(), Config() + "macro.kuv"));
    }
    // On a failed run or bad JSON, the failure is recorded and an empty object is returned, so the
    // lookups that follow read defaults instead of crashing.
    QJsonObject Info() {
        const CtlResult r = Sim({"info", "--json"});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
        return doc.object();
    }

    QTemporaryDir folder_;
    // Kept apart from folder_ because the windowed program's semaphore socket appears here.
    QTemporaryDir runtime_;
    QProcessEnvironment extraEnv_;
};

// Every malformed command line exits with 2 and a message on stderr, including --config-folder
// with no value or one that names a file.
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
    // Each list line is tab-separated: device, vendor:product, then firmware version and whether
    // it is supported.
    EXPECT_TRUE(r.out.startsWith("virtual:z310/1\t3d7c:2f6d\t")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\t0.06\tsupported\n"));
    // Without --simulate, code 3 means no keyboard was found.
    EXPECT_EQ(Ctl({"list"}).code, 3);  // no real keyboard on this machine

    r = Sim({"info"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("active profile\t1\n"));
    EXPECT_TRUE(r.out.contains(", valid\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(
        "effect\tFlow by direction (flow-by-direction, code 5, group 3, variant 0)\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("brightness\t5\n"));
    EXPECT_TRUE(r.out.contains("rollover\tFull Key\n"));
    EXPECT_TRUE(r.out.contains("key 4\tButton off (type 7, function 0x4d)\n"));
    // Without an X display (a Wayland session without X11) games cannot be seen starting.
    // Nor does the tool need a platform plugin of Qt's windows.
    extraEnv_.insert("DISPLAY", "");
    extraEnv_.insert("QT_QPA_PLATFORM", "no-such-platform");
    r = Sim({"info"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("automatic switching\tunavailable"));
    extraEnv_.remove("DISPLAY");
    extraEnv_.remove("QT_QPA_PLATFORM");
    // The first simulated run created all five default profile records, each 11753 bytes.
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(test::ReadAll(Config() + QString("Default%1.Z310").arg(n)).size(), 11753);
}

TEST_F(CtlTest, SettingsFolderFollowsTheProgramFolder) {
    QTemporaryDir home;
    extraEnv_.insert("HOME", home.path());
    // An empty XDG_CONFIG_HOME is treated like an unset one, so the per-user folder is
    // HOME/.config/z310/.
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
        // Write bits are removed only for this one run and restored right after, so the temporary
        // folder can still be cleaned up and the next case starts writable.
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
            // A read-only program folder must not get a config/ folder created inside it.
            EXPECT_FALSE(QFileInfo::exists(Config()));
        }
        // Removed after each case so the next one creates its records from scratch.
        QDir(Config()).removeRecursively();
    }
}

TEST_F(CtlTest, ApplySendsOnlyTheBlockThatDiffers) {
    ASSERT_EQ(Sim({"info"}).code, 0);
    // Profile 2 gets another brightness: only its settings block differs from the keyboard.
    QByteArray record = test::ReadAll(Config() + "Default2.Z310");
    ASSERT_EQ(record.size(), 11753);
    auto* bytes = reinterpret_cast<uint8_t*>(record.data());
    // The settings block starts at 11644 and brightness is its byte 2. The last two bytes hold a
    // little-endian sum of the first 11751 bytes, which is recomputed so the edited file stays
    // consistent.
    bytes[11644 + 2] = 3;
    PutLe16(bytes + 11751, ByteSum(std::span<const uint8_t>(bytes, 11751), kSeedProfileRecord));
    test::WriteAll(Config() + "Default2.Z310", record);
    // Removed so that the trace holds only what the apply sends.
    QFile::remove(Trace());

    const CtlResult r = Sim({"apply", "2"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList commands = Commands();
    const int begin = commands.lastIndexOf("02");
    const int end = commands.lastIndexOf("07");
    ASSERT_GE(begin, 0);
    ASSERT_GT(end, begin);
    // The last 02 and 07 bound the profile write. Only a 05, the settings block, lies between
    // them, because nothing else differs.
    EXPECT_EQ(commands.mid(begin + 1, end - begin - 1), QStringList{"05"})
        << commands.join(' ').toStdString();
    EXPECT_TRUE(Sim({"info"}).out.contains("active profile\t2\n"));
    EXPECT_TRUE(Sim({"info"}).out.contains("brightness\t3\n"));
}

TEST_F(CtlTest, FlashBringsAnOldKeyboardToTheCarriedVersion) {
    // The simulated keyboard then reports 0.05, which list shows as not supported.
    extraEnv_.insert("Z310_SIM_VERSION", "5");
    EXPECT_TRUE(Sim({"list"}).out.contains("\t0.05\tnot supported\n"));
    // The tool asks for confirmation. The "n\n" written to stdin declines it, and the run exits
    // with 1.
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
    // Exporting over one of the program's own profile files is refused with code 1.
    EXPECT_EQ(Sim({"export", "1", Config() + "Default3.Z310"}).code, 1);  // the program's own file

    const QByteArray before = test::ReadAll(Config() + "Default2.Z310");
    const QString damaged = Folder() + "damaged.Z310";
    QByteArray bad = test::ReadAll(exported);
    // Flipping bits in one byte breaks the record's checksum. The import is refused before
    // anything is written to the keyboard or the folder.
    bad[100] = static_cast<char>(bad[100] ^ 0x55);
    test::WriteAll(damaged, bad);
    QFile::remove(Trace());
    EXPECT_EQ(Sim({"import", "2", damaged}).code, 1);
    EXPECT_EQ(test::ReadAll(Config() + "Default2.Z310"), before);
    EXPECT_FALSE(Commands().contains("02"));  // nothing was written to the keyboard

    r = Sim({"import", "2", exported});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(Commands().contains("07"));

    // Into the active profile: the keyboard's live settings must not win over the file's.
    QByteArray dimmer = test::ReadAll(exported);
    auto* bytes = reinterpret_cast<uint8_t*>(dimmer.data());
    bytes[11644 + 2] = 1;
    PutLe16(bytes + 11751, ByteSum(std::span<const uint8_t>(bytes, 11751), kSeedProfileRecord));
    test::WriteAll(exported, dimmer);
    EXPECT_EQ(Sim({"import", "2", exported}).code, 0);
    EXPECT_EQ(Info()["brightness"].toInt(), 1);
}

TEST_F(CtlTest, Macros) {
    EXPECT_EQ(Sim({"macros", "list"}).code, 0);
    EXPECT_EQ(Sim({"macros", "export", "Nope", Folder() + "x.macro"}).code, 1);
    // A macro made with the store itself, exported to a file for z310ctl to import.
    const QString file = Folder() + "fire.macro";
    {
        // Built in a scratch program folder so that this store never touches the one z310ctl uses
        // in Folder().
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
    // The name is the second tab-separated field of the first line, which is the only macro in the
    // store.
    const QString name = r.out.section('\t', 1, 1);
    EXPECT_EQ(Sim({"macros", "export", name, Folder() + "again.macro"}).code, 0);
    EXPECT_EQ(test::ReadAll(Folder() + "again.macro").size(), test::ReadAll(file).size());
    // The trace is not a macro file, so importing it fails with code 1.
    EXPECT_EQ(Sim({"macros", "import", Folder() + "trace.txt"}).code, 1);
}

TEST_F(CtlTest, RefusesWhileTheWindowedProgramRuns) {
    QProcess gui;
    gui.setProcessEnvironment(Env());
    // Simulate starts the windowed program on the virtual keyboard with the same runtime
    // directory, so both programs see the same socket.
    gui.start(Folder() + "z310-config", {"Simulate"});
    ASSERT_TRUE(gui.waitForStarted(5000));
    const QString socket = runtime_.path() + "/Corvanta_Z310-PWX_Semaphore.socket";
    // Polls for the socket for up to 10 s. waitForFinished(20) serves as a 20 ms sleep that also
    // returns early if the program dies.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(socket) && t.elapsed() < 10000) gui.waitForFinished(20);
    const CtlResult r = Sim({"info"});
    // Code 5 means the keyboard is held by another program.
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(r.err.contains("z310-config is running"));
    EXPECT_EQ(Sim({"macros", "list"}).code, 0);  // the files alone are fine
    gui.kill();
    gui.waitForFinished(5000);
}

// The JSON form of info for profile 1 as first created. The effect is flow-by-direction (code 5,
// group 3, variant 0), all four keys are Button off with function 0x4D, and repeat is delay 1,
// speed 31.
TEST_F(CtlTest, InfoAsJson) {
    const QJsonObject info = Info();
    EXPECT_EQ(info["settingsFolder"].toString(), Config());
    EXPECT_EQ(info["activeProfile"].toInt(), 1);
    EXPECT_EQ(info["firmware"]["version"].toString(), "0.06");
    EXPECT_TRUE(info["firmware"]["supported"].toBool());
    EXPECT_TRUE(info["ledLayout"]["valid"].toBool());
    const QJsonObject effect = info["effect"].toObject();
    EXPECT_EQ(effect["name"].toString(), "flow-by-direction");
    EXPECT_EQ(effect["caption"].toString(), "Flow by direction");
    EXPECT_EQ(effect["code"].toInt(), 5);
    EXPECT_EQ(effect["group"].toInt(), 3);
    EXPECT_EQ(effect["variant"].toInt(), 0);
    EXPECT_EQ(info["brightness"].toInt(), 5);
    EXPECT_EQ(info["speed"]["value"].toInt(), 2);
    EXPECT_EQ(info["colour"]["swatch"].toInt(), 9);
    EXPECT_EQ(info["colour"]["rgb"].toString(), "#ee996b");
    EXPECT_EQ(info["rollover"].toString(), "full");
    EXPECT_FALSE(info["gameMode"]["on"].toBool());
    EXPECT_EQ(info["repeat"]["delay"].toInt(), 1);
    EXPECT_EQ(info["repeat"]["speed"].toInt(), 31);
    const QJsonArray keys = info["keys"].toArray();
    ASSERT_EQ(keys.size(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(keys[k]["key"].toInt(), k + 1);
        EXPECT_EQ(keys[k]["caption"].toString(), "Button off");
        EXPECT_EQ(keys[k]["function"].toInt(), 0x4D);
    }
}

// Several settings in one set command must travel in one write: exactly one 02, with only the 05
// settings block before the following 07.
TEST_F(CtlTest, SetWritesTheSettingsInOneSequence) {
    ASSERT_EQ(Sim({"info"}).code, 0);
    QFile::remove(Trace());
    CtlResult r = Sim({"set", "effect", "starry", "brightness", "3"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QStringList commands = Commands();
    EXPECT_EQ(commands.count("02"), 1) << commands.join(' ').toStdString();
    const int begin = commands.indexOf("02");
    const int end = commands.indexOf("07");
    ASSERT_GT(end, begin);
    EXPECT_EQ(commands.mid(begin + 1, end - begin - 1), QStringList{"05"});
    auto settings = Writes(0x05, 0);
    ASSERT_EQ(settings.size(), 1u);
    const std::vector<int>& block = settings[0];
    // The block is 24 bytes. Byte 8 is the effect group, byte 9+group its variant, byte 2
    // brightness and byte 4 level changed. Bytes 22–23 hold the little-endian sum of bytes 0–21
    // with kSeedDeviceBlock.
    ASSERT_EQ(block.size(), 24u);
    EXPECT_EQ(block[8], 4);      // group
    EXPECT_EQ(block[9 + 4], 1);  // its variant
    EXPECT_EQ(block[2], 3);      // brightness
    EXPECT_EQ(block[4], 1);      // level changed
    const std::vector<uint8_t> bytes(block.begin(), block.end());
    EXPECT_EQ(GetLe16(bytes.data() + 22),
              ByteSum(std::span<const uint8_t>(bytes.data(), 22), kSeedDeviceBlock));
    const QJsonObject info = Info();
    EXPECT_EQ(info["effect"]["name"].toString(), "starry");
    EXPECT_EQ(info["brightness"].toInt(), 3);

    // Another profile: changed, written in the same one sequence, and active afterwards. No
    // X display here, so the desktop's key repeat is left alone and the user is told.
    extraEnv_.insert("DISPLAY", "");
    QFile::remove(Trace());
    r = Sim({"set", "--profile", "3", "game-mode", "on", "rollover", "16", "repeat", "2", "10"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("no X11 display")) << r.err.toStdString();
    commands = Commands();
    EXPECT_EQ(commands.count("02"), 1) << commands.join(' ').toStdString();
    settings = Writes(0x05, 0);
    ASSERT_EQ(settings.size(), 1u);
    // Byte 0 is game mode and byte 20 rollover, where 0 means 16-key. Byte 8 stays 3 because
    // profile 3 keeps its own effect group.
    EXPECT_EQ(settings[0][0], 1);   // game mode
    EXPECT_EQ(settings[0][20], 0);  // 16-key rollover
    EXPECT_EQ(settings[0][8], 3);   // profile 3 keeps its own effect
    const QJsonObject other = Info();
    EXPECT_EQ(other["activeProfile"].toInt(), 3);
    EXPECT_TRUE(other["gameMode"]["on"].toBool());
    EXPECT_EQ(other["rollover"].toString(), "16");
    EXPECT_EQ(other["repeat"]["delay"].toInt(), 2);
    EXPECT_EQ(other["repeat"]["speed"].toInt(), 10);
}

TEST_F(CtlTest, BadValuesAreUsageErrorsAndSendNothing) {
    ASSERT_EQ(Sim({"info"}).code, 0);
    const QByteArray profile = test::ReadAll(Config() + "Default1.Z310");
    const QByteArray settings = test::ReadAll(Config() + "config_Z310.ini");
    // With the trace removed, any report at all from the cases below would recreate it.
    QFile::remove(Trace());
    struct Case {
        QStringList args;
        const char* says;
    };
    // Each case names the first bad word it meets. A bad value after a good one still fails the
    // whole command, and a repeated setting is an error rather than the last one winning.
    const Case cases[] = {
        {{"set"}, "at least one setting"},
        {{"set", "brightness", "6"}, "brightness takes 0 to 5, not \"6\""},
        {{"set", "brightness"}, "brightness takes 0 to 5, not nothing"},
        {{"set", "effect", "starry", "brightness", "9"}, "brightness takes 0 to 5"},
        {{"set", "speed", "-1"}, "speed takes 0 to 5"},
        {{"set", "speed", "+2"}, "speed takes 0 to 5"},
        {{"set", "colour", "0"}, "colour takes 1 to 9"},
        {{"set", "colour", "10"}, "colour takes 1 to 9"},
        {{"set", "effect", "sparkle"}, "effect takes a code 0 to 17 or one of trial-of-light, "},
        {{"set", "effect", "18"}, "effect takes a code 0 to 17"},
        {{"set", "rollover", "32"}, "rollover takes 16 or full"},
        {{"set", "game-mode", "yes"}, "game-mode takes on or off"},
        {{"set", "repeat", "4", "10"}, "repeat delay takes 0 to 3"},
        {{"set", "repeat", "1", "32"}, "repeat speed takes 0 to 31"},
        {{"set", "repeat", "1"}, "repeat speed takes 0 to 31, not nothing"},
        {{"set", "brightness", "3", "brightness", "4"}, "given twice"},
        {{"set", "volume", "3"}, "unknown setting"},
        {{"set", "--profile", "6", "brightness", "1"}, "profile number 1 to 5"},
        {{"info", "--profile", "2"}, "--profile belongs to set and key"},
        {{"apply", "--json"}, "--json belongs to info"},
        {{"key", "5", "disable"}, "key numbers are 1 to 4"},
        {{"key", "0", "disable"}, "key numbers are 1 to 4"},
        {{"key", "1", "launch"}, "launch needs a path"},
        {{"key", "1", "text", ""}, "no empty value"},
        {{"key", "1", "text", QString(521, 'x')}, "at most 520 characters"},
        {{"key", "1", "text", QString("a\x01")}, "no key can type"},
        {{"key", "1", "frobnicate"}, "key N launch PATH"},
        {{"key", "1", "disable", "extra"}, "too many words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlResult r = Sim(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
    // No case got as far as talking to the keyboard, and neither the profile file nor the settings
    // file changed.
    EXPECT_TRUE(sim::ReadTrace(Trace()).empty());
    EXPECT_EQ(test::ReadAll(Config() + "Default1.Z310"), profile);
    EXPECT_EQ(test::ReadAll(Config() + "config_Z310.ini"), settings);
}

TEST_F(CtlTest, KeyFunctionsReachTheKeyBlocks) {
    ASSERT_EQ(Sim({"info"}).code, 0);
    struct Case {
        QStringList words;
        int key;
        int type, function, count, event;
    };
    // The key column counts from 0. Launch and text set type 9 with their own function and one
    // event; disable sets type 7 with function 0x4D and no events, the Button off of a fresh
    // profile.
    const Case cases[] = {
        {{"1", "launch", "/usr/bin/true"}, 0, 9, 0x4C, 1, 0x3080},
        {{"2", "text", "hello world"}, 1, 9, 0x65, 1, 0x30C1},
        {{"3", "text", "x"}, 2, 9, 0x65, 1, 0x30C2},
        {{"3", "disable"}, 2, 7, 0x4D, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        QFile::remove(Trace());
        const CtlResult r = Sim(QStringList{"key"} + c.words);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(Commands().count("02"), 1);
        // Key blocks are 256 bytes apart from address 384, so key index 2 is at 896. Byte 3 is the
        // event count and bytes 4–5 the first event, little-endian.
        const auto writes = Writes(0x04, 384 + 256 * c.key);
        ASSERT_EQ(writes.size(), 1u);
        const std::vector<int>& block = writes[0];
        ASSERT_GE(block.size(), 6u);
        EXPECT_EQ(block[0], c.type);
        EXPECT_EQ(block[1], c.function);
        EXPECT_EQ(block[3], c.count);
        if (c.count) {
            EXPECT_EQ(block[4] + 256 * block[5], c.event);
        }
    }
    const QJsonArray keys = Info()["keys"].toArray();
    ASSERT_EQ(keys.size(), 4);
    // A launch key's caption is the file name of its path.
    EXPECT_EQ(keys[0]["caption"].toString(), "true");
    EXPECT_EQ(keys[0]["launch"].toString(), "/usr/bin/true");
    EXPECT_EQ(keys[1]["caption"].toString(), "hello world");
    EXPECT_EQ(keys[1]["text"].toString(), "hello world");
    EXPECT_EQ(keys[2]["caption"].toString(), "Button off");
    EXPECT_TRUE(Sim({"info"}).out.contains(
        "key 2\thello world (type 9, function 0x65, text \"hello world\")\n"));
}

// When saving fails after the keyboard was written, the run exits with 1 but reports both facts.
// The change stays on the keyboard.
TEST_F(CtlTest, SavesThatFailAreReported) {
    const QString elsewhere = Folder() + "elsewhere";
    const struct {
        const char* what;
        std::function<void()> make;
        const char* reason;
        bool readOnly;
    } cases[] = {
        {"read-only folder", [] {}, "Read-only file system", true},
        {"plain file", [&] { test::WriteAll(Config().chopped(1), "x"); }, "Not a directory", false},
        {"dangling link", [&] { QFile::link(elsewhere, Config().chopped(1)); },
         "No such file or directory", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Config()).removeRecursively();
        QFile::remove(Config().chopped(1));
        // info first rebuilds a normal config/ so the keyboard holds profile 1. The broken folder
        // is put in place only afterwards.
        ASSERT_EQ(Sim({"info"}).code, 0);
        if (!c.readOnly) {
            QDir(Config()).removeRecursively();
            c.make();
        }
        QFile::remove(Trace());
        const QStringList args{"key", "1", "text", "hello"};
        // Only the mount namespace stops root from writing, so the read-only case goes through
        // SimReadOnly.
        const CtlResult r = c.readOnly ? SimReadOnly(Config(), args) : Sim(args);
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("cannot save " + Config() + "Default1.Z310: " + c.reason))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("stays there, but the settings folder does not hold it"))
            << r.err.toStdString();
        // What reached the keyboard is said as well.
        EXPECT_TRUE(r.out.contains("key 1 changed in profile 1, written to the keyboard"));
        EXPECT_TRUE(Commands().contains("07"));
        // Saving must not create the link's missing target.
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
    }
}

// When Default1.Z310 is a link, saving writes into its target and leaves the link in place.
TEST_F(CtlTest, SavingWritesThroughALinkToTheProfileFile) {
    ASSERT_EQ(Sim({"info"}).code, 0);
    const QString target = Folder() + "kept.Z310";
    ASSERT_TRUE(QFile::rename(Config() + "Default1.Z310", target));
    ASSERT_TRUE(QFile::link(target, Config() + "Default1.Z310"));
    const CtlResult r = Sim({"key", "1", "text", "hello"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(Config() + "Default1.Z310").isSymLink());
    // The text is stored as UTF-16LE, one zero byte after each ASCII letter.
    const QByteArray hello = QByteArray("h\0e\0l\0l\0o\0", 10);
    EXPECT_TRUE(test::ReadAll(target).contains(hello));
    EXPECT_EQ(Info()["keys"].toArray()[0].toObject()["text"].toString(), "hello");
}

TEST_F(CtlTest, RefusedImportSendsNothing) {
    ASSERT_EQ(Sim({"export", "1", Folder() + "good.Z310"}).code, 0);
    QFile::remove(Trace());
    ASSERT_EQ(Sim({"info"}).code, 0);
    // What info sends while merely connecting. A refused import must send exactly this and nothing
    // more.
    const QStringList connecting = Commands();
    QByteArray flipped = test::ReadAll(Folder() + "good.Z310");
    flipped[100] = static_cast<char>(flipped[100] ^ 0x55);
    const struct {
        const char* what;
        // A null QByteArray marks the named-pipe case. WriteAll is never called with it.
        QByteArray content;  // none: a named pipe
    } cases[] = {
        {"bad checksum", flipped},
        {"short", flipped.left(500)},
        {"named pipe", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = Folder() + "refused.Z310";
        QFile::remove(file);
        // A named pipe must be refused like a damaged file rather than block the import waiting
        // for a writer.
        if (c.content.isNull())
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else
            test::WriteAll(file, c.content);
        QFile::remove(Trace());
        const CtlResult r = Sim({"import", "2", file});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("is not a profile file")) << r.err.toStdString();
        EXPECT_EQ(Commands(), connecting);
    }
    QFile::remove(Trace());
    // The program's own Default3.Z310 is also refused as an import source.
    EXPECT_EQ(Sim({"import", "2", Config() + "Default3.Z310"}).code, 1);  // its own file
    EXPECT_EQ(Commands(), connecting);
}

TEST_F(CtlTest, MacroFilesKeepTheEditorSettings) {
    const QString file = Folder() + "fire.macro";
    // Times 5, fixed delays of 300 ms, repeat a number of times, no modifier, Ctrl and Alt.
    const QByteArray settings("\x05\x02\x2c\x01\x00\x00\x01\x00\x00\x01\x01\x00\x01\x00", 14);
    {
        test::ProgramFolderScope scratch;
        LoadMacroStore(false);
        const int index = AddMacro("Fire");
        ASSERT_GE(index, 0);
        LoadWorkingMacro(index);
        // The 14 bytes overwrite the editor settings in the macro head, starting at
        // MacroRecord::kTimes.
        std::copy(settings.begin(), settings.end(),
                  WorkingMacro().head.begin() + MacroRecord::kTimes);
        StoreKeyPressMacro(index);
        ASSERT_TRUE(ExportMacro(file));
        // Exported before the handover, so the file and z310ctl's store hold the same macro with
        // the same head.
        HandOverMacroStore();
    }
    ASSERT_EQ(test::ReadAll(file).mid(MacroRecord::kTimes, 14), settings);
    const CtlResult r = Sim({"macros", "export", "Fire", Folder() + "again.macro"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Byte-identical output shows that export through z310ctl keeps the 14 editor bytes.
    EXPECT_EQ(test::ReadAll(Folder() + "again.macro"), test::ReadAll(file));
}

TEST_F(CtlTest, MacroImportIntoAFullStoreSaysSo) {
    const QString file = Folder() + "one.macro";
    {
        test::ProgramFolderScope scratch;
        LoadMacroStore(false);
        // Fills the store to kCapacity. The file exported afterwards holds the last macro added.
        for (int i = 0; i < MacroStoreImage::kCapacity; ++i) {
            const int index = AddMacro(QStringLiteral("M%1").arg(i));
            ASSERT_GE(index, 0);
            StoreKeyPressMacro(index);
        }
        ASSERT_TRUE(ExportMacro(file));
        HandOverMacroStore();
    }
    const QByteArray before = test::ReadAll(Config() + "macro.kuv");
    const CtlResult r = Sim({"macros", "import", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("the macro store is full (100 macros)")) << r.err.toStdString();
    // The refused import leaves the store file unchanged.
    EXPECT_EQ(test::ReadAll(Config() + "macro.kuv"), before);
}

TEST_F(CtlTest, RefusalNamesTheZ310ctlThatHoldsTheKeyboard) {
    QProcess first;
    first.setProcessEnvironment(Env());
    first.start(Folder() + "z310ctl", {"--simulate", "flash"});
    ASSERT_TRUE(first.waitForStarted(5000));
    // It holds the keyboard while it asks whether to flash.
    QByteArray asked;
    QElapsedTimer t;
    t.start();
    // Reads stdout until the prompt appears, for at most 30 s. Once asked, the first run holds the
    // keyboard and waits for an answer.
    while (!asked.contains("[y/N]") && t.elapsed() < 30000 && first.waitForReadyRead(30000))
        asked += first.readAllStandardOutput();
    ASSERT_TRUE(asked.contains("[y/N]")) << asked.constData();
    const CtlResult r = Sim({"info"});
    EXPECT_EQ(r.code, 5);
    // Code 5 with the holder's process id and command line. The message does not say the windowed
    // program is running.
    EXPECT_TRUE(r.err.contains(QStringLiteral("another z310ctl is using the keyboard (process %1: "
                                              "z310ctl --simulate flash)")
                                   .arg(first.processId())))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("z310-config is running"));
    // Declining lets the first run exit, after which the keyboard is free for the last info.
    first.write("n\n");
    first.closeWriteChannel();
    EXPECT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(Sim({"info"}).code, 0);
}

TEST_F(CtlTest, NamedPipesInTheSettingsFolderAreDamagedFiles) {
    for (const char* name : {"Default1.Z310", "macro.kuv", "config_Z310.ini", "virtual-z310.bin"}) {
        SCOPED_TRACE(name);
        QDir(Config()).removeRecursively();
        QDir().mkpath(Config());
        // A named pipe in place of each file the tool reads. Opening it blindly would block with
        // no writer.
        ASSERT_EQ(::mkfifo(QFile::encodeName(Config() + name).constData(), 0600), 0);
        QProcess p;
        p.setProcessEnvironment(Env());
        p.start(Folder() + "z310ctl", {"--simulate", "info"});
        ASSERT_TRUE(p.waitForStarted(5000));
        p.closeWriteChannel();
        // A hang is killed and recorded, and the loop goes on so every file name is still checked.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
            ADD_FAILURE() << "z310ctl hangs on a named pipe";
            continue;
        }
        // Each pipe is treated as a damaged file. info still succeeds and reports profile 1 as
        // active.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        EXPECT_TRUE(p.readAllStandardOutput().contains("active profile\t1\n"));
    }
}

}  // namespace
}  // namespace z310
