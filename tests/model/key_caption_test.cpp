// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/key_caption.h"

#include <gtest/gtest.h>

#include "base/utf16le.h"
#include "lang/language.h"
#include "macro/key_function_text.h"
#include "model/key_catalogue.h"
#include "platform/key_codes.h"

namespace z310 {
namespace {

using I = KeyFunctionItem;

// Tests KeyCaption, the label shown for each macro key of a profile, with the English table active
// and a default record. Each test edits a key's block, its launch-path or send-text field, or its
// head bytes, then compares the caption. KeyActionOf, which decodes one action byte, is tested
// separately.
class KeyCaptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetActiveTable(kLanguageEnglish);
        BuildDefaultRecord(record_, 0);
    }
    // Writes the text as UTF-16LE into a fixed field of kPathUnits units.
    void SetText(std::array<uint8_t, kPathBytes>& field, const char16_t* text) {
        WriteUtf16Le(field.data(), kPathUnits, text);
    }
    MacroRecord& Key(int k) { return record_.macroKeys[static_cast<size_t>(k)]; }
    ProfileRecord record_;
};

TEST_F(KeyCaptionTest, CaptionOfEachKindOfFunction) {
    Key(0).block = DefaultBlock(I::KeyDisabled);
    EXPECT_EQ(KeyCaption(record_, 0), "Button off");

    Key(1).block = DefaultBlock(I::AssignLaunch);
    // While the launch field is empty, the caption is the function's name. Once a path is set, the
    // caption is the last part after either a '/' or a '\' separator.
    EXPECT_EQ(KeyCaption(record_, 1), "Launch Program");
    SetText(record_.launchPaths[1], u"/usr/games/tux racer");
    EXPECT_EQ(KeyCaption(record_, 1), "tux racer");
    SetText(record_.launchPaths[1], u"C:\\Games\\run.exe");
    EXPECT_EQ(KeyCaption(record_, 1), "run.exe");

    Key(2).block = DefaultBlock(I::AssignString);
    EXPECT_EQ(KeyCaption(record_, 2), "Assign a string");
    SetText(record_.sendTexts[2], u"gg wp");
    EXPECT_EQ(KeyCaption(record_, 2), "gg wp");

    Key(3).block = DefaultBlock(I::Copy);
    EXPECT_EQ(KeyCaption(record_, 3), "Copy");
    // A block with function id 0 and no events reads as a disabled button. Key 4 gives an empty
    // caption.
    Key(3).block = MakeKeyFunctionBlock(5, 0, 0, 0);  // id 0, nothing in play
    EXPECT_EQ(KeyCaption(record_, 3), "Button off");
    EXPECT_EQ(KeyCaption(record_, 4), QString());
}

TEST_F(KeyCaptionTest, FireShortcutAndMacroKeysShowTheirFunctionText) {
    Key(0).block = MakeKeyFunctionBlock(2, 0x12, 0, 4, {0x2002, 0xC01E, 0x6002, 0xC01E});
    EXPECT_EQ(KeyCaption(record_, 0), "RB Click");
    // With the event count at 0 the events are not in play, so the caption becomes "LB Click"
    // instead of "RB Click".
    Key(0).block = MakeKeyFunctionBlock(2, 0x12, 0, 0, {0x2002});  // nothing in play: left
    EXPECT_EQ(KeyCaption(record_, 0), "LB Click");

    const QString f5 = KeyNameOfCode(0x003E).name;
    ASSERT_FALSE(f5.isEmpty());
    Key(1).block = MakeKeyFunctionBlock(4, 0x11, 3, 4, {0x003E, 0xC005, 0x403E, 0xC005});
    EXPECT_EQ(KeyCaption(record_, 1), f5);

    // A checked modifier in the head prefixes the key name, but setting kNoModifier drops the
    // prefix again.
    Key(2).head[MacroRecord::kModifierChecks + 1] = 1;  // Shift
    Key(2).block = MakeKeyFunctionBlock(3, 0x13, 0, 5, {0, 0x0200, 0, 0, 0x003E});
    EXPECT_EQ(KeyCaption(record_, 2), "Shift+" + f5);
    Key(2).head[MacroRecord::kNoModifier] = 1;
    EXPECT_EQ(KeyCaption(record_, 2), f5);

    Key(3).SetName(u"Rotation");
    Key(3).block = kMacroDefaultBlock;
    EXPECT_EQ(KeyCaption(record_, 3), "Rotation");
}

TEST(KeyAction, DecodesTheByte) {
    const struct {
        uint8_t byte;
        bool valid, sendText;
        int key;
    } cases[] = {
        {0xC2, true, true, 2},  {0x81, true, false, 1},  {0xC3, true, true, 3},
        {0x41, false, true, 1}, {0xF1, false, true, 49}, {0xF0, false, true, 48},
    };
    for (const auto& c : cases) {
        const KeyAction a = KeyActionOf(c.byte);
        EXPECT_EQ(a.valid, c.valid) << int(c.byte);
        // Invalid bytes skip the field checks.
        if (!c.valid) continue;
        EXPECT_EQ(a.sendText, c.sendText) << int(c.byte);
        EXPECT_EQ(a.key, c.key) << int(c.byte);
    }
}

}  // namespace
}  // namespace z310
