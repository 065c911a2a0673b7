// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/key_assignment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace z310 {
namespace {

using I = KeyFunctionItem;
using K = KeyChoiceKind;

// Key 2 of a profile: its record and its two text fields, of 8 units each.
class KeyAssignmentTest : public ::testing::Test {
protected:
    // Tests how a chosen key function reaches a key slot. KindOfChoice sorts each menu item into
    // Block, Entry or Setup, and AssignBlock, AssignEntry, SetupStart and AssignSetup act on the
    // slot's MacroRecord and on its launch-path and send-text fields. The fixture points a KeySlot
    // at its own record and two 8-unit UTF-16 buffers, so each test can inspect what changed.
    void SetUp() override {
        NewMacroRecord(record_);
        record_.SetName(u"old");
        // The record starts with the name "old" and a four-event block, so the checks can tell
        // whether the name or the block was replaced.
        record_.block = MakeKeyFunctionBlock(4, 0x11, 3, 4, {0x04, 0xC005, 0x4004, 0xC005});
        slot_.key = 2;
        slot_.record = &record_;
        slot_.launchPath = Utf16Field(path_.data(), kUnits);
        slot_.sendText = Utf16Field(text_.data(), kUnits);
    }
    // Each text buffer holds 8 UTF-16 units, which is 16 bytes.
    static constexpr int kUnits = 8;
    MacroRecord record_{};
    std::array<uint8_t, 2 * kUnits> path_{}, text_{};
    KeySlot slot_;
};

// What each kind of choice does to the key's block.
TEST_F(KeyAssignmentTest, EachChoiceReachesTheBlockItsWay) {
    struct Row {
        I item;
        K kind;
    };
    constexpr Row kRows[] = {
        {I::Copy, K::Block},
        {I::Mute, K::Block},
        {I::KeyDisabled, K::Block},
        {I::ProfileUp, K::Block},
        {I::FireButton, K::Block},
        {I::AssignLaunch, K::Entry},
        {I::AssignString, K::Entry},
        {I::HotKey, K::Setup},
        {I::MouseBtnRepeat, K::Setup},
        {I::KeyboardRepeat, K::Setup},
        {I::MacroManagement, K::Setup},
        {I::MacroSelect, K::Setup},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(static_cast<int>(r.item));
        EXPECT_EQ(KindOfChoice(r.item), r.kind);
        // SetUp runs again for every row, because earlier rows change the record and fields.
        SetUp();
        const KeyFunctionBlock& block = DefaultBlock(r.item);
        switch (r.kind) {
            case K::Block:
                ASSERT_TRUE(AssignBlock(slot_, block));
                EXPECT_EQ(record_.block, block);
                EXPECT_EQ(record_.Name(), u"old");
                break;
            case K::Entry:
                ASSERT_TRUE(AssignEntry(slot_, r.item, block, QStringLiteral("ab")));
                // An Entry choice keeps the default block's function id but ORs 2 into its first
                // event, and it stores the text in the field that EntryField picks for the item.
                EXPECT_EQ(record_.block.Event(0), block.Event(0) | 2);
                EXPECT_EQ(record_.block.FunctionId(), block.FunctionId());
                EXPECT_EQ(EntryField(slot_, r.item).Text(), u"ab");
                break;
            case K::Setup:
                // Putting a different function in the record first shows that SetupStart returns
                // the given default block instead of keeping the old one.
                record_.block = DefaultBlock(I::Copy);  // another function gives way
                EXPECT_EQ(SetupStart(slot_, r.item, block).block, block);
                break;
        }
    }
}

TEST_F(KeyAssignmentTest, LaunchAndTextFillOnlyTheirOwnFieldCutToIt) {
    ASSERT_TRUE(AssignEntry(slot_, I::AssignLaunch, DefaultBlock(I::AssignLaunch),
                            QStringLiteral("/usr/bin/a-long-name")));
    // The 8 units hold 7 characters plus a terminator, so the path is cut to "/usr/bi".
    EXPECT_EQ(slot_.launchPath.Text(), u"/usr/bi");  // 7 characters and the terminator
    EXPECT_TRUE(slot_.sendText.Text().empty());
    // An item with no text field gets an empty field from EntryField, and that field tests false.
    EXPECT_FALSE(EntryField(slot_, I::Copy));
}

TEST_F(KeyAssignmentTest, AnEmptyTextOrAMissingPartChangesNothing) {
    const KeyFunctionBlock before = record_.block;
    // An empty text is refused, and so is a slot whose send-text field was cleared. Neither call
    // changes the block or the text.
    EXPECT_FALSE(AssignEntry(slot_, I::AssignString, DefaultBlock(I::AssignString), QString()));
    KeySlot noText = slot_;
    noText.sendText = {};
    EXPECT_FALSE(AssignEntry(noText, I::AssignString, DefaultBlock(I::AssignString), "x"));
    EXPECT_EQ(record_.block, before);
    EXPECT_TRUE(slot_.sendText.Text().empty());

    // A default KeySlot has no record, so both assign calls fail, AssignSetup does nothing, and
    // SetupStart still returns the given block.
    const KeySlot noKey;  // the picture's extra buttons have no record
    EXPECT_FALSE(AssignBlock(noKey, DefaultBlock(I::Copy)));
    EXPECT_FALSE(AssignEntry(noKey, I::AssignLaunch, DefaultBlock(I::AssignLaunch), "x"));
    AssignSetup(noKey, record_);
    EXPECT_EQ(SetupStart(noKey, I::HotKey, DefaultBlock(I::HotKey)).block, DefaultBlock(I::HotKey));
}

TEST_F(KeyAssignmentTest, FireDialogsStartFromTheBlockMacroDialogsFromTheRecord) {
    const KeyFunctionBlock fire = record_.block;
    // For a fire choice, SetupStart starts from the given block with an empty name. For macro
    // management it keeps the record's name.
    const MacroRecord fromFire = SetupStart(slot_, I::KeyboardRepeat, fire);
    EXPECT_EQ(fromFire.block, fire);
    EXPECT_TRUE(fromFire.Name().empty());

    record_.block = kMacroDefaultBlock;
    const MacroRecord fromMacro = SetupStart(slot_, I::MacroManagement, kMacroDefaultBlock);
    EXPECT_EQ(fromMacro.Name(), u"old");
    EXPECT_EQ(fromMacro.block, kMacroDefaultBlock);

    MacroRecord done = fromMacro;
    done.SetName(u"new");
    // AssignSetup writes the finished record back into the slot's record, including its name.
    AssignSetup(slot_, done);
    EXPECT_EQ(record_.Name(), u"new");
}

}  // namespace
}  // namespace z310
