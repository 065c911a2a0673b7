// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include "base/clock.h"
#include "device/keyboard_protocol.h"
#include "keyboard_rig.h"

namespace z310 {
namespace {

// Each test gets a KeyboardRig whose keyboard is connected before the body runs, so reports routed
// through Route reach an opened device.
class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { k.Connect(); }
    // An input report with id 8 as the keyboard would send it, routed to the object.
    bool Route(std::initializer_list<int> head, int fill = -1) {
        // Zero-initialised, so every byte not set from head or fill reaches the keyboard object as
        // 0.
        uint8_t data[kbd::kInputDataBytes] = {};
        int i = 0;
        // The head bytes fill the buffer from offset 0 in order; a head longer than
        // kbd::kInputDataBytes would run past the array.
        for (int b : head) data[i++] = static_cast<uint8_t>(b);
        // With fill >= 0 the payload from kInPayload onward counts up from fill, wrapping past 255
        // through the cast. With fill 1 it reads 1, 2, 3 and so on, which is why the read-reply
        // test checks byte i against i + 1.
        for (int j = kbd::kInPayload; fill >= 0 && j < kbd::kInputDataBytes; ++j)
            data[j] = static_cast<uint8_t>(fill + j - kbd::kInPayload);
        return k.keyboard->RouteInputReport(k.keyboard->hidDevice, kbd::kReportId,
                                            kbd::kInputDataBytes, data);
    }

    test::KeyboardRig k;
};

// Reads go out as commands of at most 59 bytes, each logged as "03 address count". For example, 74
// bytes at 256 become 59 at 256 and 15 at 256 + 59 = 315. A count of 0 sends nothing and still
// succeeds.
TEST_F(ProtocolTest, BlockReadsGoInChunksOf59AndLandInTheShadow) {
    struct Case {
        int address, count;
        QStringList commands;
    } cases[] = {
        {256, 74, {"03 256 59", "03 315 15"}},
        {0, 24, {"03 0 24"}},
        {0, 0, {}},
        {384, 1024, test::Chunks("03", 384, 1024)},
    };
    // 1024 bytes make 17 full chunks (1003 bytes) and a last one of 21 at 384 + 1003 = 1387, hence
    // 18 commands.
    ASSERT_EQ(cases[3].commands.size(), 18);
    EXPECT_EQ(cases[3].commands.last(), "03 1387 21");
    for (const Case& c : cases) {
        // The shadow is reset for each case, so every read starts from a default DeviceImage.
        TheDeviceImage() = DeviceImage();
        k.rig.ClearTrace();
        EXPECT_TRUE(k.keyboard->ReadBlock(c.address, c.count));
        EXPECT_EQ(k.Commands(), c.commands) << c.address;
    }
    // Only the last case is checked here: after reading 384 to 1407, the shadow's key block images
    // equal the simulated memory byte for byte.
    const auto& keys = TheDeviceImage().keyBlockImages;
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(keys.data()),
                                   reinterpret_cast<const uint8_t*>(keys.data()) + 1024),
              k.Memory(384, 1024));
}

TEST_F(ProtocolTest, BlockWritesGoInChunksAndStopAtTheFirstFailure) {
    std::vector<uint8_t> data(150);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    // The last argument picks the command: true logs as "05", false as "04". 150 bytes at 384 go
    // out as 59, 59 and 32 at 384, 443 and 502.
    EXPECT_TRUE(k.keyboard->WriteBlock(256, 74, data.data(), true));
    EXPECT_TRUE(k.keyboard->WriteBlock(384, 150, data.data(), false));
    // An empty write with a null buffer sends nothing and succeeds.
    EXPECT_TRUE(k.keyboard->WriteBlock(0, 0, nullptr, true));
    EXPECT_EQ(k.Commands(),
              (QStringList{"05 256 59", "05 315 15", "04 384 59", "04 443 59", "04 502 32"}));
    EXPECT_EQ(k.Memory(256, 74), std::vector<uint8_t>(data.begin(), data.begin() + 74));
    EXPECT_EQ(k.Memory(384, 150), data);

    // The second chunk goes unanswered: the third is never sent, the first stays written.
    int writes = 0;
    // The observer sees each command as the firmware receives it. On the second key-block write it
    // drops one acknowledgement, which makes WriteBlock fail.
    k.firmware->SetCommandObserver([&](uint8_t c) {
        if (c == kbd::kCmdWriteKeyBlock && ++writes == 2) k.rig.keyboard().Faults().dropAcks = 1;
    });
    std::vector<uint8_t> other(150, 0xAB);
    k.rig.ClearTrace();
    EXPECT_FALSE(k.keyboard->WriteBlock(384, 150, other.data(), false));
    EXPECT_EQ(k.Commands(), (QStringList{"04 384 59", "04 443 59"}));
    EXPECT_EQ(k.Memory(384, 59), std::vector<uint8_t>(59, 0xAB));
    // Addresses 502 to 533 keep bytes 119 to 150 of the earlier write, so the unsent chunk left
    // memory as it was.
    EXPECT_EQ(k.Memory(502, 32), std::vector<uint8_t>(data.begin() + 118, data.end()));
}

// A reply is copied only when it fits wholly inside one region, as the cases bound them: settings
// 0 to 23, colour map 256 to 329, key blocks 384 to 1407. So 20 + 10 passes byte 24, 300 + 59
// leaves the map, and 1349 + 59 ends exactly at 1408 and lands at offset 965.
TEST_F(ProtocolTest, ReadRepliesLandOnlyWhollyInsideOneRegion) {
    struct Case {
        int address, lengthByte;
        int region;  // 0 settings, 1 colour map, 2 key blocks, -1 dropped
        int offset, copied;
    } cases[] = {
        {20, 10, -1, 0, 0},                            // would pass byte 24
        {256, 59, 1, 0, 59},                           // colour map at offset 0
        {0, 24, 0, 0, 24},      {300, 59, -1, 0, 0},   // leaves the colour map
        {1349, 59, 2, 965, 59},                        // ends at 1408
        {1350, 59, -1, 0, 0},   {384, 200, 2, 0, 59},  // the length byte is taken as 59
        {24, 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        DeviceImage& shadow = TheDeviceImage();
        // Filling the whole shadow with 0xEE makes any byte a reply writes visible, and the copy
        // lets dropped cases compare all of it.
        std::memset(static_cast<void*>(&shadow), 0xEE, sizeof shadow);
        const DeviceImage before = shadow;
        // The reply header is event, address low byte, address high byte, length.
        EXPECT_TRUE(Route({kbd::kEvtReadReply, c.address & 0xFF, c.address >> 8, c.lengthByte}, 1));
        uint8_t* regions[] = {shadow.settingsBlock.data(), shadow.colourMap.data(),
                              reinterpret_cast<uint8_t*>(shadow.keyBlockImages.data())};
        if (c.region < 0) {
            // For a dropped reply, no byte anywhere in the shadow may change.
            EXPECT_EQ(std::memcmp(&shadow, &before, sizeof shadow), 0) << c.address;
            continue;
        }
        const uint8_t* at = regions[c.region] + c.offset;
        for (int i = 0; i < c.copied; ++i) {
            ASSERT_EQ(at[i], i + 1) << c.address << " byte " << i;
        }
        // The byte just past a key-block copy must still be 0xEE; for 384 with length 200 that is
        // offset 59, so only 59 bytes were copied. The 1349 case ends at offset 1024 and is
        // skipped.
        if (c.region == 2 && c.offset + c.copied < 1024) {
            EXPECT_EQ(at[c.copied], 0xEE) << c.address;
        }
    }
}

// A settings report replaces the edited profile's block only when that profile is active or the
// window is visible, and never while writeNesting is above 0. During a write it instead raises
// settingsChangedDuringWrite when the bytes differ: brightness 1 against the default 5 raises it,
// while 5 leaves it clear.
TEST_F(ProtocolTest, SettingsReportsFollowTheEditedProfile) {
    struct Case {
        const char* what;
        int edit, active;
        bool visible;
        int nesting;
        uint8_t brightness;
        bool replaced, flagged;
    } cases[] = {
        {"active profile edited", 0, 0, false, 0, 1, true, false},
        {"another profile, window hidden", 2, 0, false, 0, 1, false, false},
        {"another profile, window shown", 2, 0, true, 0, 1, true, false},
        {"during a write, other bytes", 0, 0, false, 1, 1, false, true},
        {"during a write, the same bytes", 0, 0, false, 1, 5, false, false},
    };
    for (const Case& c : cases) {
        TClassDevice5294& kb = *k.keyboard;
        // Every field the routing reads is reset per case, since the fixture's keyboard is shared
        // across cases.
        kb.editProfile = c.edit;
        kb.activeProfile = c.active;
        kb.writeNesting = c.nesting;
        kb.settingsChangedDuringWrite = false;
        k.ui.visible = c.visible;
        k.ui.pageRefreshes = 0;
        // Rebuilding the edited profile puts its brightness back to 5, the value an unreplaced
        // block must still show.
        BuildDefaultProfile(c.edit);
        auto settings = settings_block::kDefaults;
        settings[settings_block::kBrightness] = c.brightness;
        uint8_t data[kbd::kInputDataBytes] = {kbd::kEvtSettings};
        std::copy(settings.begin(), settings.end(), data + kbd::kInSettings);
        EXPECT_TRUE(kb.RouteInputReport(kb.hidDevice, 8, kbd::kInputDataBytes, data));
        // The settings event is acknowledged whether the block was taken or not.
        EXPECT_EQ(kb.lastAck, kbd::kEvtSettings);
        const uint8_t now = k.Profile(c.edit).settingsBlock[settings_block::kBrightness];
        EXPECT_EQ(now, c.replaced ? c.brightness : 5) << c.what;
        // A replaced block triggers exactly one page refresh; an ignored one triggers none.
        EXPECT_EQ(k.ui.pageRefreshes, c.replaced ? 1 : 0) << c.what;
        EXPECT_EQ(kb.settingsChangedDuringWrite, c.flagged) << c.what;
    }
}

TEST_F(ProtocolTest, KeyActionsGoToTheMainWindow) {
    k.firmware->SendKeyAction(0xC2);
    k.rig.Pump(2);
    EXPECT_EQ(k.ui.keyActions, std::vector<uint8_t>{0xC2});
}

// The preview-end output carries paintFlags in byte 4. Byte 5 is 1 when editProfile differs from
// activeProfile and 0 when they match, and bytes 0 to 3 are the same in both.
TEST_F(ProtocolTest, PreviewEndCarriesPaintFlagsAndWhetherAnotherProfileIsEdited) {
    TClassDevice5294& kb = *k.keyboard;
    kb.activeProfile = 0;
    kb.editProfile = 2;  // profile 3 edited while profile 1 is active
    kb.paintFlags = 0x0A;
    EXPECT_TRUE(kb.KeyboardCommand(kbd::kCmdPreviewEnd));
    kb.editProfile = 0;
    EXPECT_TRUE(kb.KeyboardCommand(kbd::kCmdPreviewEnd));
    const auto out = k.Outputs(kbd::kCmdPreviewEnd);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::vector<int>(out[0].begin(), out[0].begin() + 6),
              (std::vector<int>{0x22, 0, 0, 2, 0x0A, 1}));
    EXPECT_EQ(std::vector<int>(out[1].begin(), out[1].begin() + 6),
              (std::vector<int>{0x22, 0, 0, 2, 0x0A, 0}));
    EXPECT_EQ(kb.paintFlags, 0x0A);
    // Unlike preview end, each of these commands clears paintFlags, checked from 0x0E every time.
    for (uint8_t command : {kbd::kCmdEndWrite, kbd::kCmdPreviewStop, kbd::kCmdFactoryReset}) {
        kb.paintFlags = 0x0E;
        kb.KeyboardCommand(command);
        EXPECT_EQ(kb.paintFlags, 0) << int(command);
    }
}

// ReadLedLayout reads features 16, 17, 19 and 18 in that order, using 12 rows as 8 and 40 columns
// as 32. With 0 columns, no second matrix or a refused first read, it stops after "get 16" and
// resets the layout. Positions then hold 0xFF in all 256 entries, and info and colours hold 0.
TEST_F(ProtocolTest, LedLayoutIsClampedAndZeroedWhenIncomplete) {
    struct Case {
        const char* what;
        uint8_t rows, columns, secondRows, secondColumns;
        int refuse;  // refused feature requests
        bool valid;
        int usedRows, usedColumns;
        QStringList reads;
    } cases[] = {
        {"as built", 8, 9, 1, 5, 0, true, 8, 9, {"get 16", "get 17", "get 19", "get 18"}},
        {"12 rows", 12, 9, 1, 5, 0, true, 8, 9, {"get 16", "get 17", "get 19", "get 18"}},
        {"40 columns", 8, 40, 1, 5, 0, true, 8, 32, {"get 16", "get 17", "get 19", "get 18"}},
        {"0 columns", 8, 0, 1, 5, 0, false, 0, 0, {"get 16"}},
        {"no second matrix", 8, 9, 0, 5, 0, false, 0, 0, {"get 16"}},
        {"info refused", 8, 9, 1, 5, 1, false, 0, 0, {"get 16"}},
    };
    for (const Case& c : cases) {
        k.firmware->SetLayoutInfo(c.rows, c.columns, c.secondRows, c.secondColumns);
        k.rig.keyboard().Faults().refuseFeatures = c.refuse;
        k.rig.ClearTrace();
        EXPECT_EQ(k.keyboard->ReadLedLayout(), c.valid) << c.what;
        const LedLayout& layout = k.keyboard->ledLayout;
        EXPECT_EQ(k.keyboard->ledLayoutValid, c.valid);
        EXPECT_EQ(layout.Rows(), c.usedRows) << c.what;
        EXPECT_EQ(layout.Columns(), c.usedColumns) << c.what;
        EXPECT_EQ(k.Commands(), c.reads) << c.what;
        if (!c.valid) {
            EXPECT_EQ(layout.info, (std::array<uint8_t, 7>{})) << c.what;
            EXPECT_EQ(std::count(layout.positions.begin(), layout.positions.end(), 0xFF), 256);
            EXPECT_EQ(std::count(layout.colours.begin(), layout.colours.end(), 0),
                      layout.colours.size());
        }
    }
}

// Entries 0 and 255 give -1. Accepted entries e give e - 1 (1 to 0, 6 to 5, 25 to 24), while 7 and
// 33 give -1 for the row and column named beside them.
TEST_F(ProtocolTest, KeyPositionsOutsideTheLayoutAreInvalid) {
    LedLayout layout;
    layout.info = {0, 0, 6, 4, 1, 1, 0};
    const struct {
        uint8_t entry;
        int position;
    } cases[] = {{0, -1},  {1, 0}, {6, 5}, {7, -1} /* row 6 */, {25, 24}, {33, -1} /* column 4 */,
                 {255, -1}};
    for (const auto& c : cases) {
        layout.positions[0] = c.entry;
        EXPECT_EQ(layout.KeyPosition(0), c.position) << int(c.entry);
    }
}

// FeatureCommand sends "set 32", then polls "get 22" until the status is ready or the tries run
// out. 3 busy reads cost 4 polls, 5 busy reads with 5 tries fail after 5 polls, and 0 tries still
// polls once and fails.
TEST_F(ProtocolTest, FeatureCommandPollsTheStatus) {
    const uint8_t map[72] = {1, 2, 3};
    struct Case {
        int busyReads, tries;
        bool ok;
        int polls;
    } cases[] = {{0, 100, true, 1}, {3, 100, true, 4}, {5, 5, false, 5}, {2, 0, false, 1}};
    for (const Case& c : cases) {
        k.firmware->SetStatusBusyReads(c.busyReads);
        k.rig.ClearTrace();
        EXPECT_EQ(k.keyboard->FeatureCommand(32, map, 72, c.tries), c.ok) << c.busyReads;
        EXPECT_EQ(k.Commands().count("get 22"), c.polls) << c.busyReads;
        // The busy flag is cleared after every outcome, failure included.
        EXPECT_FALSE(k.keyboard->featureExchangeBusy);
    }
    EXPECT_EQ(k.firmware->ShownColourMap()[2], 3);

    k.rig.keyboard().Faults().refuseFeatures = 1;
    k.rig.ClearTrace();
    // A refused set returns false at once, with no status poll.
    EXPECT_FALSE(k.keyboard->FeatureCommand(32, map, 72, 100));
    EXPECT_EQ(k.Commands(), QStringList{"set 32"});
}

// The pump hook runs during the outer command's polls and tries one nested FeatureCommand. It
// returns false without sending, so nested becomes 0 and only one "set 32" appears.
TEST_F(ProtocolTest, AFeatureCommandStartedInsideAnotherGivesUp) {
    const uint8_t map[72] = {};
    k.firmware->SetStatusBusyReads(2);
    int nested = -1;
    const PumpHookId hook = AddPumpHook([&] {
        if (nested < 0 && k.keyboard->featureExchangeBusy)
            nested = k.keyboard->FeatureCommand(32, map, 72, 100) ? 1 : 0;
    });
    EXPECT_TRUE(k.keyboard->FeatureCommand(32, map, 72, 100));
    RemovePumpHook(hook);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(k.Commands().count("set 32"), 1);
}

}  // namespace
}  // namespace z310
