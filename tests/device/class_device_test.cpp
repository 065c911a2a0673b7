// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include "../support/sim_rig.h"
#include "device/class_device5294.h"
#include "device/keyboard_protocol.h"
#include "device/page_skin.h"

namespace z310 {
namespace {

class ClassDeviceTest : public ::testing::Test {
protected:
    // Plugs the virtual keyboard and pumps the rig, then expects one Poll to report a new
    // connection (1) with the device open. Clearing the trace and setting lastAck to -1 afterwards
    // lets each test see only its own traffic. It also lets a test tell a fresh acknowledgement
    // from one left by the connection.
    void Connect() {
        rig.keyboard().Plug();
        rig.Pump();
        ASSERT_EQ(keyboard->Poll(), 1);
        ASSERT_TRUE(keyboard->IsOpen());
        // The connection's own exchanges are not what these tests look at.
        rig.ClearTrace();
        keyboard->lastAck = -1;
    }
    // Output reports in the trace, as hex texts of their bytes.
    QStringList Outputs() const {
        // Keeps only host-to-device output events and drops the eight-character "H>D out " prefix,
        // leaving the space-separated hex bytes.
        QStringList out;
        for (const QString& e : rig.TraceEvents())
            if (e.startsWith("H>D out ")) out << e.mid(8);
        return out;
    }

    test::SimRig rig;
    // Builds the device and routes the rig's keyboard to it before any test body runs. This needs
    // rig declared above it, since members are initialised in declaration order.
    std::unique_ptr<TClassDevice5294> keyboard = [this] {
        auto k = std::make_unique<TClassDevice5294>();
        rig.RouteTo(k.get());
        return k;
    }();
};

TEST_F(ClassDeviceTest, CommandIsAcknowledged) {
    Connect();
    const uint8_t payload[3] = {0xAA, 0xBB, 0xCC};
    // Command 0x05 with argument 0x0102 and three payload bytes. The expected report is id 08,
    // command 05, argument low byte 02 then high byte 01, length 03, then the payload, zero-padded
    // to 64 bytes in all. Success also leaves lastAck at 0x05 and busy cleared.
    EXPECT_TRUE(keyboard->SendCommand(0x05, 0x0102, payload, 3));
    EXPECT_EQ(keyboard->lastAck, 0x05);
    EXPECT_FALSE(keyboard->busy);
    const QStringList out = Outputs();
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(out[0].startsWith("08 05 02 01 03 aa bb cc 00")) << out[0].toStdString();
    EXPECT_EQ(out[0].split(' ').size(), 64);
}

TEST_F(ClassDeviceTest, PayloadLengthLimits) {
    Connect();
    uint8_t data[252] = {};
    // A 252-byte payload is refused before anything is sent. An empty payload with a null pointer
    // is accepted and gives command 01, argument 00 00 and length 00.
    EXPECT_FALSE(keyboard->SendCommand(0x04, 0, data, 252));
    EXPECT_TRUE(Outputs().isEmpty());  // refused without touching the device
    EXPECT_TRUE(keyboard->SendCommand(0x01, 0, nullptr, 0));
    ASSERT_EQ(Outputs().size(), 1);
    EXPECT_TRUE(Outputs()[0].startsWith("08 01 00 00 00 "));
}

TEST_F(ClassDeviceTest, WrongAcknowledgementTimesOutAfter5000ms) {
    Connect();
    // One wrong acknowledgement makes the send wait out its timeout. On the rig's fake clock the
    // wait must be at least 5000 ms and under 5010 ms.
    rig.keyboard().Faults().wrongAcks = 1;
    const double start = rig.clock().NowMs();
    EXPECT_FALSE(keyboard->SendCommand(0x02, 0, nullptr, 0));
    const double waited = rig.clock().NowMs() - start;
    EXPECT_GE(waited, 5000);
    EXPECT_LT(waited, 5010);
}

TEST_F(ClassDeviceTest, QuietGapBetweenTransfers) {
    Connect();
    rig.ClearTrace();
    // Two commands sent back to back must be at least the quiet gap apart on the fake clock.
    EXPECT_TRUE(keyboard->SendCommand(0x01, 0, nullptr, 0));
    const double first = rig.clock().NowMs();
    EXPECT_TRUE(keyboard->SendCommand(0x01, 0, nullptr, 0));
    EXPECT_GE(rig.clock().NowMs() - first, TClassDevice::kQuietGapMs);
}

TEST_F(ClassDeviceTest, IgnoredInputReportsDoNotAcknowledge) {
    Connect();
    // Neither a report of 64 data bytes nor one with id 9 counts as handled.
    uint8_t longReport[65] = {8, 0x01};
    uint8_t otherId[64] = {9, 0x01};
    // Only id 8 with 63 data bytes counts as handled; a 64-byte report or id 9 leaves lastAck at
    // -1. A good report sets lastAck to its first data byte, 0x33. The same bytes from a device
    // other than hidDevice, here null, are not handled.
    EXPECT_FALSE(keyboard->RouteInputReport(keyboard->hidDevice, 8, 64, longReport + 1));
    EXPECT_FALSE(keyboard->RouteInputReport(keyboard->hidDevice, 9, 63, otherId + 1));
    EXPECT_EQ(keyboard->lastAck, -1);
    uint8_t good[64] = {8, 0x33};
    EXPECT_TRUE(keyboard->RouteInputReport(keyboard->hidDevice, 8, 63, good + 1));
    EXPECT_EQ(keyboard->lastAck, 0x33);
    EXPECT_FALSE(keyboard->RouteInputReport(nullptr, 8, 63, good + 1));  // not our device
}

TEST_F(ClassDeviceTest, FeatureReplyWithAnotherIdFails) {
    Connect();
    uint8_t out[7];
    std::fill(std::begin(out), std::end(out), 0x5A);
    rig.keyboard().Faults().wrongFeatureIds = 1;
    // With one wrong-id fault the first read fails and leaves the buffer as it was, every byte
    // still 0x5A. The second read succeeds and writes the buffer. A read of zero bytes fails.
    EXPECT_FALSE(keyboard->ReadFeature(16, out, 7));
    for (uint8_t b : out) EXPECT_EQ(b, 0x5A);
    EXPECT_TRUE(keyboard->ReadFeature(16, out, 7));
    EXPECT_EQ(out[0], 0);
    EXPECT_FALSE(keyboard->ReadFeature(16, out, 0));
}

TEST_F(ClassDeviceTest, RefusedFeatureWriteIsTraced) {
    Connect();
    const uint8_t colours[72] = {1, 2, 3};
    rig.keyboard().Faults().refuseFeatures = 1;
    rig.ClearTrace();
    // The first write is refused and the second accepted, so the trace holds three events. These
    // are the first set-feature, its refusal and the second set-feature. Feature id 32 appears in
    // hex as 20. A null data pointer is refused.
    EXPECT_FALSE(keyboard->WriteFeature(32, colours, 72));
    EXPECT_TRUE(keyboard->WriteFeature(32, colours, 72));
    const QStringList events = rig.TraceEvents();
    ASSERT_EQ(events.size(), 3);
    EXPECT_TRUE(events[0].startsWith("H>D set-feature 20 01 02 03 00"));
    EXPECT_EQ(events[1], "D>H set-feature 20 refused");
    EXPECT_FALSE(keyboard->WriteFeature(32, nullptr, 72));
}

TEST_F(ClassDeviceTest, UnplugDuringTheWaitEndsItAtOnce) {
    Connect();
    // The keyboard vanishes while the command waits for an acknowledgement that never comes. The
    // wait must end in under 10 ms rather than run to its timeout. The next Poll reports the loss
    // as -1, closes the device and sets firmwareVersion back to -1. A further Poll reports no
    // change, 0.
    rig.keyboard().Faults().unplugAfter = 1;
    rig.keyboard().Faults().dropAcks = 1;
    const double start = rig.clock().NowMs();
    EXPECT_FALSE(keyboard->SendCommand(0x02, 0, nullptr, 0));
    EXPECT_LT(rig.clock().NowMs() - start, 10);
    EXPECT_EQ(keyboard->Poll(), -1);
    EXPECT_FALSE(keyboard->IsOpen());
    EXPECT_EQ(keyboard->firmwareVersion, -1);
    EXPECT_EQ(keyboard->Poll(), 0);
}

TEST_F(ClassDeviceTest, ReplugConnectsInTheSamePoll) {
    Connect();
    // Unplugging and plugging between two polls still needs only one Poll to reconnect. That Poll
    // returns 1 and raises connectionSerial by exactly one.
    const int serial = keyboard->connectionSerial;
    rig.keyboard().Unplug();
    rig.keyboard().Plug();
    EXPECT_EQ(keyboard->Poll(), 1);
    EXPECT_EQ(keyboard->connectionSerial, serial + 1);
    EXPECT_TRUE(keyboard->IsOpen());
    EXPECT_EQ(keyboard->Poll(), 0);
}

TEST_F(ClassDeviceTest, UnsupportedVersionConnectsButRefusesTransfers) {
    // Version 5 still connects and fills firmwareVersion and productName, but leaves supported
    // false. Feature reads, commands and even a well-formed acknowledgement are then refused, and
    // no output report is sent.
    rig.keyboard().SetVersion(5);
    Connect();
    EXPECT_EQ(keyboard->firmwareVersion, 5);
    EXPECT_FALSE(keyboard->supported);
    EXPECT_EQ(keyboard->productName, sim::VirtualKeyboard::ProductString());
    uint8_t out[7];
    EXPECT_FALSE(keyboard->ReadFeature(16, out, 7));
    EXPECT_FALSE(keyboard->SendCommand(0x01, 0, nullptr, 0));
    uint8_t ack[64] = {8, 0x01};
    EXPECT_FALSE(keyboard->RouteInputReport(keyboard->hidDevice, 8, 63, ack + 1));
    EXPECT_TRUE(Outputs().isEmpty());
}

TEST_F(ClassDeviceTest, SupportedVersionBounds) {
    // The supported range ends at 153: 6 and 153 are supported, 154 is not. Each pass replugs so
    // that Poll reconnects with the new version.
    for (int version : {6, 153, 154}) {
        rig.keyboard().Unplug();
        rig.keyboard().SetVersion(version);
        rig.keyboard().Plug();
        keyboard->Poll();
        EXPECT_EQ(keyboard->supported, version <= 153) << version;
    }
}

TEST_F(ClassDeviceTest, DemoModeWithoutHardware) {
    // In demo mode Poll reports 1 on every call and nothing is opened. The device counts as usable
    // and supported, but a command still fails.
    keyboard->SetDemoMode(true);
    EXPECT_EQ(keyboard->Poll(), 1);
    EXPECT_EQ(keyboard->Poll(), 1);  // a present device reports a connection on every poll
    EXPECT_FALSE(keyboard->IsOpen());
    EXPECT_TRUE(keyboard->IsUsable(false));
    EXPECT_TRUE(keyboard->supported);
    EXPECT_FALSE(keyboard->SendCommand(0x01, 0, nullptr, 0));
}

TEST_F(ClassDeviceTest, IsUsableNeedsSynchronisation) {
    // IsUsable(true) also requires synchronised. While a firmware update names this device it
    // stays usable even unplugged. The shared update state is reset afterwards, after which the
    // unplugged device is unusable.
    Connect();
    EXPECT_TRUE(keyboard->IsUsable(false));
    EXPECT_EQ(keyboard->IsUsable(true), keyboard->synchronised);
    keyboard->synchronised = false;
    EXPECT_FALSE(keyboard->IsUsable(true));
    TheFirmwareUpdate().updating = true;
    TheFirmwareUpdate().updatingDevice = keyboard.get();
    rig.keyboard().Unplug();
    EXPECT_TRUE(keyboard->IsUsable(true));  // the device being flashed stays usable
    TheFirmwareUpdate() = FirmwareUpdateState();
    EXPECT_FALSE(keyboard->IsUsable(false));
}

TEST_F(ClassDeviceTest, WritingFlagRefusesNormalTraffic) {
    Connect();
    // While the update state marks this device as being written, ordinary commands are refused.
    // Resetting the state lets the same command through.
    TheFirmwareUpdate().updatingDevice = keyboard.get();
    TheFirmwareUpdate().writing = true;
    EXPECT_FALSE(keyboard->SendCommand(0x01, 0, nullptr, 0));
    TheFirmwareUpdate() = FirmwareUpdateState();
    EXPECT_TRUE(keyboard->SendCommand(0x01, 0, nullptr, 0));
}

// One row names a single change to a matching identity and whether MatchHidDevice should still
// accept it.
struct MatchCase {
    const char* what;
    void (*change)(HidIdentity&);
    bool match;
};

// Carries only an identity and fails every transfer, so matching can be judged on the identity
// alone.
class FixedDevice : public HidDevice {
public:
    explicit FixedDevice(HidIdentity id) { identity_ = std::move(id); }
    int WriteOutput(const uint8_t*, size_t) override { return -1; }
    bool SetFeature(const uint8_t*, size_t) override { return false; }
    bool GetFeature(uint8_t*, size_t) override { return false; }
};

TEST(MatchHidDevice, IdentityRule) {
    const MatchCase cases[] = {
        {"keyboard", [](HidIdentity&) {}, true},
        {"usage 0xFF00", [](HidIdentity& i) { i.usage = 0xFF00; }, false},
        {"usage page", [](HidIdentity& i) { i.usagePage = 0xFF00; }, false},
        {"vendor", [](HidIdentity& i) { i.vendorId = 0x1234; }, false},
        {"product", [](HidIdentity& i) { i.productId = 0x1234; }, false},
        {"input length", [](HidIdentity& i) { i.inputReportLength = 65; }, false},
        {"output length", [](HidIdentity& i) { i.outputReportLength = 33; }, false},
        {"no input id 8", [](HidIdentity& i) { i.inputReportIds = {9}; }, false},
        {"no output id 8",
         [](HidIdentity& i) {
             i.outputReportIds = {1, 2};
         },
         false},
    };
    // The device here is built without the fixture's rig, so the test sets up its own fake clock
    // and program folder scopes first.
    test::FakeClockScope clock;
    test::ProgramFolderScope folder;
    TClassDevice5294 keyboard;
    for (const MatchCase& c : cases) {
        // The baseline matches: the vendor and product shown, usage page and usage both 0xFF19,
        // 64-byte input and output reports, and report id 8 both ways. Each case then changes one
        // field.
        HidIdentity id;
        id.vendorId = 0x3D7C;
        id.productId = 0x2F6D;
        id.usagePage = id.usage = 0xFF19;
        id.inputReportLength = id.outputReportLength = 64;
        id.inputReportIds = id.outputReportIds = {8};
        c.change(id);
        EXPECT_EQ(keyboard.MatchHidDevice(FixedDevice(id)), c.match) << c.what;
    }
}

TEST_F(ClassDeviceTest, ProgramPathsMatchIgnoringCase) {
    // Paths compare without regard to case and give homeProfile, here 3. Another path, or a slot
    // that was never set, gives -1. A 600-character path is cut to kProgramPathChars - 1
    // characters.
    keyboard->homeProfile = 3;
    keyboard->SetProgramPath(1, "/opt/Games/Game.EXE");
    EXPECT_EQ(keyboard->MatchProgramPath(1, "/opt/games/game.exe"), 3);
    EXPECT_EQ(keyboard->MatchProgramPath(1, "/opt/games/other.exe"), -1);
    EXPECT_EQ(keyboard->MatchProgramPath(7, "/opt/games/game.exe"), -1);
    keyboard->SetProgramPath(0, QString(600, 'x'));
    EXPECT_EQ(keyboard->ProgramPath(0).size(), TClassDevice::kProgramPathChars - 1);
}

TEST_F(ClassDeviceTest, PagesAndProfiles) {
    // Pages 1 and 2 have caption and hint numbers, while 3 and -1 give -1. SelectProfile(5) leaves
    // editProfile at 4, and SelectPage(7) still sets shownPage.
    EXPECT_EQ(keyboard->PageCaption(1), 88);
    EXPECT_EQ(keyboard->PageHint(2), 89);
    EXPECT_EQ(keyboard->PageCaption(3), -1);
    EXPECT_EQ(keyboard->PageHint(-1), -1);
    keyboard->SelectProfile(4);
    EXPECT_EQ(keyboard->editProfile, 4);
    keyboard->SelectProfile(5);
    EXPECT_EQ(keyboard->editProfile, 4);
    keyboard->SelectPage(7);
    EXPECT_EQ(keyboard->shownPage, 7);
}

// Notes what the device asks of its page skins, in order.
class RecordingPage final : public PageSkin {
public:
    RecordingPage(int index, QStringList* log) : index_(index), log_(log) {}
    void ShowPage() override { *log_ << QString("show %1").arg(index_); }
    void HidePage() override { *log_ << QString("hide %1").arg(index_); }
    void LeaveFront() override { *log_ << QString("behind %1").arg(index_); }
    void ReadAhead(bool on) override { *log_ << QString("ahead %1 %2").arg(index_).arg(on); }
    void SetPageFont(const QString&, int, bool) override {}

private:
    int index_;
    QStringList* log_;
};

TEST_F(ClassDeviceTest, APageComingToTheFrontHidesTheOthersFirst) {
    QStringList log;
    // Selecting page 1 sends pages 0 and 2 behind first and only then shows page 1, which becomes
    // activePage. Selecting page 7, which has no skin, calls no page at all.
    for (int i = 0; i < 3; ++i) keyboard->pages[i] = std::make_unique<RecordingPage>(i, &log);
    keyboard->SelectPage(1);
    EXPECT_EQ(log, QStringList({"behind 0", "behind 2", "show 1"}));
    EXPECT_EQ(keyboard->activePage, 1);
    log.clear();
    keyboard->SelectPage(7);
    EXPECT_TRUE(log.isEmpty());
}

TEST(TClassDevice5294Settings, ReadsActiveProfileAndPage) {
    // With no file, the profile is 0 and the page is 2. Values in range are taken, and profile 7,
    // page 3, -1 and unreadable text fall back to those defaults. Each field falls back on its
    // own: the last case keeps page 0. All three profile fields get the same value.
    struct Case {
        const char* ini;
        int profile, page;
    } cases[] = {{"", 0, 2},
                 {"[Setting]\nActiveProfile=3\nActivePage=1\n", 3, 1},
                 {"[Setting]\nActiveProfile=7\nActivePage=3\n", 0, 2},
                 {"[Setting]\nActiveProfile=-1\nActivePage=-1\n", 0, 2},
                 {"[Setting]\nActiveProfile=x\nActivePage=0\n", 0, 0}};
    for (const Case& c : cases) {
        test::FakeClockScope clock;
        test::ProgramFolderScope folder;
        // An empty ini text means no settings file is written, so the defaults are tested.
        if (*c.ini) {
            QFile f(folder.ConfigPath() + "config_Z310.ini");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        TClassDevice5294 keyboard;
        EXPECT_EQ(keyboard.activeProfile, c.profile) << c.ini;
        EXPECT_EQ(keyboard.editProfile, c.profile);
        EXPECT_EQ(keyboard.homeProfile, c.profile);
        EXPECT_EQ(keyboard.activePage, c.page) << c.ini;
    }
}

}  // namespace
}  // namespace z310
