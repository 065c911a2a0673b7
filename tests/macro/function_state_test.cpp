// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro/function_state.h"

#include <gtest/gtest.h>

#include "lang/language.h"
#include "macro/key_function_text.h"
#include "platform/key_codes.h"

namespace z310 {
namespace {

// Tests FunctionState, the editable state of a key's function, in its trip through a MacroRecord.
// AssembleFunctionRecord writes a state into the record's block and head for a mode, and
// LoadFunctionState reads it back. KeyFunctionText labels a record, and FunctionStateText labels a
// loaded state. Here mode 0 writes modifier masks, a key and toggle bytes, mode 1 mouse fire, mode
// 2 keyboard fire, and modes 3 and 4 are labelled by the record's name. The fixture makes the
// English table active so that labels taken from LanguageText are fixed, and clears it afterwards.
constexpr uint16_t kKeyA = 0x04;
constexpr uint16_t kKeyF5 = 0x3E;
constexpr uint16_t kKeyQ = 0x14;
constexpr uint16_t kMute = 0x80E2;

class FunctionStateTest : public ::testing::Test {
protected:
    FunctionStateTest() { SetActiveTable(kLanguageEnglish); }
    ~FunctionStateTest() override { SetActiveTable(-1); }
    // The block's event count is 0 with one placeholder word, so loading it sees no events.
    static MacroRecord Blank(uint8_t type, uint8_t id) {
        MacroRecord r{};
        r.block = MakeKeyFunctionBlock(type, id, 0, 0, {0xC00A});
        return r;
    }
    // Only the counted words are read, so any words past EventCount do not show.
    static std::vector<uint16_t> Events(const MacroRecord& r) {
        std::vector<uint16_t> e;
        for (int i = 0; i < r.block.EventCount(); ++i) e.push_back(r.block.Event(i));
        return e;
    }
};

// Mouse fire writes press 0x20xx, delay, release 0x60xx, delay. Buttons 0, 1 and 2 become bits
// 0x01, 0x02 and 0x04. The speed is held to 1 through 255 as the delay byte, so 999 gives 0xC0FF.
// The times count is held to 255, so 300 gives 255. Keyboard fire writes the key word as the press
// and adds 0x4000 for the release.
TEST_F(FunctionStateTest, FireAssemblyWritesPressDelayReleaseDelay) {
    const struct {
        int mode, button;
        uint16_t key;
        int speed, times;
        std::vector<uint16_t> events;
        int repeat;
    } cases[] = {
        {1, 1, 0, 30, 0, {0x2002, 0xC01E, 0x6002, 0xC01E}, 0},
        {1, 0, 0, 1, 255, {0x2001, 0xC001, 0x6001, 0xC001}, 255},
        {1, 2, 0, 999, 300, {0x2004, 0xC0FF, 0x6004, 0xC0FF}, 255},
        {2, 0, KeyEventWord(kKeyA, false), 10, 3, {0x0004, 0xC00A, 0x4004, 0xC00A}, 3},
        // A consumer key keeps its extended bit in the press and the release.
        {2, 0, KeyEventWord(kMute, false), 5, 0, {0x10E2, 0xC005, 0x50E2, 0xC005}, 0},
    };
    for (const auto& c : cases) {
        // mode*1000+speed tells the cases apart: 1030, 1001, 1999, 2010, 2005.
        SCOPED_TRACE(c.mode * 1000 + c.speed);
        MacroRecord r = Blank(c.mode == 1 ? 2 : 4, c.mode == 1 ? 0x12 : 0x11);
        FunctionState s;
        s.button = c.button;
        s.keyWord = c.key;
        s.speed = c.speed;
        s.times = c.times;
        ASSERT_TRUE(AssembleFunctionRecord(c.mode, s, r));
        EXPECT_EQ(Events(r), c.events);
        EXPECT_EQ(r.block.RepeatCount(), c.repeat);
        EXPECT_EQ(r.block.TypeByte(), c.mode == 1 ? 2 : 4);
    }
}

// Refused: keyboard fire with no key, and a shortcut with neither a key nor a counted toggle. The
// record is compared whole to show nothing was partly written.
TEST_F(FunctionStateTest, RefusedAssembliesLeaveTheRecord) {
    FunctionState noKey;  // keyboard fire without a captured key
    FunctionState noneNoKey;
    noneNoKey.noModifier = true;
    noneNoKey.modifiers = {true, false, false, false};  // disabled toggles do not count
    const struct {
        int mode;
        FunctionState state;
    } cases[] = {{2, noKey}, {0, noneNoKey}, {0, FunctionState{}}};
    for (const auto& c : cases) {
        MacroRecord r = Blank(c.mode == 0 ? 3 : 4, 0x13);
        const MacroRecord before = r;
        EXPECT_FALSE(AssembleFunctionRecord(c.mode, c.state, r));
        EXPECT_EQ(r, before);
    }
}

// Toggle i writes its mask 0x0100<<i into word i, or 0 when off, and the key goes into word 4.
// kNoModifier ends at 0 in every case here, even with no toggle set. The head's four toggle bytes
// mirror the toggles.
TEST_F(FunctionStateTest, ShortcutAssemblyWritesMasksKeyAndToggleBytes) {
    const struct {
        std::array<bool, 4> mods;
        uint16_t key;
        std::vector<uint16_t> events;
    } cases[] = {
        {{true, false, false, false}, 0, {0x0100, 0, 0, 0, 0}},
        {{true, true, false, false}, kKeyQ, {0x0100, 0x0200, 0, 0, kKeyQ}},
        {{false, false, true, true}, kKeyF5, {0, 0, 0x0400, 0x0800, kKeyF5}},
        {{false, false, false, false}, kKeyA, {0, 0, 0, 0, kKeyA}},
    };
    for (const auto& c : cases) {
        MacroRecord r = Blank(3, 0x13);
        r.head[MacroRecord::kNoModifier] = 1;  // a set toggle clears it
        FunctionState s;
        s.modifiers = c.mods;
        s.keyWord = c.key;
        ASSERT_TRUE(AssembleFunctionRecord(0, s, r));
        EXPECT_EQ(Events(r), c.events);
        EXPECT_EQ(r.block.RepeatCount(), 0);
        const bool any = c.mods[0] || c.mods[1] || c.mods[2] || c.mods[3];
        EXPECT_EQ(r.head[MacroRecord::kNoModifier], 0) << any;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.head[size_t(MacroRecord::kModifierChecks + i)], c.mods[size_t(i)] ? 1 : 0);
    }
}

// Loading recovers button, speed and times from the mouse words and repeat count, and toggles and
// key from the shortcut. The key name is filled in from the key code.
TEST_F(FunctionStateTest, LoadingReadsWhatAssemblyWrote) {
    MacroRecord mouse = Blank(2, 0x12);
    FunctionState m;
    m.button = 2;
    m.speed = 40;
    m.times = 7;
    ASSERT_TRUE(AssembleFunctionRecord(1, m, mouse));
    const FunctionState mb = LoadFunctionState(1, mouse);
    EXPECT_EQ(mb.button, 2);
    EXPECT_EQ(mb.speed, 40);
    EXPECT_EQ(mb.times, 7);

    MacroRecord shortcut = Blank(3, 0x13);
    FunctionState s;
    s.modifiers = {false, true, false, false};
    s.keyWord = KeyEventWord(kKeyF5, false);
    ASSERT_TRUE(AssembleFunctionRecord(0, s, shortcut));
    const FunctionState sb = LoadFunctionState(0, shortcut);
    EXPECT_EQ(sb.modifiers, s.modifiers);
    EXPECT_EQ(sb.keyWord, s.keyWord);
    EXPECT_EQ(sb.keyName, KeyNameOfCode(kKeyF5).name);
}

// Even the repeat byte 9 reads as times 0 because the count is 0.
TEST_F(FunctionStateTest, LoadingAnEmptyOrUnnamedBlockGivesZeros) {
    // Count 0: the placeholder words are not read.
    MacroRecord mouse = Blank(2, 0x12);
    mouse.block.SetEvent(0, 0x2002);
    mouse.block.SetEvent(1, 0xC01E);
    mouse.block.bytes[KeyFunctionBlock::kRepeatCount] = 9;
    const FunctionState m = LoadFunctionState(1, mouse);
    EXPECT_EQ(m.button, 0);
    EXPECT_EQ(m.speed, 0);
    EXPECT_EQ(m.times, 0);
    // A keyboard fire word naming no key leaves the edit empty.
    MacroRecord key = MacroRecord{};
    key.block = MakeKeyFunctionBlock(4, 0x11, 5, 4, {0x0FFF, 0xC00A, 0x4FFF, 0xC00A});
    // The words and count are present, but 0x0FFF names no key, so speed and times read as 0 as
    // well.
    const FunctionState k = LoadFunctionState(2, key);
    EXPECT_EQ(k.keyWord, 0);
    EXPECT_TRUE(k.keyName.isEmpty());
    EXPECT_EQ(k.speed, 0);
    EXPECT_EQ(k.times, 0);
}

// Mode 0 joins toggle names with '+' before the key, and "None" drops them. Mode 1 gives
// LanguageText 103 for the right-button words and 102 for an empty block. Mode 2 gives the key's
// name, or empty text when there are no events. Modes 3 and 4 give the record's name.
TEST_F(FunctionStateTest, KeyFunctionTextLabelsEachMode) {
    const QString f5 = KeyNameOfCode(kKeyF5).name;
    ASSERT_FALSE(f5.isEmpty());
    MacroRecord shiftF5 = Blank(3, 0x13);
    shiftF5.block = MakeKeyFunctionBlock(3, 0x13, 0, 5, {0, 0x0200, 0, 0, kKeyF5});
    shiftF5.head[MacroRecord::kModifierChecks + 1] = 1;
    MacroRecord noneSet = shiftF5;  // "None" hides the stored toggles
    noneSet.head[MacroRecord::kNoModifier] = 1;
    MacroRecord right = Blank(2, 0x12);
    right.block = MakeKeyFunctionBlock(2, 0x12, 0, 4, {0x2002, 0xC01E, 0x6002, 0xC01E});
    MacroRecord fireA = Blank(4, 0x11);
    fireA.block = MakeKeyFunctionBlock(4, 0x11, 0, 4, {0x0004, 0xC01E, 0x4004, 0xC01E});
    MacroRecord named{};
    named.SetName(u"Fire1");
    const struct {
        int mode;
        MacroRecord record;
        QString text;
    } cases[] = {
        {0, shiftF5, "Shift+" + f5},
        {0, noneSet, f5},
        {1, right, LanguageText(103)},
        {1, Blank(2, 0x12), LanguageText(102)},
        {2, fireA, KeyNameOfCode(kKeyA).name},
        {2, Blank(4, 0x11), QString()},
        {3, named, "Fire1"},
        {4, named, "Fire1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(KeyFunctionText(c.mode, c.record), c.text);
        // FunctionStateText must agree with KeyFunctionText after a load; it is compared only for
        // modes 0 to 2.
        if (c.mode < 3) {
            EXPECT_EQ(FunctionStateText(c.mode, LoadFunctionState(c.mode, c.record)), c.text);
        }
    }
}

}  // namespace
}  // namespace z310
