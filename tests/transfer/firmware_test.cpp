// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "device/keyboard_layout.h"
#include "device/keyboard_protocol.h"
#include "keyboard_rig.h"

namespace z310 {
namespace {

using sim::KeyboardFirmware;

// True for addresses 24 to 255 and 330 to 383, the ranges the firmware has no memory for. For
// example, 100 is unused and 329 is not.
bool Unused(int a) {
    return (a >= 24 && a < 256) || (a >= 330 && a < 384);
}

// The factory image must hold a default record's settings block at 0, its colour map at 256 and
// 1024 bytes of key block images at 384. Every unused address must be zero.
TEST(KeyboardFirmware, FactoryImageIsTheDefaultProfile) {
    const KeyboardFirmware::Memory m = KeyboardFirmware::FactoryImage();
    ProfileRecord record;
    BuildDefaultRecord(record, 0);
    EXPECT_TRUE(std::equal(record.settingsBlock.begin(), record.settingsBlock.end(), m.begin()));
    EXPECT_TRUE(std::equal(record.colourMap.begin(), record.colourMap.end(), m.begin() + 256));
    EXPECT_EQ(std::memcmp(record.keyBlockImages.data(), m.data() + 384, 1024), 0);
    for (int a = 0; a < kbd::kMemorySize; ++a)
        if (Unused(a)) {
            ASSERT_EQ(m[static_cast<size_t>(a)], 0) << a;
        }
}

TEST(KeyboardFirmware, EveryKeyOfAFullSizeKeyboardHasAnLed) {
    LedLayout layout;
    layout.info = {0,
                   0,
                   KeyboardFirmware::kRows,
                   KeyboardFirmware::kColumns,
                   KeyboardFirmware::kSecondRows,
                   KeyboardFirmware::kSecondColumns,
                   0};
    layout.positions = KeyboardFirmware::KeyPositions();
    // The key grid must fit in the colour map entries before positions into it are checked.
    ASSERT_LE(KeyboardFirmware::kRows * KeyboardFirmware::kColumns, kColourMapEntries);
    std::map<int, int> keysPerLed;
    for (int key = 0; key < 256; ++key) {
        const int entry = layout.positions[static_cast<size_t>(key)];
        // An entry of 0 means the key has no LED. The others hold the LED index plus one; the LED
        // test subtracts 1 from the entry for key 0.
        if (entry == 0) continue;
        ASSERT_LT(key, LedLayout::kKeyNames);
        const int position = layout.KeyPosition(key);
        ASSERT_GE(position, 0) << "key " << key << " has an LED outside the layout";
        ++keysPerLed[position];
    }
    // Keys 0 to 104 all need an LED. The listed higher keys must have none, and at least one LED
    // must be shared by two or more keys.
    for (int key = 0; key <= 104; ++key) EXPECT_GE(layout.KeyPosition(key), 0) << key;
    for (int key : {105, 106, 110, 111, 117, 118, 119, 120, 121, 122})
        EXPECT_EQ(layout.positions[static_cast<size_t>(key)], 0) << key;
    EXPECT_GT(std::count_if(keysPerLed.begin(), keysPerLed.end(),
                            [](const auto& e) { return e.second > 1; }),
              0);
}

// Fixture with the firmware state file in a "state" subfolder of a fresh temporary folder.
class FirmwareTest : public ::testing::Test {
protected:
    QString State() const { return dir.path() + "/state/virtual-z310.bin"; }
    void WriteState(const QByteArray& bytes) {
        // The subfolder does not exist in a new temporary folder, so it is created before the file
        // is opened.
        QDir().mkpath(dir.path() + "/state");
        QFile f(State());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray ReadState() const {
        QFile f(State());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray Image(const KeyboardFirmware::Memory& m) {
        return QByteArray(reinterpret_cast<const char*>(m.data()), kbd::kMemorySize);
    }

    QTemporaryDir dir;
};

// Only a state file of exactly the image size is loaded. A missing file, one a byte short or one a
// byte over all give the factory image.
TEST_F(FirmwareTest, StateFileOfAnotherSizeMeansTheFactoryImage) {
    KeyboardFirmware::Memory changed = KeyboardFirmware::FactoryImage();
    changed[2] = 3;
    changed[100] = 0x77;  // unused: the keyboard has no memory there
    const struct {
        const char* what;
        QByteArray file;
        bool factory;
    } cases[] = {
        {"missing", QByteArray(), true},
        {"short", Image(changed).left(1407), true},
        {"long", Image(changed) + '\0', true},
        {"whole", Image(changed), false},
    };
    for (const auto& c : cases) {
        // Removes the previous case's file, so the missing case really has no file.
        QFile::remove(State());
        if (!c.file.isNull()) WriteState(c.file);
        test::FakeClockScope clock;
        KeyboardFirmware firmware(State());
        KeyboardFirmware::Memory expected = KeyboardFirmware::FactoryImage();
        if (!c.factory) {
            expected = changed;
            // An unused address reads back as zero even when the file held a byte there.
            expected[100] = 0;
        }
        EXPECT_TRUE(firmware.GetMemory() == expected) << c.what;
    }
}

// Writes are saved only once the save delay has passed, and a pending write is still saved when
// the keyboard object goes away. A new rig on the same file then loads it.
TEST_F(FirmwareTest, WritesReachTheStateFileAndLastIntoTheNextRun) {
    {
        test::KeyboardRig k(State());
        k.Connect();
        const uint8_t block[3] = {9, 8, 7};
        ASSERT_TRUE(k.keyboard->WriteBlock(400, 3, block, false));
        ASSERT_TRUE(k.keyboard->WriteBlock(100, 3, block, true));  // no memory there
        EXPECT_TRUE(ReadState().isEmpty());                        // saved once writes settle
        // Advancing one millisecond past the save delay is the least that triggers the save.
        k.rig.clock().Advance(KeyboardFirmware::kSaveDelayMs + 1);
        const QByteArray saved = ReadState();
        ASSERT_EQ(saved.size(), kbd::kMemorySize);
        EXPECT_EQ(saved.mid(400, 3), QByteArray("\x09\x08\x07"));
        // The write to address 100 is accepted, but the keyboard has no memory there, so the saved
        // bytes stay zero.
        EXPECT_EQ(saved.mid(100, 3), QByteArray(3, '\0'));
        ASSERT_TRUE(k.keyboard->WriteBlock(403, 1, block, false));
    }
    // The last write had not settled when the keyboard went away: it was kept all the same.
    EXPECT_EQ(ReadState().mid(400, 4), QByteArray("\x09\x08\x07\x09"));
    test::KeyboardRig k(State());
    EXPECT_EQ(k.Memory(400, 4), (std::vector<uint8_t>{9, 8, 7, 9}));
}

// Writing the same bytes again and a preview leave the memory as it was, so no state file appears
// even after the save delay.
TEST_F(FirmwareTest, UnchangedMemoryWritesNoStateFile) {
    test::KeyboardRig k(State());
    k.Connect();
    k.keyboard->WriteProfileToKeyboard(false, true);  // the same bytes again
    k.keyboard->PreviewUpdate(0);
    k.rig.clock().Advance(KeyboardFirmware::kSaveDelayMs + 1);
    EXPECT_FALSE(QFile::exists(State()));
}

// A preview changes only the shown settings: the stored effect speed keeps its factory value of 2
// while 0 is shown.
TEST_F(FirmwareTest, PreviewIsShownNotStoredUntilItEnds) {
    test::KeyboardRig k;
    k.Connect();
    TClassDevice5294& kb = *k.keyboard;
    auto settings = KeyboardFirmware::FactoryImage();
    settings[settings_block::kEffectSpeed] = 0;
    ASSERT_TRUE(kb.KeyboardCommand(kbd::kCmdPreviewBegin));
    ASSERT_TRUE(kb.WriteBlock(0, 24, settings.data(), true));
    ASSERT_TRUE(kb.KeyboardCommand(kbd::kCmdPreviewEnd));
    EXPECT_TRUE(k.firmware->Previewing());
    EXPECT_EQ(k.firmware->ShownSettings()[settings_block::kEffectSpeed], 0);
    EXPECT_EQ(k.Memory(settings_block::kEffectSpeed, 1)[0], 2);
    // The state the keyboard reports is what it shows.
    ASSERT_TRUE(kb.KeyboardCommand(kbd::kCmdStateRequest));
    EXPECT_EQ(k.Profile(0).settingsBlock[settings_block::kEffectSpeed], 0);
    // Stopping the preview brings back the stored value, 2.
    ASSERT_TRUE(kb.KeyboardCommand(kbd::kCmdPreviewStop));
    EXPECT_FALSE(k.firmware->Previewing());
    EXPECT_EQ(k.firmware->ShownSettings()[settings_block::kEffectSpeed], 2);

    // A write ends the preview: the keyboard shows what it stored.
    ASSERT_TRUE(kb.KeyboardCommand(kbd::kCmdPreviewBegin));
    ASSERT_TRUE(kb.KeyboardCommand(kbd::kCmdPreviewEnd));
    ASSERT_TRUE(kb.KeyboardCommand(kbd::kCmdBeginWrite));
    ASSERT_TRUE(kb.WriteBlock(0, 24, settings.data(), true));
    ASSERT_TRUE(kb.KeyboardCommand(kbd::kCmdEndWrite));
    // A write sequence ends the preview and stores the written 0.
    EXPECT_FALSE(k.firmware->Previewing());
    EXPECT_EQ(k.Memory(settings_block::kEffectSpeed, 1)[0], 0);
}

// A factory reset must undo both a poke into memory and a changed setting.
TEST_F(FirmwareTest, FactoryResetRestoresTheImage) {
    test::KeyboardRig k;
    k.Connect();
    k.firmware->Poke(500, 1);
    k.firmware->SetSetting(settings_block::kRollover, 0);
    ASSERT_TRUE(k.keyboard->KeyboardCommand(kbd::kCmdFactoryReset));
    EXPECT_TRUE(k.firmware->GetMemory() == KeyboardFirmware::FactoryImage());
}

// The LED colours the keyboard reports follow the basic colour, custom lighting, the preview
// colour map and the brightness, in that order of checks.
TEST_F(FirmwareTest, LedColoursFollowWhatTheKeyboardShows) {
    test::KeyboardRig k;
    k.Connect();
    TClassDevice5294& kb = *k.keyboard;
    ASSERT_TRUE(kb.ledLayoutValid);
    const int led = KeyboardFirmware::KeyPositions()[0] - 1;  // KEY_ESC, unlit by default
    auto colourOf = [&] {
        EXPECT_TRUE(kb.ReadFeature(kbd::kFeatLedColours.id, kb.ledLayout.colours.data(),
                                   kb.ledLayout.ColourBytes()));
        return kb.ledLayout.LedColour(led);
    };
    EXPECT_EQ(colourOf(), 0x6B99EEu);  // effect mode, basic colour 8 at full brightness
    k.firmware->SetSetting(settings_block::kBasicColour, 3);
    EXPECT_EQ(colourOf(), 0x00FF00u);
    k.firmware->SetSetting(settings_block::kCustomLighting, 1);
    EXPECT_EQ(colourOf(), 0u);  // not lit in the default map
    uint8_t map[72] = {};
    map[ColourMapEntry(led)] = 2;  // basic colour 1
    ASSERT_TRUE(kb.FeatureCommand(kbd::kFeatPreviewColours.id, map, 72, 10));
    EXPECT_EQ(colourOf(), 0x0055FFu);
    // With brightness 0, even the LED lit by the preview map reads as black.
    k.firmware->SetSetting(settings_block::kBrightness, 0);
    EXPECT_EQ(colourOf(), 0u);
}

}  // namespace
}  // namespace z310
