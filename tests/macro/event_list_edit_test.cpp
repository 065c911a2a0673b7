// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The event list's editing rules, apart from any window: deleting and moving rows, the delay
// editor's text, assembling a macro and which commands are open.
#include "macro/event_list_edit.h"

#include <gtest/gtest.h>

#include "macro/macro_record.h"

namespace z310 {
namespace {

// Builds rows with Rows, whose n delay rows carry delays 1 to n, so that Delays can read back
// after an edit which rows are left and in what order. Each test runs a table of cases through
// DeleteSelectedRows, MoveSelectedRows, DelayFromEditorText, AssembleMacroEvents or
// ComputeCommandStates, each on fresh rows or inputs.
std::vector<EventRow> Rows(int n) {
    std::vector<EventRow> rows;
    for (int i = 0; i < n; ++i) rows.push_back(DelayRow(i + 1));
    return rows;
}
// Each row's delay is its original position plus one, so {1, 3, 5} means rows 0, 2 and 4 are left.
std::vector<int> Delays(const std::vector<EventRow>& rows) {
    std::vector<int> ms;
    for (const EventRow& r : rows) ms.push_back(DelayOfEvent(r.event));
    return ms;
}

// The return value is the row to select next: the first removed index if a row still sits there,
// else the last row, else -1. Removing rows 3 and 4 of five leaves three, so index 3 is past the
// end and 2 is chosen.
TEST(EventListEditTest, DeletingMovesTheSelectionToTheFirstRemovedPlace) {
    const struct {
        int rows;
        std::vector<int> selected;
        std::vector<int> left;
        int next;
    } cases[] = {
        {5, {1, 3}, {1, 3, 5}, 1},
        {5, {3, 4}, {1, 2, 3}, 2},  // past the end: the last row
        {2, {0, 1}, {}, -1},
    };
    for (const auto& c : cases) {
        std::vector<EventRow> rows = Rows(c.rows);
        EXPECT_EQ(DeleteSelectedRows(rows, c.selected), c.next);
        EXPECT_EQ(Delays(rows), c.left);
    }
}

// A move needs a current row and room for every selected row. Moving {1, 2} up puts them at 0 and
// 1 and sends the row that was at 0 below them: 2, 3, 1, 4, 5. In {0, 2} row 0 cannot go up, so
// row 2 stays too. Moving {1, 3} down gives 1, 3, 2, 5, 4 and selection {2, 4}.
TEST(EventListEditTest, SelectedRowsMoveAsAGroupOnlyWhenAllStayInside) {
    const struct {
        std::vector<int> selected;
        int current, direction;
        bool moved;
        std::vector<int> order, selectedAfter;
    } cases[] = {
        {{1, 2}, 2, -1, true, {2, 3, 1, 4, 5}, {0, 1}},
        {{0, 2}, 2, -1, false, {1, 2, 3, 4, 5}, {0, 2}},
        {{1, 3}, 3, 1, true, {1, 3, 2, 5, 4}, {2, 4}},
        // Three rows down when the last of them is the last row: nothing moves.
        {{2, 3, 4}, 4, 1, false, {1, 2, 3, 4, 5}, {2, 3, 4}},
        {{2}, -1, 1, false, {1, 2, 3, 4, 5}, {2}},  // no current row
    };
    for (const auto& c : cases) {
        std::vector<EventRow> rows = Rows(5);
        RowSelection s{c.selected, c.current};
        EXPECT_EQ(MoveSelectedRows(rows, s, c.direction), c.moved);
        EXPECT_EQ(Delays(rows), c.order);
        EXPECT_EQ(s.selected, c.selectedAfter);
    }
}

// The result is held to 1 through 16383; "-5" and "0" give 1, not the fallback. Leading spaces and
// a trailing unit are skipped. Text with no number, empty text included, gives 10.
TEST(EventListEditTest, DelayEditorTextIsBoundedAndUnreadableBecomesTen) {
    const struct {
        const char* text;
        int ms;
    } cases[] = {{"0", 1},       {"70000", 16383}, {"abc", 10}, {" 35 ms", 35},
                 {"250ms", 250}, {"", 10},         {"-5", 1},   {"16383", 16383}};
    for (const auto& c : cases) EXPECT_EQ(DelayFromEditorText(c.text), c.ms) << c.text;
}

// The record starts with type byte 0x88 and repeat count 7. Repeat-times clears 0x80 and takes the
// count 3 passed in. Until-pressed keeps both bytes, and while-held clears 0x80 and sets the count
// to 0. The last of the three events is the third row's 3 ms delay, 0xC003.
TEST(EventListEditTest, AssemblyFollowsTheRepeatMode) {
    const struct {
        int mode;
        uint8_t type, repeat;
    } cases[] = {
        {kRepeatTimes, 0x08, 3},
        {kRepeatUntilPressed, 0x88, 7},  // the count stays as it was
        {kRepeatWhileHeld, 0x08, 0},
    };
    for (const auto& c : cases) {
        MacroRecord r;
        NewMacroRecord(r);
        r.block.bytes[KeyFunctionBlock::kType] = 0x88;
        r.block.bytes[KeyFunctionBlock::kRepeatCount] = 7;
        SetRepeatMode(r, c.mode);
        ASSERT_TRUE(AssembleMacroEvents(Rows(3), 3, r));
        EXPECT_EQ(r.block.TypeByte(), c.type) << c.mode;
        EXPECT_EQ(r.block.RepeatCount(), c.repeat) << c.mode;
        EXPECT_EQ(r.block.EventCount(), 3);
        EXPECT_EQ(r.block.Event(2), 0xC003);
        EXPECT_EQ(RepeatModeOf(r), c.mode);
    }
    MacroRecord r;
    NewMacroRecord(r);
    const MacroRecord before = r;
    // 126 rows is one more than the 125 that fill a list, so assembly is refused and the record
    // compared whole is unchanged.
    EXPECT_FALSE(AssembleMacroEvents(Rows(126), 1, r));
    EXPECT_EQ(r, before);
}

// Copy needs a selection and fewer than 100 stored macros; delete and export need only a
// selection. At 100, New is allowed only when an empty-named macro exists.
TEST(EventListEditTest, MacroCommandsWithNoneOneAndAHundredMacros) {
    const struct {
        int stored;
        bool selected, emptyNamed;
        bool newMacro, copy, remove, exportMacro;
    } cases[] = {
        {0, false, false, true, false, false, false},
        {1, true, false, true, true, true, true},
        {100, true, false, false, false, true, true},
        {100, true, true, true, false, true, true},  // an unnamed macro can be reused
    };
    for (const auto& c : cases) {
        CommandInputs in;
        in.storedMacros = c.stored;
        in.macroSelected = c.selected;
        // The selected macro counts as named whenever one is selected.
        in.selectedMacroNamed = c.selected;
        in.emptyNamedMacro = c.emptyNamed;
        const CommandStates s = ComputeCommandStates(in);
        EXPECT_EQ(s.newMacro, c.newMacro) << c.stored;
        EXPECT_EQ(s.copyMacro, c.copy) << c.stored;
        EXPECT_EQ(s.deleteMacro, c.remove) << c.stored;
        EXPECT_EQ(s.exportMacro, c.exportMacro) << c.stored;
    }
}

// Insert needs fewer than 125 rows and is off with two rows selected. Edit needs a current delay
// row. Up is off at row 0, and down at the last row. Recording turns every row command off, and
// with no rows nothing is open.
TEST(EventListEditTest, RowCommandsFollowTheSelection) {
    const struct {
        int rows;
        std::vector<int> selected;
        int current;
        bool delayRow, recording;
        bool insert, edit, remove, up, down;
    } cases[] = {
        {5, {2}, 2, true, false, true, true, true, true, true},
        {5, {0}, 0, false, false, true, false, true, false, true},
        {5, {3, 4}, 4, false, false, false, false, true, true, false},
        {125, {4}, 4, true, false, false, true, true, true, true},   // full: nothing inserted
        {5, {2}, 2, true, true, false, false, false, false, false},  // recording
        {0, {}, -1, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        CommandInputs in;
        in.macroSelected = true;
        in.insertSkins = true;
        in.rows = c.rows;
        in.selection = RowSelection{c.selected, c.current};
        in.selectedRowIsDelay = c.delayRow;
        in.recording = c.recording;
        const CommandStates s = ComputeCommandStates(in);
        EXPECT_EQ(s.insertDelay, c.insert) << c.rows << " " << c.current;
        EXPECT_EQ(s.insertPage, c.insert) << c.rows << " " << c.current;
        EXPECT_EQ(s.editDelay, c.edit) << c.rows << " " << c.current;
        EXPECT_EQ(s.deleteRows, c.remove) << c.rows << " " << c.current;
        EXPECT_EQ(s.moveUp, c.up) << c.rows << " " << c.current;
        EXPECT_EQ(s.moveDown, c.down) << c.rows << " " << c.current;
        EXPECT_EQ(s.deleteAll, c.rows > 0 && !c.recording);
        EXPECT_EQ(s.lists, !c.recording);
    }
}

}  // namespace
}  // namespace z310
