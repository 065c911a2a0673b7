// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <memory>

#include "../support/sim_rig.h"
#include "device/class_device5294.h"
#include "device/firmware_carried.h"
#include "device/firmware_flasher.h"
#include "device/firmware_image.h"
#include "device/status_target.h"

namespace z310 {
namespace {

// Records what a firmware update shows, with the fake time of each status text.
class RecordingStatus final : public StatusTarget {
public:
    explicit RecordingStatus(FakeClock& clock) : clock_(clock) {}
    // Each status text is stored together with the fake clock's time, so tests can measure waits
    // between texts.
    void ShowStatusText(int textIndex) override {
        texts.push_back(textIndex);
        textTimes.push_back(clock_.NowMs());
    }
    // Every progress range is kept as {minimum, maximum, value}, in call order.
    void SetProgressRange(int minimum, int maximum, int value) override {
        ranges.push_back({minimum, maximum, value});
    }
    void SetProgressPosition(int value) override {
        positions.push_back(value);
        // onPosition lets a test act in the middle of a transfer, for example by unplugging the
        // keyboard at a chosen position.
        if (onPosition) onPosition(value);
    }
    void EndProgress() override { ++ends; }

    std::vector<int> texts;
    std::vector<double> textTimes;
    std::vector<std::array<int, 3>> ranges;
    std::vector<int> positions;
    int ends = 0;
    std::function<void(int)> onPosition;

private:
    FakeClock& clock_;
};

// One boot report of the trace, as bytes.
struct BootTrace {
    std::vector<std::vector<uint8_t>> handshake;  // set-feature 6
    std::vector<std::vector<uint8_t>> commands;   // set-feature 5 that were taken
    QStringList plugs;                            // "unplug 1", "plug 2" ...

    // Byte 0 of a stored report is the report id, and byte 1 is the command code that is counted
    // here.
    int Count(uint8_t command) const {
        int n = 0;
        for (const auto& c : commands) n += c[1] == command;
        return n;
    }
};

class FirmwareFlashTest : public ::testing::Test {
protected:
    // Device changes are routed to Poll, so plugging the keyboard (version 5) opens it within ten
    // pumps. It must then be unsupported and offered an update. The trace is cleared last, so
    // tests see only traffic from the update itself.
    void SetUp() override {
        rig.transport().onDeviceChange = [this] { keyboard->Poll(); };
        rig.keyboard().SetVersion(5);
        rig.keyboard().Plug();
        for (int i = 0; i < 10 && !keyboard->IsOpen(); ++i) rig.Pump();
        ASSERT_TRUE(keyboard->IsOpen());
        ASSERT_FALSE(keyboard->supported);
        ASSERT_TRUE(CheckFirmwareUpdate(*keyboard, *image, nullptr));
        rig.ClearTrace();
    }
    // The hook captures this and is removed before the fixture's members go away.
    void TearDown() override { rig.transport().onDeviceChange = nullptr; }

    // Only set-feature reports from host to device are collected, and a report directly followed
    // by a refusal is dropped. mid(16) skips the 16-character "H>D set-feature " prefix before the
    // space-separated hex bytes. Report id 6 is sorted into handshake and report id 5 into
    // commands.
    BootTrace Trace() const {
        BootTrace t;
        const QStringList events = rig.TraceEvents();
        for (int i = 0; i < events.size(); ++i) {
            const QString& e = events[i];
            if (e.startsWith("plug ") || e.startsWith("unplug ")) t.plugs << e;
            if (!e.startsWith("H>D set-feature ")) continue;
            // A refused report is followed by its refusal.
            if (i + 1 < events.size() && events[i + 1].endsWith(" refused")) continue;
            std::vector<uint8_t> bytes;
            for (const QString& h : e.mid(16).split(' ')) bytes.push_back(h.toUInt(nullptr, 16));
            if (bytes[0] == 6) t.handshake.push_back(bytes);
            if (bytes[0] == 5) t.commands.push_back(bytes);
        }
        return t;
    }
    const std::vector<uint8_t>& Flash() { return rig.keyboard().Boot().Flash(); }

    test::SimRig rig;
    // The keyboard is created and routed by rig, which is declared before it and so is already
    // built. status is declared after rig, so rig.clock() is valid when status takes it.
    std::unique_ptr<TClassDevice5294> keyboard = [this] {
        auto k = std::make_unique<TClassDevice5294>();
        rig.RouteTo(k.get());
        return k;
    }();
    std::unique_ptr<FirmwareBuffer> image = std::make_unique<FirmwareBuffer>();
    RecordingStatus status{rig.clock()};
};

// A full update must show texts 222 through 230 in order. The keyboard must then come back as
// instance 2 with version 6, reopened under a new connection serial and supported.
TEST_F(FirmwareFlashTest, FlashesAndTheKeyboardComesBackWithTheNewVersion) {
    const int serial = keyboard->connectionSerial;
    {
        FirmwareUpdateScope scope(*keyboard);
        FirmwareFlasher flasher(*keyboard, *image, &status);
        EXPECT_TRUE(flasher.FlashFirmware());
        EXPECT_FALSE(TheFirmwareUpdate().writing);
    }
    EXPECT_EQ(status.texts, (std::vector<int>{222, 224, 226, 228, 230}));
    EXPECT_EQ(rig.keyboard().Version(), 6);
    EXPECT_EQ(rig.keyboard().Instance(), 2);
    EXPECT_TRUE(keyboard->IsOpen());
    EXPECT_NE(keyboard->connectionSerial, serial);
    EXPECT_EQ(keyboard->firmwareVersion, 6);
    EXPECT_TRUE(keyboard->supported);

    const BootTrace t = Trace();
    // Nine handshake reports: the opening followed by eight key reports. Each is 8 bytes including
    // the report id.
    ASSERT_EQ(t.handshake.size(), 9u);
    EXPECT_TRUE(std::equal(t.handshake[0].begin() + 1, t.handshake[0].end(),
                           std::begin(kbd::kBootOpening)));
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(std::equal(t.handshake[k + 1].begin() + 1, t.handshake[k + 1].end(),
                               std::begin(kbd::kBootKeys[k])));
    for (const auto& h : t.handshake) EXPECT_EQ(h.size(), 8u);

    // 0x80, one erase of 211 blocks, 211 writes, 211 verifies, the restart.
    ASSERT_EQ(t.commands.size(), 1u + 1 + 211 + 211 + 1);
    EXPECT_EQ(t.commands[0][1], 0x80);
    const auto& erase = t.commands[1];
    EXPECT_EQ(erase[1], 0x81);
    EXPECT_EQ(GetLe16(&erase[3]), 0x8000);
    EXPECT_EQ(erase[5], 1);
    EXPECT_EQ(erase[6], 211);
    for (int i = 0; i < 422; ++i) {
        const auto& c = t.commands[static_cast<size_t>(2 + i)];
        EXPECT_EQ(c[1], i < 211 ? 0x82 : 0x83);
        EXPECT_EQ(GetLe16(&c[3]), 0x8000 + 128 * (i % 211));
        EXPECT_EQ(c[5], 128);
    }
    // Each command report is 135 bytes. The last byte is the sum of the first 134 bytes, truncated
    // to 8 bits.
    for (const auto& c : t.commands) {
        EXPECT_EQ(c.size(), 135u);
        uint8_t sum = 0;
        for (int i = 0; i < 134; ++i) sum = static_cast<uint8_t>(sum + c[static_cast<size_t>(i)]);
        EXPECT_EQ(c[134], sum);
    }
    EXPECT_EQ(t.commands.back()[1], 0x84);
    EXPECT_EQ(t.commands.back()[2], 0x32);
    EXPECT_EQ(t.plugs, (QStringList{"unplug 1", "plug 2"}));

    EXPECT_TRUE(std::equal(Flash().begin() + 0x8000, Flash().begin() + 0xE980,
                           image->bytes.begin() + 0x8000));
    // Write and verify each run 0..27008 and show each 1024 bytes passed.
    EXPECT_EQ(status.ranges, (std::vector<std::array<int, 3>>(2, {0, 27008, 0})));
    ASSERT_EQ(status.positions.size(), 52u);
    EXPECT_EQ(status.positions[0], 1024);
    EXPECT_EQ(status.positions[25], 26624);
    EXPECT_EQ(status.ends, 2);
}

// With corruptVerify = 5, the verify pass fails after five reports, and text 227 appears. The
// erase, the 211 writes and a full verify are then repeated, but the opening handshake is not sent
// again.
TEST_F(FirmwareFlashTest, VerifyMismatchRepeatsThePassWithoutAHandshake) {
    FirmwareUpdateScope scope(*keyboard);
    FirmwareFlasher flasher(*keyboard, *image, &status);
    rig.keyboard().Boot().Faults().corruptVerify = 5;
    EXPECT_TRUE(flasher.FlashFirmware());
    EXPECT_EQ(status.texts, (std::vector<int>{222, 224, 226, 227, 224, 226, 228, 230}));
    const BootTrace t = Trace();
    EXPECT_EQ(t.handshake.size(), 9u);
    EXPECT_EQ(t.Count(0x80), 1);
    EXPECT_EQ(t.Count(0x81), 2);
    EXPECT_EQ(t.Count(0x82), 422);
    EXPECT_EQ(t.Count(0x83), 5 + 211);
}

// BootCommand returns 0 on success and 3 for a verify mismatch. It returns -1 once 101 refusals
// have used up its attempts, while 100 refusals still succeed.
TEST_F(FirmwareFlashTest, BootCommandResults) {
    FirmwareUpdateScope scope(*keyboard);
    FirmwareFlasher flasher(*keyboard, *image, &status);
    ASSERT_EQ(flasher.EnterBootLoader(), 0);
    ASSERT_TRUE(flasher.Erase());
    ASSERT_TRUE(flasher.WriteImage());

    BootReport verify = MakeBootReport(0x83, 0x9000, image->bytes.data() + 0x9000, 128);
    EXPECT_EQ(flasher.BootCommand(verify), 0);
    rig.keyboard().Boot().Faults().corruptVerify = 1;
    EXPECT_EQ(flasher.BootCommand(verify), 3);

    // A report refused 100 times still gets through; 101 refusals use up the attempts.
    rig.keyboard().Boot().Faults().refuseReports = 100;
    EXPECT_EQ(flasher.BootCommand(verify), 0);
    rig.keyboard().Boot().Faults().refuseReports = 101;
    EXPECT_EQ(flasher.BootCommand(verify), -1);

    // The boot loader's own status comes back: it keeps its area below the header.
    BootReport low = MakeBootReport(0x82, 0x7F80, image->bytes.data(), 128);
    EXPECT_EQ(flasher.BootCommand(low), sim::BootLoader::kStatusBadRange);
}

// One refused opening report shows text 223, after which the update starts again from 222 and
// completes.
TEST_F(FirmwareFlashTest, RefusedOpeningReportCostsOneAttempt) {
    FirmwareUpdateScope scope(*keyboard);
    FirmwareFlasher flasher(*keyboard, *image, &status);
    rig.keyboard().Boot().Faults().refuseReports = 1;
    EXPECT_TRUE(flasher.FlashFirmware());
    EXPECT_EQ(status.texts, (std::vector<int>{222, 223, 222, 224, 226, 228, 230}));
}

TEST_F(FirmwareFlashTest, KeyboardThatNeverReturnsFailsAfter30Seconds) {
    FirmwareUpdateScope scope(*keyboard);
    FirmwareFlasher flasher(*keyboard, *image, &status);
    rig.keyboard().Boot().Faults().neverReturn = true;
    EXPECT_FALSE(flasher.FlashFirmware());
    EXPECT_EQ(status.texts, (std::vector<int>{222, 224, 226, 228, 229}));
    // The keyboard leaves 10 ms after the restart; then 30000 ms pass in vain.
    const double waited = status.textTimes.back() - status.textTimes[3];
    EXPECT_GE(waited, 30000);
    EXPECT_LT(waited, 30100);
    EXPECT_FALSE(keyboard->IsOpen());
}

// Even after the wait fails, plugging the keyboard in again brings it up with version 6 and
// supported.
TEST_F(FirmwareFlashTest, KeyboardPluggedInByHandAfterAFailedRestartRunsTheNewFirmware) {
    {
        FirmwareUpdateScope scope(*keyboard);
        FirmwareFlasher flasher(*keyboard, *image, &status);
        rig.keyboard().Boot().Faults().neverReturn = true;
        ASSERT_FALSE(flasher.FlashFirmware());
    }
    rig.keyboard().Plug();
    for (int i = 0; i < 10 && !keyboard->IsOpen(); ++i) rig.Pump();
    EXPECT_EQ(rig.keyboard().Version(), 6);
    ASSERT_TRUE(keyboard->IsOpen());
    EXPECT_EQ(keyboard->firmwareVersion, 6);
    EXPECT_TRUE(keyboard->supported);
}

TEST_F(FirmwareFlashTest, KeyboardGoneDuringWriteEndsTheUpdate) {
    FirmwareUpdateScope scope(*keyboard);
    FirmwareFlasher flasher(*keyboard, *image, &status);
    // Unplugging when the write reaches 4096 bytes ends the update with text 225, before any
    // verify.
    status.onPosition = [this](int value) {
        if (value == 4096) rig.keyboard().Unplug();
    };
    EXPECT_FALSE(flasher.FlashFirmware());
    EXPECT_EQ(status.texts, (std::vector<int>{222, 224, 225}));
}

TEST_F(FirmwareFlashTest, NothingIsSentOutsideAnUpdate) {
    // Without an update scope, FlashFirmware fails with text 223 and nothing appears in the trace.
    FirmwareFlasher flasher(*keyboard, *image, &status);
    EXPECT_FALSE(flasher.FlashFirmware());
    EXPECT_EQ(status.texts, std::vector<int>{223});
    EXPECT_TRUE(rig.TraceEvents().isEmpty());

    // While the flasher owns the link, the device's own transfers are refused.
    FirmwareUpdateScope scope(*keyboard);
    // Even with supported set, ReadFeature fails inside the scope and sends nothing.
    keyboard->supported = true;
    uint8_t layout[7];
    EXPECT_FALSE(keyboard->ReadFeature(16, layout, sizeof layout));
    EXPECT_TRUE(rig.TraceEvents().isEmpty());
}

}  // namespace
}  // namespace z310
