// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "sim/control_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "../support/sim_rig.h"
#include "base/checksum.h"
#include "base/le.h"
#include "device/keyboard_protocol.h"
#include "model/device_image.h"
#include "model/key_catalogue.h"
#include "sim/keyboard_firmware.h"

namespace z310 {
namespace {

using sim::ControlCommand;
using Kind = ControlCommand::Kind;

// Builds the expected command for "key N"; every other field keeps its default, so equality also
// checks that the parser left those fields alone.
ControlCommand Key(int k) {
    ControlCommand c;
    c.kind = Kind::Key;
    c.key = k;
    return c;
}

ControlCommand Of(Kind kind) {
    ControlCommand c;
    c.kind = kind;
    return c;
}

// Builds the expected command for a 22-byte settings line.
ControlCommand Settings(std::array<uint8_t, settings_block::kBytes> bytes) {
    ControlCommand c;
    c.kind = Kind::Settings;
    c.settings = bytes;
    return c;
}

// Accepted forms include surrounding blanks and tabs, a trailing carriage return, hex with 0x or
// 0X, and leading zeros read as decimal, so "007" gives 7.
TEST(ControlLineTest, GoodLines) {
    const struct {
        const char* line;
        ControlCommand expected;
    } cases[] = {
        {"key 0", Key(0)},
        {"key 3\r", Key(3)},
        {" \tkey\t0x2  ", Key(2)},
        {"reload", Of(Kind::Reload)},
        {"unplug\r", Of(Kind::Unplug)},
        {"plug", Of(Kind::Plug)},
        {"fault  no-return\r", Of(Kind::FaultNoReturn)},
        {"", Of(Kind::None)},
        {"  \r", Of(Kind::None)},
        {"settings 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 255",
         Settings({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 255})},
        {"settings 0xff 0X10 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 007\r",
         Settings({0xFF, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7})},
    };
    for (const auto& c : cases) {
        // got starts as key 1, not as an empty command, so an empty or blank line must actively
        // reset it to Kind::None for the check to pass.
        ControlCommand got = Key(1);
        std::string error;
        EXPECT_TRUE(sim::ParseControlLine(c.line, got, error)) << c.line << ": " << error;
        EXPECT_EQ(got, c.expected) << c.line;
    }
}

// many holds 23 byte values. big holds 21, so appending " 256" makes a 22nd value (index 21) that
// is out of byte range.
TEST(ControlLineTest, BadLines) {
    std::string many = "settings";
    for (int i = 0; i < 23; ++i) many += " 1";
    std::string big = "settings";
    for (int i = 0; i < 21; ++i) big += " 1";
    const struct {
        std::string line;
        const char* reason;  // a part of the error text
    } cases[] = {
        {"key", "one key number"},
        {"key 4", "\"4\" is not 0..3"},
        {"key -1", "\"-1\""},
        {"key +1", "\"+1\""},
        {"key 1 2", "one key number"},
        {"key x", "\"x\""},
        {"key 0x", "\"0x\""},
        {"key 1.0", "\"1.0\""},
        {"key 99999999999999999999", "is not 0..3"},
        {"reload now", "reload takes no arguments"},
        {"plug 1", "plug takes no arguments"},
        {"settings", "22 bytes, not 0"},
        {"settings 1 2 3", "22 bytes, not 3"},
        {many, "22 bytes, not 23"},
        {big + " 256", "byte 21 \"256\" is not a byte value"},
        {big + " 0x100", "\"0x100\""},
        {"fault", "one fault name: no-return"},
        {"fault no-return now", "one fault name"},
        {"fault never", "one fault name"},
        {"jump", "unknown command \"jump\""},
        {"KEY 1", "unknown command"},
    };
    for (const auto& c : cases) {
        ControlCommand got;
        std::string error;
        EXPECT_FALSE(sim::ParseControlLine(c.line, got, error)) << c.line;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
    }
}

// What the process writes on standard error while the object lives.
class StderrCapture {
public:
    // stderr is flushed first so earlier output does not land in the capture. The original
    // descriptor is kept, and descriptor 2 is pointed at a temporary file.
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    // The flush before restoring makes everything written during the capture end up in the file,
    // not on the real stderr.
    ~StderrCapture() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::fclose(file_);
    }
    // Rewinds and reads the whole file, so each call returns everything written since the capture
    // began. That is why tests can poll it repeatedly until a text appears.
    std::string Text() {
        std::fflush(stderr);
        std::string text;
        std::rewind(file_);
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
        return text;
    }

private:
    // The duplicated original stderr descriptor, restored and closed by the destructor.
    int saved_;
    std::FILE* file_;
};

// Start of the key blocks in firmware memory; key k's block begins kSize bytes per key further on.
constexpr int kKeys = DeviceImage::kKeyBlocksAddress;

// A virtual keyboard running the firmware model, its input reports as the host sees them,
// and a control pipe in a temporary folder.
class ControlPipeTest : public ::testing::Test {
protected:
    // The firmware model is installed before the keyboard is plugged. Only reports with the
    // keyboard's report id are collected.
    ControlPipeTest() {
        auto fw = std::make_unique<sim::KeyboardFirmware>();
        firmware = fw.get();
        rig.keyboard().SetFirmware(std::move(fw));
        rig.transport().onDeviceData = [this](HidDevice*, int id, const uint8_t* data, int size) {
            if (id == kbd::kReportId) reports.emplace_back(data, data + size);
        };
        PlugAndOpen();
    }
    // The callback captures this, so it is cleared before the fixture goes away.
    ~ControlPipeTest() override { rig.transport().onDeviceData = nullptr; }

    // Accepts the first device offered, which is the one simulated keyboard.
    void PlugAndOpen() {
        rig.keyboard().Plug();
        host = rig.transport().CheckOutByCallback([](const HidDevice&) { return true; });
        ASSERT_NE(host, nullptr);
    }

    QString PipePath() const { return dir.path() + "/control"; }

    void Open() {
        pipe = sim::ControlPipe::Open(rig.keyboard(), PipePath());
        ASSERT_NE(pipe, nullptr);
    }

    // Writes as an outside program does: open, write, close.
    void Write(const char* text) {
        // With O_NONBLOCK, opening a FIFO for writing fails at once when no reader has it open, so
        // a closed control pipe shows up as a failed assertion here rather than a hang.
        const int fd = ::open(QFile::encodeName(PipePath()).constData(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const ssize_t n = ::write(fd, text, std::strlen(text));
        ::close(fd);
        ASSERT_EQ(n, static_cast<ssize_t>(std::strlen(text)));
    }

    // Pumps the event loop until done() holds, at most a bounded number of passes.
    template <typename F>
    bool PumpUntil(F done) {
        // At most 200 passes, so a report that never comes fails the test instead of hanging it.
        for (int i = 0; i < 200 && !done(); ++i) rig.Pump();
        return done();
    }
    bool ReportCount(size_t n) {
        return PumpUntil([&] { return reports.size() >= n; });
    }

    // Writes the key's block straight into firmware memory, bypassing the host protocol. orLow is
    // ORed into event 0; for key 2 the bytes land at kKeys + 2 * kSize.
    void StoreKeyBlock(int key, KeyFunctionItem item, uint8_t orLow = 0) {
        KeyBlockImage image;
        image.block = DefaultBlock(item);
        image.block.SetEvent(0, static_cast<uint16_t>(image.block.Event(0) | orLow));
        SealKeyBlockImage(image);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&image);
        for (int i = 0; i < KeyBlockImage::kSize; ++i)
            firmware->Poke(kKeys + key * KeyBlockImage::kSize + i, bytes[i]);
    }

    test::SimRig rig;
    sim::KeyboardFirmware* firmware = nullptr;
    HidDevice* host = nullptr;
    std::vector<std::vector<uint8_t>> reports;
    QTemporaryDir dir;
    std::unique_ptr<sim::ControlPipe> pipe;
};

// The FIFO must have mode 0600 and must be removed when the ControlPipe object is destroyed.
TEST_F(ControlPipeTest, PipeIsANamedPipeOfTheUserOnlyAndGoesAway) {
    Open();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(PipePath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    pipe.reset();
    EXPECT_FALSE(QFileInfo::exists(PipePath()));
}

TEST_F(ControlPipeTest, KeysSendTheActionsOfTheirDeviceFunctions) {
    StoreKeyBlock(0, KeyFunctionItem::AssignLaunch, 0);
    StoreKeyBlock(1, KeyFunctionItem::AssignString, 1);
    StoreKeyBlock(2, KeyFunctionItem::ProfileUp);
    // Key 3 is pressed first and last, yet it adds no report to the list.
    StoreKeyBlock(3, KeyFunctionItem::Mute);  // goes out as consumer input, not to us
    Open();
    Write("key 3\nkey 1\nkey 0\nkey 2\nkey 3\n");
    ASSERT_TRUE(ReportCount(3));
    rig.Pump(20);
    // The extra 20 pumps make sure neither key 3 press adds a fourth report later. The three
    // reports arrive in write order: keys 1, 0 and 2.
    ASSERT_EQ(reports.size(), 3u);
    const uint8_t expected[] = {0xC1, 0x80, 0xF2};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(reports[i].size(), static_cast<size_t>(kbd::kInputDataBytes));
        EXPECT_EQ(reports[i][kbd::kInCode], kbd::kEvtKeyAction);
        EXPECT_EQ(reports[i][kbd::kInParamLow], expected[i]) << i;
    }
}

TEST_F(ControlPipeTest, SettingsLineChangesMemoryAndReportsIt) {
    Open();
    Write("settings 1 0 3 0 1 2 9 0 4 1 2 0 0 0 0 0x01 2 7 1 2 0 1\n");
    ASSERT_TRUE(ReportCount(1));
    const uint8_t expected[settings_block::kBytes] = {1, 0, 3, 0, 1, 2, 9, 0, 4, 1, 2,
                                                      0, 0, 0, 0, 1, 2, 7, 1, 2, 0, 1};
    const auto& memory = firmware->GetMemory();
    EXPECT_EQ(std::memcmp(memory.data(), expected, sizeof expected), 0);
    // The 22 bytes sit at the start of memory, followed by their little-endian 16-bit ByteSum
    // seeded with kSeedDeviceBlock.
    EXPECT_EQ(GetLe16(memory.data() + settings_block::kBytes),
              ByteSum(std::span<const uint8_t>(expected), kSeedDeviceBlock));
    const std::vector<uint8_t>& r = reports[0];
    EXPECT_EQ(r[kbd::kInCode], kbd::kEvtSettings);
    EXPECT_EQ(std::memcmp(r.data() + kbd::kInSettings, expected, sizeof expected), 0);
}

TEST_F(ControlPipeTest, ReloadUnplugAndPlug) {
    StoreKeyBlock(1, KeyFunctionItem::AssignString, 1);
    Open();
    Write("reload\n");
    ASSERT_TRUE(ReportCount(1));
    EXPECT_EQ(reports[0][kbd::kInCode], kbd::kEvtReloadRequest);

    StderrCapture err;
    // The key line sent after unplug cannot reach a host, and the error text must quote it.
    Write("unplug\nkey 1\n");
    ASSERT_TRUE(PumpUntil([&] { return !rig.keyboard().IsPlugged(); }));
    ASSERT_TRUE(PumpUntil([&] { return err.Text().find("unplugged") != std::string::npos; }));
    EXPECT_NE(err.Text().find("\"key 1\""), std::string::npos) << err.Text();

    // The old host handle is returned before the replug; the replugged keyboard counts as instance
    // 2 and is checked out again.
    rig.transport().CheckIn(host);
    Write("plug\n");
    ASSERT_TRUE(PumpUntil([&] { return rig.keyboard().IsPlugged(); }));
    EXPECT_EQ(rig.keyboard().Instance(), 2);
    PlugAndOpen();
    Write("key 1\n");
    ASSERT_TRUE(ReportCount(2));
    EXPECT_EQ(reports[1][kbd::kInParamLow], 0xC1);
}

TEST_F(ControlPipeTest, BadAndSplitLinesAcrossWriters) {
    StoreKeyBlock(2, KeyFunctionItem::AssignLaunch, 2);
    Open();
    StderrCapture err;
    // Each writer closes its end; the pipe keeps listening and joins the pieces.
    Write("key 7\r\nk");
    Write("ey 2\r");
    Write("\n");
    ASSERT_TRUE(ReportCount(1));
    EXPECT_EQ(reports[0][kbd::kInParamLow], 0x82);
    EXPECT_NE(err.Text().find("line \"key 7\" ignored: key number \"7\" is not 0..3"),
              std::string::npos)
        << err.Text();

    // A line without end is dropped whole, and the next one is heard.
    const std::string endless(sim::ControlPipe::kMaxLineBytes + 100, 'x');
    Write(endless.c_str());
    Write("yz\nkey 2\n");
    ASSERT_TRUE(ReportCount(2));
    EXPECT_NE(err.Text().find("longer than"), std::string::npos) << err.Text();
    // The tail "yz" belongs to the overlong line and is dropped with it, so "xyz" must never
    // appear in an error text.
    EXPECT_EQ(err.Text().find("xyz"), std::string::npos);
}

TEST_F(ControlPipeTest, StalePipeAndLeftoverFileAreReplaced) {
    const QByteArray path = QFile::encodeName(PipePath());
    // A leftover FIFO with mode 0644 must be replaced by one with mode 0600.
    ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
    Open();
    // Files a writer left when no one listened: empty, or nothing but control lines.
    for (const QByteArray& leftover :
         {QByteArray(), QByteArray("key 1\n"),
          QByteArray("key 1\r\n\nsettings" + QByteArray(" 0").repeated(22) + "\nunplug\nplug")}) {
        pipe.reset();
        test::WriteAll(PipePath(), leftover);
        Open();
        struct stat st {};
        ASSERT_EQ(::lstat(path.constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << leftover.constData();
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    Write("reload\n");
    EXPECT_TRUE(ReportCount(1));
}

// Each case leaves something at the pipe path that Open must refuse without touching it.
// Afterwards the link target must still read "keep", so the symbolic link was never followed.
TEST_F(ControlPipeTest, RefusesWhatIsNotItsToReplace) {
    const QByteArray path = QFile::encodeName(PipePath());
    const QString target = dir.path() + "/target";
    test::WriteAll(target, "keep");
    const struct {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"directory", [&] { QDir().mkdir(PipePath()); }, "is a directory"},
        {"symbolic link", [&] { QFile::link(target, PipePath()); }, "is a symbolic link"},
        {"large file",
         [&] {
             test::WriteAll(PipePath(), QByteArray(sim::ControlPipe::kMaxLeftoverBytes + 1, 'k'));
         },
         "holds more than control lines"},
        {"small document", [&] { test::WriteAll(PipePath(), "my notes\n"); },
         "holds more than control lines"},
        {"binary file",
         [&] {
             test::WriteAll(PipePath(), QByteArray("\x7f"
                                                   "ELF\x02\x01\x00\x00key 1\n",
                                                   13));
         },
         "holds more than control lines"},
        {"control line with a zero byte",
         [&] { test::WriteAll(PipePath(), QByteArray("key 1\0\n", 7)); },
         "holds more than control lines"},
        {"control lines after a bad one", [&] { test::WriteAll(PipePath(), "key 9\nkey 1\n"); },
         "holds more than control lines"},
    };
    for (const auto& c : cases) {
        c.make();
        StderrCapture err;
        EXPECT_EQ(sim::ControlPipe::Open(rig.keyboard(), PipePath()), nullptr) << c.what;
        EXPECT_NE(err.Text().find(c.reason), std::string::npos) << c.what << ": " << err.Text();
        EXPECT_TRUE(QFileInfo::exists(PipePath())) << c.what;
        // Files and links go with remove; the directory case needs rmdir.
        if (!QFile::remove(PipePath())) QDir().rmdir(PipePath());
    }
    EXPECT_EQ(test::ReadAll(target), "keep");
}

}  // namespace
}  // namespace z310
