// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QFile>

#include "base/checksum.h"
#include "device/keyboard_protocol.h"
#include "device/transfer.h"
#include "keyboard_rig.h"

namespace z310 {
namespace {

using test::Chunks;

constexpr int kSettingsChecksum = 22;    // memory address of the settings block checksum
constexpr int kColourMapChecksum = 328;  // and of the colour map's

// Expected trace of a profile write: "01", "02", the blocks sent, then "07" and "01". With nothing
// to send, only this bracket appears.
QStringList Write(const QStringList& blocks) {
    return QStringList{"01", "02"} + blocks + QStringList{"07", "01"};
}

// A forced write sends every block: 24 settings bytes at 0, and 74 colour-map bytes at 256 in two
// chunks. It also sends four 256-byte key blocks from 384 in steps of 256, each in five chunks of
// 59, 59, 59, 59 and 20.
QStringList ForcedBlocks() {
    QStringList out = Chunks("05", 0, 24) + Chunks("05", 256, 74);
    for (int k = 0; k < 4; ++k) out += Chunks("04", 384 + 256 * k, 256);
    return out;
}

// Reading the image back: "01", two feature reads, then 1024 key-block bytes from 384 in 18
// chunks.
QStringList ImageRead() {
    return QStringList{"01", "get 20", "get 21"} + Chunks("03", 384, 1024);
}

class SequenceTest : public ::testing::Test {
protected:
    // The blocks the firmware holds equal those of profile p.
    bool KeyboardHolds(int p) {
        // True when the simulated settings, colour map and key blocks equal profile p's, byte for
        // byte.
        ProfileRecord& r = k.Profile(p);
        return k.Memory(0, 24) == test::Bytes(r.settingsBlock) &&
               k.Memory(256, 74) == test::Bytes(r.colourMap) &&
               k.Memory(384, 1024) ==
                   std::vector<uint8_t>(
                       reinterpret_cast<const uint8_t*>(r.keyBlockImages.data()),
                       reinterpret_cast<const uint8_t*>(r.keyBlockImages.data()) + 1024);
    }
    // Open and parse failures are recorded as test failures, and the record is returned anyway.
    ProfileRecord FileOf(int p) {
        QFile f(ProfileFilePath(p));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        ProfileRecord r;
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(ParseProfileFile(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                               static_cast<size_t>(bytes.size())),
                                     r));
        return r;
    }

    test::KeyboardRig k;
};

TEST_F(SequenceTest, ConnectionReadsTheLayoutAndAdoptsAValidImage) {
    k.Connect(false);
    // Connection issues the rig's connection sequence and ends synchronised, with a valid layout
    // of the firmware's row count and a sealed shadow.
    EXPECT_EQ(k.Commands(), test::ConnectionSequence());
    EXPECT_TRUE(k.keyboard->synchronised);
    EXPECT_TRUE(k.keyboard->ledLayoutValid);
    EXPECT_EQ(k.keyboard->ledLayout.Rows(), sim::KeyboardFirmware::kRows);
    EXPECT_TRUE(TheDeviceImage().Sealed());
    EXPECT_TRUE(KeyboardHolds(0));
    // The active profile's repeat values (delay 1, speed 31), kept as the user's setting.
    ASSERT_EQ(k.repeat.writes.size(), 2u);
    EXPECT_EQ(k.repeat.delay, 500);
    EXPECT_EQ(k.repeat.interval, 33);
    EXPECT_TRUE(k.repeat.writes[0].store && k.repeat.writes[1].store);
    EXPECT_EQ(k.keyboard->savedRepeatDelay, 1);
    EXPECT_EQ(k.keyboard->savedRepeatSpeed, 31);
}

TEST_F(SequenceTest, ConnectionAdoptsTheKeyboardsSettings) {
    // A setting changed on the keyboard before connecting is adopted into profile 0 and saved to
    // its file.
    k.firmware->SetSetting(settings_block::kBrightness, 2);
    k.Connect();
    EXPECT_EQ(k.Profile(0).settingsBlock[settings_block::kBrightness], 2);
    EXPECT_EQ(FileOf(0).settingsBlock[settings_block::kBrightness], 2);
}

TEST_F(SequenceTest, UnsupportedFirmwareIsNeverAsked) {
    // Version 5 firmware gets no command at all, yet the keyboard still counts as synchronised.
    k.rig.keyboard().SetVersion(5);
    k.Connect(false);
    EXPECT_TRUE(k.Commands().isEmpty());
    EXPECT_TRUE(k.keyboard->synchronised);
    EXPECT_TRUE(k.repeat.writes.empty());
}

TEST_F(SequenceTest, UnchangedWriteOnlyBrackets) {
    k.Connect();
    k.keyboard->WriteProfileToKeyboard(false, false);
    EXPECT_EQ(k.Commands(), Write({}));
    // The write raised the busy depth once, to 1, and returned it to 0.
    EXPECT_EQ(k.ui.busyDepth, 0);
    EXPECT_EQ(k.ui.maxBusyDepth, 1);
}

TEST_F(SequenceTest, ForcedWriteSendsEveryBlock) {
    k.Connect();
    k.keyboard->WriteProfileToKeyboard(false, true);
    EXPECT_EQ(k.Commands(), Write(ForcedBlocks()));
    EXPECT_TRUE(KeyboardHolds(0));
}

// The brightness change resends only the settings block, and the macro key change only the key
// block at 384 + 512 = 896. The colour map and other key blocks are skipped.
TEST_F(SequenceTest, OnlyChangedBlocksAreWrittenAndTheFilesSaved) {
    k.Connect();
    ProfileRecord& p = k.Profile(0);
    p.settingsBlock[settings_block::kBrightness] = 3;
    // PreviewUpdate shows the settings without storing them, so the write still finds them
    // changed.
    k.keyboard->PreviewUpdate(0);
    p.macroKeys[2].block = MakeKeyFunctionBlock(7, 0x10, 1, 0);
    k.rig.ClearTrace();
    k.keyboard->WriteProfileToKeyboard(false, false);
    EXPECT_EQ(k.Commands(), Write(Chunks("05", 0, 24) + Chunks("04", 384 + 512, 256)));
    EXPECT_TRUE(KeyboardHolds(0));
    EXPECT_TRUE(TheDeviceImage().Sealed());
    EXPECT_EQ(FileOf(0).settingsBlock[settings_block::kBrightness], 3);
    // The shadow now matches: nothing more to send.
    k.rig.ClearTrace();
    k.keyboard->WriteProfileToKeyboard(false, false);
    EXPECT_EQ(k.Commands(), Write({}));
}

TEST_F(SequenceTest, SettingsChangedOnTheKeyboardDuringAWriteAreWrittenAgain) {
    k.Connect();
    k.Profile(0).settingsBlock[settings_block::kBrightness] = 3;
    k.keyboard->PreviewUpdate(0);
    k.rig.ClearTrace();
    bool changed = false;
    // On the first settings write the firmware changes brightness to 1 on its side; 'changed'
    // keeps this to once so the rewrite goes through.
    k.firmware->SetCommandObserver([&](uint8_t c) {
        if (c != kbd::kCmdWriteSettings || changed) return;
        changed = true;
        k.firmware->ChangeSetting(settings_block::kBrightness, 1);
    });
    k.keyboard->WriteProfileToKeyboard(false, false);
    // The change reported during the write sends the settings block a second time. Afterwards
    // memory holds 3 and the flag is clear.
    EXPECT_EQ(k.Commands(), Write(Chunks("05", 0, 24) + Chunks("05", 0, 24)));
    EXPECT_EQ(k.Memory(settings_block::kBrightness, 1)[0], 3);
    EXPECT_FALSE(k.keyboard->settingsChangedDuringWrite);
}

TEST_F(SequenceTest, ADamagedColourMapIsNotAdoptedAndTheProfileIsWrittenBack) {
    // Changing the first colour-map byte breaks that block's checksum, so the map is not adopted
    // and profile 0 keeps 0 there. Only the colour map is written back, leaving memory equal to
    // the factory image.
    k.firmware->Poke(256, 5);  // the checksum no longer matches
    k.Connect(false);
    EXPECT_EQ(k.Commands(), test::ConnectionSequence() + Write(Chunks("05", 256, 74)));
    EXPECT_EQ(k.Profile(0).colourMap[0], 0);
    EXPECT_TRUE(KeyboardHolds(0));
    EXPECT_TRUE(sim::KeyboardFirmware::FactoryImage() == k.firmware->GetMemory());
}

// A block whose checksum alone is damaged in the keyboard equals the profile byte for byte
// but for the checksum; it is rewritten all the same.
TEST(DamagedImage, ABlockWhoseChecksumAloneIsDamagedIsRewritten) {
    // Each case flips one byte by XOR 0x5A in a fresh rig, and only the block holding it is
    // rewritten. The bytes are the settings checksum (22), 329 (one past kColourMapChecksum), and
    // 895, the last byte of the key block at 640.
    const struct {
        int address;
        QStringList blocks;
    } cases[] = {
        {kSettingsChecksum, Chunks("05", 0, 24)},
        {kColourMapChecksum + 1, Chunks("05", 256, 74)},
        {384 + 256 + 255, Chunks("04", 640, 256)},
    };
    for (const auto& c : cases) {
        test::KeyboardRig rig;
        rig.firmware->Poke(c.address,
                           rig.firmware->GetMemory()[static_cast<size_t>(c.address)] ^ 0x5A);
        rig.Connect(false);
        EXPECT_EQ(rig.Commands(), test::ConnectionSequence() + Write(c.blocks)) << c.address;
        EXPECT_TRUE(sim::KeyboardFirmware::FactoryImage() == rig.firmware->GetMemory())
            << c.address;
    }
}

// A write that fails part way leaves the blocks it did not get through to a later write.
TEST_F(SequenceTest, BlocksAFailedWriteLeftAreSentByTheNextWrite) {
    k.Connect();
    ProfileRecord& p = k.Profile(0);
    p.settingsBlock[settings_block::kBrightness] = 3;
    p.colourMap[0] = 5;
    k.keyboard->PreviewUpdate(0);
    k.rig.ClearTrace();
    k.firmware->SetCommandObserver([&](uint8_t c) {
        // Dropping the settings write's acknowledgement ends that write after its first block,
        // though the bracket still closes.
        if (c == kbd::kCmdWriteSettings) k.rig.keyboard().Faults().dropAcks = 1;
    });
    k.keyboard->WriteProfileToKeyboard(false, false);
    EXPECT_EQ(k.Commands(), Write(Chunks("05", 0, 24)));
    k.firmware->SetCommandObserver(nullptr);
    k.rig.ClearTrace();
    k.keyboard->WriteProfileToKeyboard(false, false);
    // The next write sends both the failed settings block and the colour map it never reached.
    EXPECT_EQ(k.Commands(), Write(Chunks("05", 0, 24) + Chunks("05", 256, 74)));
    EXPECT_TRUE(KeyboardHolds(0));
}

TEST_F(SequenceTest, AFailedAdoptionRestoresTheActiveProfileNotTheEditedOne) {
    // Poking the colour-map checksum to 0 makes adoption fail. The keyboard is then rewritten from
    // profile 0, the active one, not from the edited profile 2.
    k.Profile(2).settingsBlock[settings_block::kBrightness] = 1;
    k.keyboard->editProfile = 2;
    k.firmware->Poke(kColourMapChecksum, 0);
    k.Connect(false);
    EXPECT_TRUE(KeyboardHolds(0));
    EXPECT_EQ(k.keyboard->activeProfile, 0);
    EXPECT_EQ(k.keyboard->editProfile, 2);
}

TEST_F(SequenceTest, ApplyMakesTheEditedProfileActive) {
    k.Connect();
    k.keyboard->SelectProfile(3);
    k.rig.ClearTrace();
    k.Profile(3).settingsBlock[settings_block::kEffectSpeed] = 4;
    k.Profile(3).SetRepeatDelay(3);
    // ApplyProfile makes profile 3 active and home, records it in the saved settings and writes
    // it. It also applies delay value 3 as 1000 ms, saved as 3, and ends the preview.
    k.keyboard->ApplyProfile(true);
    EXPECT_EQ(k.keyboard->activeProfile, 3);
    EXPECT_EQ(k.keyboard->homeProfile, 3);
    EXPECT_EQ(ReadProfileSettings().activeProfile, 3);
    EXPECT_TRUE(KeyboardHolds(3));
    EXPECT_EQ(k.repeat.delay, 1000);
    EXPECT_EQ(k.keyboard->savedRepeatDelay, 3);
    EXPECT_FALSE(k.keyboard->previewActive);
}

TEST_F(SequenceTest, PreviewShowsWithoutStoring) {
    k.Connect();
    ProfileRecord& p = k.Profile(0);
    p.settingsBlock[settings_block::kBrightness] = 1;
    k.keyboard->PreviewUpdate(0);
    // A settings preview goes out as "21", the settings block, then "22". The firmware shows
    // brightness 1 while its memory keeps 5.
    EXPECT_EQ(k.Commands(), (QStringList{"21", "05 0 24", "22"}));
    EXPECT_TRUE(k.keyboard->previewActive);
    EXPECT_EQ(k.firmware->ShownSettings()[settings_block::kBrightness], 1);
    EXPECT_EQ(k.Memory(settings_block::kBrightness, 1)[0], 5);

    p.colourMap[7] = 3;
    k.rig.ClearTrace();
    k.keyboard->PreviewUpdate(1);
    // A colour-map preview uses feature 32 and two status polls instead of a block write, so
    // memory at 256 + 7 keeps 0.
    EXPECT_EQ(k.Commands(), (QStringList{"21", "set 32", "get 22", "get 22", "22"}));
    EXPECT_EQ(k.firmware->ShownColourMap()[7], 3);
    EXPECT_EQ(k.Memory(256 + 7, 1)[0], 0);
}

TEST_F(SequenceTest, APreviewWhileACommandIsInFlightGoesOut100msLater) {
    k.Connect();
    ProfileRecord& p = k.Profile(0);
    p.settingsBlock[settings_block::kBrightness] = 2;
    p.colourMap[1] = 4;
    double askedAt = -1;
    // While ReadBlock waits, the hook asks once for both previews; they are held as previewPending
    // 3 instead of being sent.
    const PumpHookId hook = AddPumpHook([&] {
        if (askedAt >= 0 || !k.keyboard->busy) return;
        askedAt = TheClock().NowMs();
        k.keyboard->PreviewUpdate(0);
        k.keyboard->PreviewUpdate(1);
    });
    EXPECT_TRUE(k.keyboard->ReadBlock(384, 59));
    RemovePumpHook(hook);
    ASSERT_GE(askedAt, 0);
    EXPECT_EQ(k.keyboard->previewPending, 3);
    EXPECT_EQ(k.Commands(), QStringList{"03 384 59"});
    while (TheClock().NowMs() < askedAt + kPreviewIntervalMs - 1) k.rig.Pump();
    // Nothing more goes out until kPreviewIntervalMs after the request.
    EXPECT_EQ(k.Commands(), QStringList{"03 384 59"});
    ASSERT_TRUE(k.PumpUntilCommand(kbd::kCmdPreviewEnd, 20));
    // One bracket then carries both previews, settings block first, and the pending value returns
    // to 0.
    EXPECT_EQ(k.Commands(),
              (QStringList{"03 384 59", "21", "05 0 24", "set 32", "get 22", "get 22", "22"}));
    EXPECT_EQ(k.keyboard->previewPending, 0);
    EXPECT_EQ(k.firmware->ShownSettings()[settings_block::kBrightness], 2);
    EXPECT_EQ(k.firmware->ShownColourMap()[1], 4);
}

TEST_F(SequenceTest, DiscardReloadsTheFilesWithoutAPreview) {
    k.Connect();
    k.Profile(0).settingsBlock[settings_block::kBrightness] = 1;
    k.Profile(0).SetRepeatSpeed(0);
    k.keyboard->PreviewUpdate(0);
    k.repeat.writes.clear();
    // 400 ms differs from the 33 ms of speed value 31, so discarding has to write the interval
    // back.
    k.repeat.interval = 400;  // as the speed slider left it
    k.rig.ClearTrace();
    k.keyboard->DiscardEdits(false);
    // Discard ends the preview with "23" and reads the image back. This restores brightness 5 and
    // writes 33 ms once without storing.
    EXPECT_EQ(k.Commands(), QStringList{"23"} + ImageRead());
    EXPECT_EQ(k.Profile(0).settingsBlock[settings_block::kBrightness], 5);
    EXPECT_FALSE(k.firmware->Previewing());
    ASSERT_EQ(k.repeat.writes.size(), 1u);
    EXPECT_EQ(k.repeat.writes[0].intervalMs, 33);
    EXPECT_FALSE(k.repeat.writes[0].store);
    EXPECT_EQ(k.keyboard->previewPending, 0);
}

TEST_F(SequenceTest, DiscardOnExitOnlyEndsThePreview) {
    k.Connect();
    k.keyboard->PreviewUpdate(0);
    k.rig.ClearTrace();
    k.keyboard->DiscardEdits(true);
    // On exit only "23" is sent, and nothing at all once no preview is active.
    EXPECT_EQ(k.Commands(), QStringList{"23"});
    k.rig.ClearTrace();
    k.keyboard->previewActive = false;
    k.keyboard->DiscardEdits(true);
    EXPECT_TRUE(k.Commands().isEmpty());
}

TEST_F(SequenceTest, ReloadRequestReadsTheImageBack200msLater) {
    k.Connect();
    k.firmware->SetSetting(settings_block::kBasicColour, 3);
    k.firmware->SendReloadRequest();
    k.rig.Pump(2);
    // A reload request only starts reloadTimer. The image read follows within kReloadIntervalMs +
    // 5 ms, and the keyboard's colour reaches profile 0, its file and the page.
    EXPECT_TRUE(k.keyboard->reloadTimer.IsActive());
    EXPECT_TRUE(k.Commands().isEmpty());
    ASSERT_TRUE(k.PumpUntilCommand(kbd::kCmdReadBlock, kReloadIntervalMs + 5));
    EXPECT_EQ(k.Commands(), ImageRead());
    EXPECT_EQ(k.Profile(0).settingsBlock[settings_block::kBasicColour], 3);
    EXPECT_EQ(FileOf(0).settingsBlock[settings_block::kBasicColour], 3);
    EXPECT_GE(k.ui.pageRefreshes, 1);
}

TEST_F(SequenceTest, ReloadBacksOffWhileACommandIsInFlight) {
    k.Connect();
    k.keyboard->busy = true;
    k.keyboard->ReloadFromKeyboard();
    // With a command in flight, ReloadFromKeyboard only arms the timer; once busy clears, the
    // state request goes out when it fires.
    EXPECT_TRUE(k.keyboard->reloadTimer.IsActive());
    EXPECT_TRUE(k.Commands().isEmpty());
    k.keyboard->busy = false;
    ASSERT_TRUE(k.PumpUntilCommand(kbd::kCmdStateRequest, kReloadIntervalMs + 5));
}

TEST_F(SequenceTest, RestoringDefaultsResetsTheKeyboard) {
    k.Connect();
    k.Profile(0).settingsBlock[settings_block::kBrightness] = 1;
    k.keyboard->PreviewUpdate(0);
    k.keyboard->WriteProfileToKeyboard(false, false);
    // The write stored brightness 1 in the keyboard, so the reset below has something to undo.
    ASSERT_EQ(k.Memory(settings_block::kBrightness, 1)[0], 1);
    k.rig.ClearTrace();
    k.keyboard->RestoreFactoryProfile();
    // "71" resets the keyboard to the factory image, and reading it back saves brightness 5 to the
    // file.
    EXPECT_EQ(k.Commands(), QStringList{"71"} + ImageRead());
    EXPECT_TRUE(sim::KeyboardFirmware::FactoryImage() == k.firmware->GetMemory());
    EXPECT_EQ(FileOf(0).settingsBlock[settings_block::kBrightness], 5);
    EXPECT_EQ(k.ui.busyDepth, 0);
}

TEST_F(SequenceTest, SelectingAProfilePreviewsItsSettings) {
    k.Connect();
    k.Profile(1).settingsBlock[settings_block::kEffectGroup] = 5;
    k.keyboard->paintFlags = 2;
    k.keyboard->SelectProfile(1);
    EXPECT_EQ(k.Commands(), (QStringList{"21", "05 0 24", "22"}));
    EXPECT_EQ(k.firmware->ShownSettings()[settings_block::kEffectGroup], 5);
    // With paint flags 2 set before selecting profile 1, the preview-end payload reads {0, 1}.
    EXPECT_EQ(k.firmware->PreviewEndPayload(), (std::array<uint8_t, 2>{0, 1}));
}

TEST_F(SequenceTest, ActivatingSelectsTheActiveProfileAndAsksForTheState) {
    k.Connect();
    k.keyboard->editProfile = 4;
    k.keyboard->ActivateProfile(true);
    EXPECT_EQ(k.keyboard->editProfile, 0);
    // Activation returns editProfile to active profile 0, previews its settings, asks for the
    // state with "01" and starts ledTimer.
    EXPECT_EQ(k.Commands(), (QStringList{"21", "05 0 24", "22", "01"}));
    EXPECT_TRUE(k.keyboard->ledTimer.IsActive());
    k.rig.keyboard().Unplug();
    k.keyboard->Poll();
    // Once Poll has seen the keyboard unplugged, activating leaves ledTimer stopped.
    k.keyboard->ActivateProfile(true);
    EXPECT_FALSE(k.keyboard->ledTimer.IsActive());
}

TEST(LedOpacity, FollowsTheBrightness) {
    // Brightness 0 to 3 gives 0, 60, 80 and 100; 4 and above stays at 120.
    const int expected[] = {0, 60, 80, 100, 120, 120, 120};
    for (int b = 0; b < 7; ++b) EXPECT_EQ(LedOpacity(b), expected[b]) << b;
}

class LedViewTest : public SequenceTest {
protected:
    // Each test hands the UI a fake picture that records key colours, indicators and redraws.
    void SetUp() override { k.ui.picture = &picture; }
    test::FakePicture picture;
};

TEST_F(LedViewTest, KeysShowTheColoursTheKeyboardReports) {
    k.firmware->SetSetting(settings_block::kCustomLighting, 1);
    k.firmware->SetLockIndicators(false, true, false);
    k.Connect();
    const auto positions = sim::KeyboardFirmware::KeyPositions();
    // Key positions count LEDs from 1, so each LED index is one less.
    const int escLed = positions[0] - 1, spaceLed = positions[94] - 1;
    ProfileRecord& p = k.Profile(0);
    p.settingsBlock[settings_block::kCustomLighting] = 1;
    p.settingsBlock[settings_block::kBrightness] = 1;
    std::fill(p.colourMap.begin(), p.colourMap.begin() + kColourMapEntries, 0);
    p.colourMap[static_cast<size_t>(ColourMapEntry(escLed))] = 1;    // red
    p.colourMap[static_cast<size_t>(ColourMapEntry(spaceLed))] = 6;  // blue
    k.keyboard->PreviewUpdate(0);
    k.keyboard->PreviewUpdate(1);
    // Each of the two previews reads feature 19 once.
    EXPECT_EQ(k.Commands().count("get 19"), 2);
    ASSERT_EQ(picture.keys.count(0), 1u);
    // 0x33 is 255 / 5, brightness 1 of 5; red lands in the low byte and blue in the third byte
    // from the right.
    EXPECT_EQ(picture.keys[0].colour, 0x000033u);  // red at brightness 1 of 5
    EXPECT_EQ(picture.keys[0].opacity, 60);
    EXPECT_EQ(picture.keys[94].colour, 0x330000u);
    EXPECT_EQ(picture.keys[37].colour, 0u);  // Tab: unlit
    // Key 105 has no LED here, so it gets no entry at all.
    EXPECT_EQ(picture.keys.count(105), 0u);  // no LED on this keyboard
    // Indicators 0 and 1 follow SetLockIndicators(false, true, false).
    EXPECT_EQ(picture.indicators[0].colour, 0u);
    EXPECT_EQ(picture.indicators[1].colour, kIndicatorLitColour);
    EXPECT_EQ(picture.indicators[1].opacity, kIndicatorOpacity);
    EXPECT_EQ(picture.indicators[4].colour, kIndicatorLitColour);  // backlight on
    EXPECT_GE(picture.redraws, 2);
}

TEST_F(LedViewTest, TheLedTimerRefreshesOnlyWhenTheWindowWantsIt) {
    k.Connect();
    k.keyboard->ledTimer.Start();
    // With the view unwanted, 120 pumps send no "get 19", yet the timer keeps running.
    for (int i = 0; i < 120; ++i) k.rig.Pump();
    EXPECT_EQ(k.Commands().count("get 19"), 0);
    EXPECT_TRUE(k.keyboard->ledTimer.IsActive());
    k.ui.ledViewWanted = true;
    for (int i = 0; i < 120; ++i) k.rig.Pump();
    EXPECT_GE(k.Commands().count("get 19"), 2);
    EXPECT_TRUE(k.keyboard->ledTimer.IsActive());
}

// The timer sleeps while the window cannot want the view, and wakes when the window says so.
TEST_F(LedViewTest, TheLedTimerRunsOnlyWhileTheViewCanBeWanted) {
    k.Connect();
    k.ui.ledViewWanted = true;
    k.ui.ledViewPossible = false;
    // With the view wanted but not possible, activation enables LED updates but leaves the timer
    // stopped until LedConditionsChanged finds the view possible.
    k.keyboard->ActivateProfile(true);
    EXPECT_TRUE(k.keyboard->ledEnabled);
    EXPECT_FALSE(k.keyboard->ledTimer.IsActive());
    k.ui.ledViewPossible = true;
    k.keyboard->LedConditionsChanged();
    EXPECT_TRUE(k.keyboard->ledTimer.IsActive());
    for (int i = 0; i < 120; ++i) k.rig.Pump();
    EXPECT_GE(k.Commands().count("get 19"), 2);
    // Hidden without a word to the device: the next expiry puts the timer to sleep.
    k.ui.ledViewPossible = false;
    for (int i = 0; i < 60; ++i) k.rig.Pump();
    EXPECT_FALSE(k.keyboard->ledTimer.IsActive());
    EXPECT_TRUE(k.keyboard->ledEnabled);
    // Closing disables it: a window that comes back later does not start it again.
    k.keyboard->DiscardEdits(true);
    k.ui.ledViewPossible = true;
    k.keyboard->LedConditionsChanged();
    EXPECT_FALSE(k.keyboard->ledTimer.IsActive());
}

TEST_F(LedViewTest, ShowingAPageSetsUpThePicture) {
    const struct {
        int page;
        int repeatField, backlight;
        bool selectable;
        int redraws;
    } cases[] = {{0, 1, 0, false, 1}, {1, 0, 1, true, 1}, {2, 0, 0, false, 1}, {3, 0, 0, true, 0}};
    for (const auto& c : cases) {
        k.ui.repeatFieldPlaced = k.ui.backlightRefreshes = 0;
        picture = test::FakePicture();
        k.keyboard->paintFlags = 4;
        k.keyboard->ledTimer.Stop();
        EXPECT_EQ(k.keyboard->MapPageIndex(c.page), c.page);
        EXPECT_EQ(picture.unselects, 1);
        EXPECT_TRUE(k.keyboard->ledTimer.IsActive());
        k.keyboard->OnPageShown(c.page);
        EXPECT_EQ(k.ui.repeatFieldPlaced, c.repeatField) << c.page;
        EXPECT_EQ(k.ui.backlightRefreshes, c.backlight) << c.page;
        EXPECT_EQ(picture.selectable, c.selectable) << c.page;
        EXPECT_EQ(k.keyboard->paintFlags, c.selectable ? 4 : 0) << c.page;
        EXPECT_EQ(picture.redraws, c.redraws) << c.page;
    }
}

}  // namespace
}  // namespace z310
