// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/key_catalogue.h"

#include <gtest/gtest.h>

#include <vector>

namespace z310 {
namespace {

using I = KeyFunctionItem;

// Checks the key-function catalogue. It verifies that each item's DefaultBlock holds the expected
// leading bytes followed only by zeros, that ResolveKeyFunction normalises blocks as the keyboard
// sends them, and that MatchKeyFunction returns the first match in menu order. Head and RestZero
// split a block into the compared prefix and a tail that must be all zero, and FromKeyboard builds
// a block with function id 0, as the keyboard leaves it.
std::vector<uint8_t> Head(const KeyFunctionBlock& b, int n) {
    return std::vector<uint8_t>(b.bytes.begin(), b.bytes.begin() + n);
}

bool RestZero(const KeyFunctionBlock& b, int from) {
    // Checks every byte from from up to kSize, so a stray byte anywhere in the tail fails the
    // case.
    for (int i = from; i < KeyFunctionBlock::kSize; ++i)
        if (b.bytes[static_cast<size_t>(i)] != 0) return false;
    return true;
}

TEST(KeyCatalogue, DefaultBlocksByteForByte) {
    const struct {
        KeyFunctionItem item;
        std::vector<uint8_t> head;
    } cases[] = {
        {I::KeyDisabled, {0x07, 0x4D, 0x01, 0x00}},
        {I::MacroSelect, {0x08, 0x07, 0x01, 0x00, 0x0A, 0xC0}},
        {I::MacroManagement, {0x08, 0x07, 0x01, 0x00, 0x0A, 0xC0}},
        {I::HotKey, {0x03, 0x13, 0x00, 0x00, 0x0A, 0xC0}},
        {I::MouseBtnLDBClick,
         {0x00, 0x10, 0x02, 0x04, 0x01, 0x20, 0x14, 0xC0, 0x01, 0x60, 0x14, 0xC0}},
        {I::ScrollDown, {0x00, 0x3C, 0x01, 0x01, 0x00, 0x2F}},
        {I::Mute, {0x05, 0x1B, 0x00, 0x01, 0xE2, 0x10}},
        {I::Cancel, {0x06, 0x2D, 0x00, 0x02, 0x00, 0x01, 0x1D, 0x00}},
        {I::Min, {0x07, 0x33, 0x01, 0x09, 0x00, 0x04, 0x2C, 0x00, 0x0A, 0xC0, 0x2C,
                  0x40, 0x00, 0x44, 0x0A, 0xC0, 0x11, 0x00, 0x0A, 0xC0, 0x11, 0x40}},
        {I::AssignString, {0x09, 0x65, 0x01, 0x01, 0xC0, 0x30}},
        {I::ProfileDown, {0x09, 0x4B, 0x01, 0x01, 0xF3, 0x30}},
    };
    for (const auto& c : cases) {
        const KeyFunctionBlock& b = DefaultBlock(c.item);
        const int n = static_cast<int>(c.head.size());
        EXPECT_EQ(Head(b, n), c.head) << static_cast<int>(c.item);
        EXPECT_TRUE(RestZero(b, n)) << static_cast<int>(c.item);
    }
}

KeyFunctionBlock FromKeyboard(uint8_t type, uint8_t repeat,
                              std::initializer_list<uint16_t> events) {
    // The event count is set to the number of events given.
    return MakeKeyFunctionBlock(type, 0, repeat, static_cast<uint8_t>(events.size()), events);
}

TEST(ResolveKeyFunction, NormalisesBlocksTheKeyboardMade) {
    const struct {
        const char* what;
        KeyFunctionBlock block;
        bool changed;
        KeyFunctionBlock after;
    } cases[] = {
        {"copy", FromKeyboard(6, 0, {0x0100, 0x0006}), true,
         MakeKeyFunctionBlock(6, 0x24, 0, 2, {0x0100, 0x0006})},
        {"left button", FromKeyboard(0, 0, {0x2001}), true,
         MakeKeyFunctionBlock(0, 0x0D, 0, 1, {0x2001})},
        {"search, not the editor type", FromKeyboard(7, 0, {0x0100, 0x0009}), true,
         MakeKeyFunctionBlock(7, 0x31, 0, 2, {0x0100, 0x0009})},
        {"repeat count differs", FromKeyboard(0, 5, {0x2001}), true, DefaultBlock(I::KeyDisabled)},
        {"unknown events", FromKeyboard(5, 0, {0x1999}), true, DefaultBlock(I::KeyDisabled)},
        {"shortcut with events", FromKeyboard(3, 0, {0x0100, 0x0006}), true,
         DefaultBlock(I::KeyDisabled)},
        {"macro", FromKeyboard(8, 1, {0x0004, 0x4004}), false,
         FromKeyboard(8, 1, {0x0004, 0x4004})},
        {"macro repeating until pressed", FromKeyboard(0x88, 0, {0x0004}), false,
         FromKeyboard(0x88, 0, {0x0004})},
        {"has a function id", MakeKeyFunctionBlock(6, 0x99, 0, 1, {0x1999}), false,
         MakeKeyFunctionBlock(6, 0x99, 0, 1, {0x1999})},
        {"no events", MakeKeyFunctionBlock(6, 0, 0, 0, {0x0100}), false,
         MakeKeyFunctionBlock(6, 0, 0, 0, {0x0100})},
        {"count past the capacity", MakeKeyFunctionBlock(0, 0, 0, 200, {0x2001}), true,
         DefaultBlock(I::KeyDisabled)},
    };
    for (const auto& c : cases) {
        KeyFunctionBlock b = c.block;
        EXPECT_EQ(ResolveKeyFunction(b), c.changed) << c.what;
        EXPECT_EQ(b, c.after) << c.what;
    }
}

TEST(ResolveKeyFunction, FirstMatchInMenuOrder) {
    // Of the two items sharing this block, MacroSelect is returned as the first in menu order.
    EXPECT_EQ(MatchKeyFunction(FromKeyboard(8, 0, {1})), I::MacroSelect);
    // Words outside the count do not take part.
    KeyFunctionBlock b = FromKeyboard(0, 0, {0x2001});
    // Event 1 lies past the count of 1, so it does not stop the left-button match.
    b.SetEvent(1, 0x7777);
    EXPECT_EQ(MatchKeyFunction(b), I::MouseBtnLeft);
    EXPECT_EQ(MatchKeyFunction(FromKeyboard(9, 1, {0x30F2})), I::ProfileUp);
    // 0x30F2 matches ProfileUp, but 0x3081 matches no item.
    EXPECT_EQ(MatchKeyFunction(FromKeyboard(9, 1, {0x3081})), std::nullopt);
}

}  // namespace
}  // namespace z310
