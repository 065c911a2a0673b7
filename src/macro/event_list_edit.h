// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <vector>

#include "macro/event_rows.h"

namespace z310 {

struct MacroRecord;

// The selected rows of the event list, ascending, and the row with the focus.
struct RowSelection {
    std::vector<int> selected;
    int current = -1;
};

// Removes the selected rows. The row to select next: the first removed position, the last row
// when that is past the end, -1 for an empty list.
int DeleteSelectedRows(std::vector<EventRow>& rows, const std::vector<int>& selected);

// Moves the selected rows one place up (-1) or down (+1) as a group, keeping their order and
// selection; false (nothing moved) when a selected row would leave the list.
bool MoveSelectedRows(std::vector<EventRow>& rows, RowSelection& selection, int direction);

// The delay the in-place editor's text stands for: the text before "ms", trimmed, read as a
// decimal (10 when unreadable), limited to 1..16383.
int DelayFromEditorText(const QString& text);
inline constexpr int kUnreadableDelayMs = 10;

// The repeat mode the record's settings select: times, until pressed again, while held.
enum RepeatMode : int { kRepeatTimes = 0, kRepeatUntilPressed = 1, kRepeatWhileHeld = 2 };
int RepeatModeOf(const MacroRecord& record);
void SetRepeatMode(MacroRecord& record, int mode);

// The macro's events from the rows with the repeat bytes of its repeat mode; false (record
// untouched) with more than 125 rows.
bool AssembleMacroEvents(const std::vector<EventRow>& rows, int times, MacroRecord& record);

// What decides which commands of the manager are open.
struct CommandInputs {
    bool macroSelected = false;
    bool recording = false;
    bool inserting = false;
    bool insertSkins = false;
    int rows = 0;
    RowSelection selection;
    bool selectedRowIsDelay = false;
    int storedMacros = 0;
    bool emptyNamedMacro = false;
    bool selectedMacroNamed = false;
};

struct CommandStates {
    // Row commands of the edit menu, and the buttons that follow them.
    bool insertDelay = false;  // also the two record-at-row commands
    bool editDelay = false;
    bool deleteRows = false;
    bool moveUp = false;
    bool moveDown = false;
    bool insertPage = false;
    bool deleteAll = false;
    // Macro commands.
    bool newMacro = false;  // also import
    bool deleteMacro = false;
    bool exportMacro = false;
    bool copyMacro = false;
    // The repeat edits, option groups and name edit.
    bool options = false;
    // The two lists and the macro buttons; off while recording.
    bool lists = false;

    bool AnyRowCommand() const { return insertDelay || editDelay || deleteRows; }
};

CommandStates ComputeCommandStates(const CommandInputs& in);

}  // namespace z310
