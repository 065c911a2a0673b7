// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The shortcut and fire dialogs of the real program under the test command's X server:
// opened from the key-function menu of a programmable key, clicked at their skin elements,
// typed into with real key events, and checked in the virtual keyboard's memory.
#include <cstring>

#include "../app/window_fixture.h"
#include "macro/macro_format.h"
#include "macro/macro_record.h"
#include "macro/macro_store.h"
#include "model/profile_record.h"
#include "sim/keyboard_firmware.h"

namespace z310 {
namespace {

using test::SkinLayout;

constexpr int kKeyBlocksAddress = 384;
constexpr uint16_t kKeyQ = 0x14;

class SetupWindowX11Test : public test::WindowTest {
protected:
    QPoint PageAt() const { return main_.Rect("Page Pos").topLeft(); }
    // The key-function menu of programmable key 1, walked with the arrow keys.
    void ChooseKeyFunction(int downs) {
        Click(MainWindow(), main_.Centre("Page3"));
        Click(MainWindow(), PageAt() + assignment_.Centre("Macro Button1"));
        for (int i = 0; i < downs; ++i) test::Output("xdotool", {"key", "Down"});
        test::Output("xdotool", {"key", "Return"});
    }
    // The visible setup window by its title (a dialog carries no process id of its own),
    // empty for none.
    static QString SetupWindow() {
        return test::Output("xdotool",
                            {"search", "--onlyvisible", "--name", "^(Macro manager|Combo Key)$"})
            .split('\n', Qt::SkipEmptyParts)
            .value(0);
    }
    KeyFunctionBlock KeyBlockWhen(int key, const std::function<bool(const KeyFunctionBlock&)>& ok) {
        KeyFunctionBlock block;
        test::WaitFor(
            [&] {
                const QByteArray memory = test::ReadAll(State());
                if (memory.size() != qsizetype(sim::KeyboardFirmware::Memory().size()))
                    return false;
                std::memcpy(block.bytes.data(),
                            memory.constData() + kKeyBlocksAddress + key * KeyBlockImage::kSize,
                            KeyFunctionBlock::kSize);
                return ok(block);
            },
            5000);
        return block;
    }

    // Press and release as separate key events, so each gets its own time stamp.
    static void PressAndRelease(const char* key) {
        test::Output("xdotool", {"keydown", key});
        QThread::msleep(120);
        test::Output("xdotool", {"keyup", key});
        QThread::msleep(120);
    }

    SkinLayout assignment_{"Z310/skin_assignment.ini"};
    SkinLayout shortcut_{"skin_shortcut.ini"};
    SkinLayout manager_{"skin_macro_manager.ini"};
};

// "Macro manager" is the first entry a keyboard's key menu shows.
constexpr int kDownsToMacroManager = 1;
constexpr uint16_t kKeyA = 0x04, kKeyB = 0x05;

TEST_F(SetupWindowX11Test, AMacroRecordedInTheManagerReachesTheKeyAndTheStore) {
    ChooseKeyFunction(kDownsToMacroManager);
    QString dialog;
    ASSERT_TRUE(test::WaitFor([&] { return !(dialog = SetupWindow()).isEmpty(); }, 5000));
    Click(dialog, manager_.Centre("BUTTON_New"));
    // "Copy" is usable with a macro chosen and greyed while recording; the mouse stays off it.
    const QRect copy = manager_.Rect("BUTTON_Copy");
    const auto copyShown = [&] { return Grab(dialog).copy(copy); };
    const QImage idle = copyShown();
    ASSERT_FALSE(idle.isNull());
    Click(dialog, manager_.Centre("BUTTON_Start_Record"));
    ASSERT_TRUE(test::WaitFor([&] { return copyShown() != idle; }, 5000));
    PressAndRelease("a");
    PressAndRelease("b");
    // The stop click lands where the start click did, with no mouse move in between.
    Click(dialog, manager_.Centre("BUTTON_Start_Record"));
    ASSERT_TRUE(test::WaitFor([&] { return copyShown() == idle; }, 5000));
    PressAndRelease("c");
    Click(dialog, manager_.Centre("Ok"));
    ASSERT_TRUE(test::WaitFor([&] { return SetupWindow().isEmpty(); }, 5000));
    Click(MainWindow(), main_.Centre("Page3"));
    Click(MainWindow(), main_.Centre("Apply"));
    ASSERT_TRUE(WaitForQuietTrace());

    const KeyFunctionBlock got = KeyBlockWhen(
        0, [](const KeyFunctionBlock& b) { return b.BaseType() == 8 && b.EventCount() == 7; });
    EXPECT_EQ(got.TypeByte(), 8);
    EXPECT_EQ(got.FunctionId(), 0x07);
    EXPECT_EQ(got.RepeatCount(), 1);
    ASSERT_EQ(got.EventCount(), 7);
    const uint16_t keys[] = {KeyEventWord(kKeyA, false), KeyEventWord(kKeyA, true),
                             KeyEventWord(kKeyB, false), KeyEventWord(kKeyB, true)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got.Event(2 * i), keys[i]) << i;
    for (int i = 0; i < 3; ++i) {
        const uint16_t delay = got.Event(2 * i + 1);
        EXPECT_EQ(ActionOf(delay), MacroAction::Delay) << i;
        // Each gap was at least the 120 ms the test waited, and at most the 5000 ms limit.
        EXPECT_GE(DelayOfEvent(delay), 100) << i;
        EXPECT_LE(DelayOfEvent(delay), 5000) << i;
    }

    const QByteArray file = test::ReadAll(Config() + "macro.kuv");
    MacroStoreImage store;
    ASSERT_TRUE(ParseMacroStore(
        std::span(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size())), store));
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(MacroName(store.records[0]), "New-00001");
    EXPECT_TRUE(SameEvents(store.records[0].block, got));
}

TEST_F(SetupWindowX11Test, AHeldKeyIsRecordedAsOnePressAndOneRelease) {
    ChooseKeyFunction(kDownsToMacroManager);
    QString dialog;
    ASSERT_TRUE(test::WaitFor([&] { return !(dialog = SetupWindow()).isEmpty(); }, 5000));
    Click(dialog, manager_.Centre("BUTTON_New"));
    const QRect copy = manager_.Rect("BUTTON_Copy");
    const QImage idle = Grab(dialog).copy(copy);
    Click(dialog, manager_.Centre("BUTTON_Start_Record"));
    ASSERT_TRUE(test::WaitFor([&] { return Grab(dialog).copy(copy) != idle; }, 5000));
    // Held past the desktop's repeat delay, the key repeats many times.
    test::Output("xdotool", {"keydown", "a"});
    QThread::msleep(1200);
    test::Output("xdotool", {"keyup", "a"});
    QThread::msleep(120);
    Click(dialog, manager_.Centre("BUTTON_Start_Record"));
    ASSERT_TRUE(test::WaitFor([&] { return Grab(dialog).copy(copy) == idle; }, 5000));
    Click(dialog, manager_.Centre("Ok"));
    ASSERT_TRUE(test::WaitFor([&] { return SetupWindow().isEmpty(); }, 5000));
    Click(MainWindow(), main_.Centre("Apply"));
    ASSERT_TRUE(WaitForQuietTrace());

    const KeyFunctionBlock got =
        KeyBlockWhen(0, [](const KeyFunctionBlock& b) { return b.BaseType() == 8; });
    ASSERT_EQ(got.EventCount(), 3);
    EXPECT_EQ(got.Event(0), KeyEventWord(kKeyA, false));
    EXPECT_EQ(ActionOf(got.Event(1)), MacroAction::Delay);
    EXPECT_GE(DelayOfEvent(got.Event(1)), 1000);
    EXPECT_EQ(got.Event(2), KeyEventWord(kKeyA, true));
}

// "Combo Key" is the eighth entry a keyboard's key menu shows.
constexpr int kDownsToShortcut = 8;

TEST_F(SetupWindowX11Test, ACtrlShiftQShortcutReachesTheKeyboard) {
    ChooseKeyFunction(kDownsToShortcut);
    QString dialog;
    ASSERT_TRUE(test::WaitFor([&] { return !(dialog = SetupWindow()).isEmpty(); }, 5000));
    Click(dialog, shortcut_.Centre("Ctrl"));
    Click(dialog, shortcut_.Centre("Shift"));
    Click(dialog, shortcut_.Centre("Single Key"));
    test::Output("xdotool", {"key", "q"});
    QThread::msleep(300);
    Click(dialog, shortcut_.Centre("Ok"));
    ASSERT_TRUE(test::WaitFor([&] { return SetupWindow().isEmpty(); }, 5000));
    // The main window's first click after a modal window only re-arms its skin.
    Click(MainWindow(), main_.Centre("Page3"));
    Click(MainWindow(), main_.Centre("Apply"));
    ASSERT_TRUE(WaitForQuietTrace());
    const KeyFunctionBlock want =
        MakeKeyFunctionBlock(3, 0x13, 0, 5, {0x0100, 0x0200, 0, 0, kKeyQ});
    const KeyFunctionBlock got = KeyBlockWhen(
        0, [&](const KeyFunctionBlock& b) { return b.TypeByte() == 3 && SameEvents(b, want); });
    EXPECT_EQ(got.TypeByte(), 3);
    EXPECT_EQ(got.FunctionId(), 0x13);
    EXPECT_EQ(got.RepeatCount(), 0);
    ASSERT_EQ(got.EventCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got.Event(i), want.Event(i)) << i;
}

}  // namespace
}  // namespace z310
