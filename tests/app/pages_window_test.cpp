// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The keyboard pages of the real program under the test command's X server: real pointer
// clicks at the pages' element coordinates, checked by the virtual keyboard's trace, its
// memory and the profile files.
#include <QFileInfo>
#include <cstring>

#include "base/checksum.h"
#include "base/utf16le.h"
#include "lang/language.h"
#include "macro/macro_format.h"
#include "macro/macro_store.h"
#include "model/backlight.h"
#include "model/key_caption.h"
#include "model/key_catalogue.h"
#include "model/key_names.h"
#include "model/profile_record.h"
#include "sim/keyboard_firmware.h"
#include "window_fixture.h"

namespace z310 {
namespace {

using test::SkinLayout;

// Byte offsets in the keyboard's memory image, used both for report addresses and for reading the
// state file.
constexpr int kSettingsAddress = 0;
constexpr int kColourMapAddress = 256;
constexpr int kKeyBlocksAddress = 384;

class PagesWindowTest : public test::WindowTest {
protected:
    // Empty on purpose: tests write their profile and state files first and then call Start
    // themselves.
    void SetUp() override {}  // each test starts the program when its files are in place
    // Page elements are laid out relative to the top-left of the main skin's "Page Pos" element.
    QPoint PageAt() const { return main_.Rect("Page Pos").topLeft(); }
    void ClickPage(const SkinLayout& page, const char* element) {
        Click(MainWindow(), PageAt() + page.Centre(element));
    }
    void ClickKey(const char* key) {
        // Three layouts nest here: the page's position in the main window, the keyboard picture's
        // position on the backlight page, and the key's centre within the picture.
        Click(MainWindow(),
              PageAt() + backlight_.Rect("Keyboard Pos").topLeft() + keyboard_.Centre(key));
    }
    // The output reports after the first n trace lines, as their bytes (report id first).
    QList<QList<int>> ReportsSince(int lines) const {
        // A trace line counts when it has at least five space-separated fields, with "H>D" and
        // "out" as fields 1 and 2; the fields from 3 on are hex bytes. For example, one leading
        // field followed by "H>D out 0a ff" yields {10, 255}.
        QList<QList<int>> reports;
        const QList<QByteArray> all = test::ReadAll(Trace()).split('\n');
        // Starting at lines skips everything traced before the caller's snapshot.
        for (int i = lines; i < all.size(); ++i) {
            const QList<QByteArray> f = all[i].split(' ');
            if (f.size() < 5 || f[1] != "H>D" || f[2] != "out") continue;
            QList<int> bytes;
            for (int j = 3; j < f.size(); ++j) bytes << f[j].toInt(nullptr, 16);
            reports << bytes;
        }
        return reports;
    }
    // The keyboard's memory once its state file holds what the predicate wants.
    QByteArray MemoryWhen(const std::function<bool(const QByteArray&)>& wanted) const {
        // Polls the state file for up to 5000 ms. The predicate is applied only to a file of
        // exactly the firmware memory's size. After a timeout the last read is still returned, so
        // the callers' own checks report the failure.
        QByteArray memory;
        test::WaitFor(
            [&] {
                memory = test::ReadAll(State());
                return memory.size() == qsizetype(sim::KeyboardFirmware::Memory().size()) &&
                       wanted(memory);
            },
            5000);
        return memory;
    }
    ProfileRecord ProfileFile(int number) const {
        ProfileRecord record{};
        const QByteArray file =
            test::ReadAll(Config() + QStringLiteral("Default%1.Z310").arg(number));
        ParseProfileFile(std::span(reinterpret_cast<const uint8_t*>(file.constData()),
                                   static_cast<size_t>(file.size())),
                         record);
        return record;
    }
    // The sum of a block's bytes, seeded with kSeedDeviceBlock, is stored as a little-endian
    // 16-bit value right after the block. For the settings block, it sits at offsets kBytes and
    // kBytes + 1.
    static bool Sealed(const QByteArray& memory, int address, int length) {
        const auto* p = reinterpret_cast<const uint8_t*>(memory.constData()) + address;
        return ByteSum(std::span(p, static_cast<size_t>(length)), kSeedDeviceBlock) ==
               GetLe16(p + length);
    }
    static int MapEntryOf(const char* key) {
        // The table holds positions counted from 1, so 1 is subtracted before the colour map
        // lookup.
        const int position = sim::KeyboardFirmware::KeyPositions()[size_t(KeyNameIndex(key))] - 1;
        return ColourMapEntry(position);
    }

    // Keyboard only: the pointer stays in a corner, away from every window and menu.
    static void Keys(std::initializer_list<const char*> keys) {
        // The pointer is parked at 0,0 first. The 200 ms pause after each key gives the program
        // time to act on it.
        test::Output("xdotool", {"mousemove", "0", "0"});
        for (const char* k : keys) {
            test::Output("xdotool", {"key", k});
            QThread::msleep(200);
        }
    }
    static void Tabs(int count) {
        for (int i = 0; i < count; ++i) Keys({"Tab"});
    }
    // From the main window: the assignment page, the focus on key 2's button, its menu open.
    static void OpenKey2Menu() {
        // Ctrl+3 opens the assignment page, the one the clicking tests reach through "Page3".
        Keys({"ctrl+3"});
        // Title bar (5), profile (2), page tabs, lighting sync, key 1, key 6, game mode.
        Tabs(13);
        Keys({"space"});
        // 300 ms gives the menu time to open before keys are sent to it.
        QThread::msleep(300);
    }

    // Element rectangles are read from the same skin files the program loads, so clicks land where
    // the program draws.
    SkinLayout performance_{"Z310/skin_performance.ini"};
    SkinLayout backlight_{"Z310/skin_backlight.ini"};
    SkinLayout assignment_{"Z310/skin_assignment.ini"};
    SkinLayout keyboard_{"Z310/skin_keyboard.ini"};
};

TEST_F(PagesWindowTest, ABasicColourPreviewsAndApplyStoresIt) {
    Start({"Simulate"});
    Click(MainWindow(), main_.Centre("Page2"));
    // The line count is taken before the click, so only the click's own reports are examined.
    const int lines = TraceLines();
    ClickPage(backlight_, "Basic Color3");
    ASSERT_TRUE(WaitForQuietTrace());
    const QList<QList<int>> reports = ReportsSince(lines);
    // Exactly three output reports are sent. In the middle one, bytes 2 and 3 hold the address,
    // low byte first, and the settings data starts at byte 5.
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0][1], 0x21);
    EXPECT_EQ(reports[1][1], 0x05);
    EXPECT_EQ(reports[1][2] | reports[1][3] << 8, kSettingsAddress);
    EXPECT_EQ(reports[1][5 + settings_block::kBasicColour], 2);
    EXPECT_EQ(reports[2][1], 0x22);

    Click(MainWindow(), main_.Centre("Apply"));
    ASSERT_TRUE(WaitForQuietTrace());
    const QByteArray memory =
        MemoryWhen([](const QByteArray& m) { return m[settings_block::kBasicColour] == 2; });
    EXPECT_EQ(memory[settings_block::kBasicColour], 2);
    // The settings block in memory must carry a valid checksum after Apply.
    EXPECT_TRUE(Sealed(memory, kSettingsAddress, settings_block::kBytes));
    EXPECT_EQ(ProfileFile(1).settingsBlock[settings_block::kBasicColour], 2);
}

TEST_F(PagesWindowTest, PaintedKeysReachTheKeyboardsColourMap) {
    Start({"Simulate"});
    const ProfileRecord before = ProfileFile(1);
    Click(MainWindow(), main_.Centre("Page2"));
    ClickPage(backlight_, "LightEffect UserMode");
    // Keys of different rows: the virtual keyboard's keys of one row share LEDs.
    const char* const keys[] = {"KEY_ESC", "KEY_G", "KEY_SPACE"};
    // The expected map follows the program's toggle: a lit entry goes dark, and a dark one takes
    // paintColour + 1.
    auto map = before.colourMap;
    for (const char* key : keys) {
        ClickKey(key);
        uint8_t& entry = map[size_t(MapEntryOf(key))];
        entry = entry ? 0 : static_cast<uint8_t>(before.paintColour + 1);
    }
    // The painted keys must change the map; otherwise the test could pass with nothing sent.
    ASSERT_NE(map, before.colourMap);
    Click(MainWindow(), main_.Centre("Apply"));
    ASSERT_TRUE(WaitForQuietTrace());
    // Every colour map entry must match and custom lighting must be on before the memory counts as
    // painted.
    auto painted = [&](const QByteArray& m) {
        for (int i = 0; i < kColourMapEntries; ++i)
            if (uint8_t(m[kColourMapAddress + i]) != map[size_t(i)]) return false;
        return m[settings_block::kCustomLighting] == 1;
    };
    const QByteArray memory = MemoryWhen(painted);
    EXPECT_TRUE(painted(memory));
    EXPECT_TRUE(Sealed(memory, kSettingsAddress, settings_block::kBytes));
    EXPECT_TRUE(Sealed(memory, kColourMapAddress, kColourMapEntries));
    const ProfileRecord after = ProfileFile(1);
    EXPECT_EQ(after.settingsBlock[settings_block::kCustomLighting], 1);
    // Only the first kColourMapEntries of the profile's map are compared.
    EXPECT_TRUE(std::equal(map.begin(), map.begin() + kColourMapEntries, after.colourMap.begin()));
}

// Game mode is set on page 3 and rollover on page 1; a single Apply must carry both changes.
TEST_F(PagesWindowTest, GameModeAndRolloverReachTheKeyboard) {
    Start({"Simulate"});
    Click(MainWindow(), main_.Centre("Page3"));
    ClickPage(assignment_, "G Mode On");
    Click(MainWindow(), main_.Centre("Page1"));
    ClickPage(performance_, "Key Std Mode");
    Click(MainWindow(), main_.Centre("Apply"));
    ASSERT_TRUE(WaitForQuietTrace());
    const QByteArray memory = MemoryWhen([](const QByteArray& m) {
        return m[settings_block::kGameMode] == 1 && m[settings_block::kRollover] == 0;
    });
    EXPECT_EQ(memory[settings_block::kGameMode], 1);
    EXPECT_EQ(memory[settings_block::kRollover], 0);
    EXPECT_TRUE(Sealed(memory, kSettingsAddress, settings_block::kBytes));
}

// Keys that launch a program and type a text, pressed on the keyboard.
TEST_F(PagesWindowTest, KeyActionsTypeIntoTheFocusedWindowAndLaunch) {
    const QString marker = folder_.filePath("launched");
    const QString game = folder_.filePath("game.sh");
    // The launched script only creates the marker file, which shows that it ran.
    test::WriteAll(game, QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Profile 1 and the keyboard's memory agree: key 0 launches, key 1 types "ab".
    ProfileRecord record;
    BuildDefaultRecord(record, 0);
    KeyFunctionBlock launch = DefaultBlock(KeyFunctionItem::AssignLaunch);
    KeyFunctionBlock text = DefaultBlock(KeyFunctionItem::AssignString);
    // Sets bit 0 of the text block's first event.
    text.SetEvent(0, static_cast<uint16_t>(text.Event(0) | 1));
    record.macroKeys[0].block = launch;
    record.macroKeys[1].block = text;
    // Both strings are written as UTF-16LE into fixed kPathUnits buffers: the script path for key
    // 0 and "ab" for key 1.
    WriteUtf16Le(record.launchPaths[0].data(), kPathUnits, game.toStdU16String());
    WriteUtf16Le(record.sendTexts[1].data(), kPathUnits, u"ab");
    // The block images are refreshed before the record is sealed, so the seal covers the images
    // that are also copied into memory below.
    RefreshRecordBlockImages(record);
    SealRecord(record);
    QDir().mkpath(Config());
    test::WriteAll(Config() + "Default1.Z310",
                   QByteArray(reinterpret_cast<const char*>(&record), ProfileRecord::kSize));
    // A factory memory image with its first two key blocks replaced by the record's images, at 384
    // + k × KeyBlockImage::kSize.
    sim::KeyboardFirmware::Memory memory = sim::KeyboardFirmware::FactoryImage();
    for (int k = 0; k < 2; ++k)
        std::memcpy(memory.data() + kKeyBlocksAddress + k * KeyBlockImage::kSize,
                    &record.keyBlockImages[size_t(k)], KeyBlockImage::kSize);
    test::WriteAll(State(), QByteArray(reinterpret_cast<const char*>(memory.data()),
                                       static_cast<qsizetype>(memory.size())));

    const QString pipe = folder_.filePath("control");
    // The simulator is given a control pipe through the environment. The test waits until the pipe
    // exists before writing to it.
    extraEnvironment_.insert("Z310_SIM_CONTROL", pipe);
    Start({"Simulate"});
    ASSERT_TRUE(test::WaitFor([&] { return QFileInfo(pipe).exists(); }, 5000));

    const QString typed = folder_.filePath("typed.txt");
    QProcess target;
    target.start(QStringLiteral(Z310_TEST_DIR "/typing_target"), {typed});
    ASSERT_TRUE(target.waitForStarted(5000));
    // Waiting for the output file means typing_target is running before any key is pressed.
    ASSERT_TRUE(test::WaitFor([&] { return QFile::exists(typed); }, 5000));
    // Each press opens the pipe, writes one line, and closes it when control goes out of scope.
    auto press = [&](const char* line) {
        QFile control(pipe);
        ASSERT_TRUE(control.open(QIODevice::WriteOnly));
        control.write(line);
    };
    press("key 1\n");
    EXPECT_TRUE(test::WaitFor([&] { return test::ReadAll(typed) == "ab"; }, 5000))
        << test::ReadAll(typed).toStdString();
    press("key 0\n");
    EXPECT_TRUE(test::WaitFor([&] { return QFile::exists(marker); }, 5000));
    target.kill();
    target.waitForFinished(5000);
}

TEST_F(PagesWindowTest, FromTheKeyboardAnEffectIsChosenAndSaved) {
    Start({"Simulate"});
    ProfileRecord expected = ProfileFile(1);
    // The menu lists the effects in their table's order: two steps down is the second.
    ASSERT_TRUE(ChooseEffect(expected, kBacklightEffects[1].code));
    Keys({"ctrl+2"});
    // Two Downs from the menu's opening lead to the table's second entry, matching
    // kBacklightEffects[1].
    Tabs(11);  // title bar, profile, page tabs, lighting sync, effect mode, effect button
    Keys({"space", "Down", "Down", "Return"});
    ASSERT_TRUE(WaitForQuietTrace());
    const int lines = TraceLines();
    Keys({"ctrl+s"});
    ASSERT_TRUE(WaitForQuietTrace());
    // The save's first two commands in the trace must be "01" then "02".
    EXPECT_EQ(CommandsSince(lines).mid(0, 2), QStringList({"01", "02"}));
    const auto settings = expected.settingsBlock.begin();
    const ProfileRecord saved = ProfileFile(1);
    EXPECT_TRUE(
        std::equal(settings, settings + settings_block::kBytes, saved.settingsBlock.begin()));
    // Compares the expected settings bytes with the memory image starting at kSettingsAddress.
    const auto stored = [&](const QByteArray& m) {
        return std::equal(settings, settings + settings_block::kBytes,
                          reinterpret_cast<const uint8_t*>(m.constData()) + kSettingsAddress);
    };
    EXPECT_TRUE(stored(MemoryWhen(stored)));
}

TEST_F(PagesWindowTest, FromTheKeyboardKey2TakesAFunctionAndButtonOffAgain) {
    // The English table is set so that captions compare against "Button off".
    SetActiveTable(kLanguageEnglish);
    Start({"Simulate"});
    ASSERT_TRUE(WaitForQuietTrace());
    const QByteArray profile = test::ReadAll(Config() + "Default1.Z310");
    // Index 1 is key 2; its block image while it shows "Button off" is kept for comparison.
    const KeyBlockImage off = ProfileFile(1).keyBlockImages[1];
    ASSERT_EQ(KeyCaption(ProfileFile(1), 1), "Button off");
    // Key 2's block in the keyboard's memory.
    const auto key2 = [](const QByteArray& m) {
        KeyBlockImage block{};
        if (m.size() >= kKeyBlocksAddress + 2 * KeyBlockImage::kSize)
            std::memcpy(&block, m.constData() + kKeyBlocksAddress + KeyBlockImage::kSize,
                        KeyBlockImage::kSize);
        return block;
    };

    OpenKey2Menu();
    Keys({"Down", "Down", "Down", "Down", "Right", "Return"});  // Multimedia, its first item
    Keys({"ctrl+s"});
    ASSERT_TRUE(WaitForQuietTrace());
    EXPECT_NE(KeyCaption(ProfileFile(1), 1), "Button off");
    // Waits until key 2's block in memory differs from the off image.
    EXPECT_NE(key2(MemoryWhen([&](const QByteArray& m) { return key2(m) != off; })), off);

    // Saving kept the focus on key 2: its menu again, the last item.
    Keys({"space"});
    QThread::msleep(300);
    Keys({"Up", "Return"});
    const int lines = TraceLines();
    Keys({"ctrl+s"});
    ASSERT_TRUE(WaitForQuietTrace());
    // Going back to "Button off" must send command "04" and leave the profile file byte for byte
    // as it was at the start.
    EXPECT_TRUE(CommandsSince(lines).contains("04"));
    EXPECT_EQ(KeyCaption(ProfileFile(1), 1), "Button off");
    EXPECT_EQ(test::ReadAll(Config() + "Default1.Z310"), profile);
    EXPECT_EQ(key2(MemoryWhen([&](const QByteArray& m) { return key2(m) == off; })), off);
}

TEST_F(PagesWindowTest, FromTheKeyboardAMacroIsNamedRecordedWithTheStopKeyAndSaved) {
    Start({"Simulate"});
    const QString main = MainWindow();
    OpenKey2Menu();
    Keys({"Down", "Return"});  // the macro manager
    // The macro manager must open as a window other than the main one.
    ASSERT_FALSE(OtherWindow(main).isEmpty());
    Tabs(2);  // the key list, New
    Keys({"space"});
    test::Output("xdotool", {"type", "--delay", "80", "kbd"});
    // Return confirms the name "kbd". Only the keys between the two Pause presses are meant to be
    // recorded, and the last Return closes the manager.
    Keys({"Return", "Pause", "a", "b", "Pause", "Return"});
    // One window left means the manager has closed.
    ASSERT_TRUE(test::WaitFor([&] { return Windows().size() == 1; }, 5000));

    MacroStoreImage store;
    const QByteArray file = test::ReadAll(Config() + "macro.kuv");
    ASSERT_TRUE(ParseMacroStore(
        std::span(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size())), store));
    ASSERT_EQ(store.Count(), 1);
    const MacroRecord& macro = store.records[0];
    EXPECT_EQ(MacroName(macro), "kbd");
    // Two keys pressed and released; the stop key is not among them.
    std::vector<uint16_t> keys;
    // Delays are skipped; what remains must be press a, release a, press b, release b, where each
    // release is its press with kEventRelease added.
    for (int i = 0; i < macro.block.EventCount(); ++i)
        if (ActionOf(macro.block.Event(i)) != MacroAction::Delay)
            keys.push_back(macro.block.Event(i));
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[1], keys[0] | kEventRelease);
    EXPECT_EQ(keys[3], keys[2] | kEventRelease);
    EXPECT_NE(keys[0], keys[2]);
    EXPECT_EQ(ActionOf(keys[0]), MacroAction::Press);
    EXPECT_EQ(ActionOf(keys[2]), MacroAction::Press);
}

}  // namespace
}  // namespace z310
