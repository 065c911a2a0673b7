// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro/event_list_edit.h"

#include <algorithm>

#include "macro/macro_format.h"
#include "macro/macro_record.h"

namespace z310 {

// Walks the selection from its end, so with ascending indices each erase leaves the indices still
// to erase valid; out-of-range indices are skipped. Returns the row to select next: the lowest
// erased index, limited to the last row. E.g. 5 rows with {3, 4} selected: erase 4, then 3; first
// = 3, 3 rows left, so 2 is returned. Returns -1 when nothing is left and 0 when nothing was
// erased.
int DeleteSelectedRows(std::vector<EventRow>& rows, const std::vector<int>& selected) {
    int first = -1;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (*it < 0 || *it >= static_cast<int>(rows.size())) continue;
        rows.erase(rows.begin() + *it);
        first = *it;
    }
    if (rows.empty()) return -1;
    if (first < 0) return 0;
    return std::min(first, static_cast<int>(rows.size()) - 1);
}

bool MoveSelectedRows(std::vector<EventRow>& rows, RowSelection& s, int direction) {
    const int count = static_cast<int>(rows.size());
    if (count < 2 || s.selected.empty() || s.current < 0 || (direction != -1 && direction != 1))
        return false;
    // With the selection ascending, checking only its first and last index shows the whole block
    // can move one step.
    if (s.selected.front() + direction < 0 || s.selected.back() + direction >= count) return false;
    // Walk from the end the rows move towards, so each swap passes an unselected row.
    if (direction < 0)
        for (int& i : s.selected) {
            std::swap(rows[static_cast<size_t>(i)], rows[static_cast<size_t>(i - 1)]);
            --i;
        }
    else
        for (auto it = s.selected.rbegin(); it != s.selected.rend(); ++it) {
            std::swap(rows[static_cast<size_t>(*it)], rows[static_cast<size_t>(*it + 1)]);
            ++*it;
        }
    // Clamped so the current row stays inside the list.
    s.current = std::clamp(s.current + direction, 0, count - 1);
    return true;
}

// Text from "ms" on is dropped. E.g. "250 ms" becomes 250, "0" becomes 1 and "abc" gives
// kUnreadableDelayMs; values above kMaxDelayMs are capped.
int DelayFromEditorText(const QString& text) {
    QString number = text;
    if (const qsizetype ms = number.indexOf(QLatin1String("ms")); ms >= 0) number.truncate(ms);
    bool ok = false;
    const qlonglong value = number.trimmed().toLongLong(&ok);
    if (!ok) return kUnreadableDelayMs;
    return static_cast<int>(std::clamp<qlonglong>(value, 1, kMaxDelayMs));
}

int RepeatModeOf(const MacroRecord& r) {
    // Until-pressed takes precedence when both head flags are set; with neither set the macro
    // repeats a number of times.
    if (r.head[MacroRecord::kRepeatUntilPressed]) return kRepeatUntilPressed;
    if (r.head[MacroRecord::kRepeatWhileHeld]) return kRepeatWhileHeld;
    return kRepeatTimes;
}

void SetRepeatMode(MacroRecord& r, int mode) {
    r.head[MacroRecord::kRepeatTimes] = mode == kRepeatTimes;
    r.head[MacroRecord::kRepeatUntilPressed] = mode == kRepeatUntilPressed;
    r.head[MacroRecord::kRepeatWhileHeld] = mode == kRepeatWhileHeld;
}

// More rows than kMaxEvents are refused before anything is written, so r is left unchanged. Unused
// event slots are zeroed.
bool AssembleMacroEvents(const std::vector<EventRow>& rows, int times, MacroRecord& r) {
    if (static_cast<int>(rows.size()) > KeyFunctionBlock::kMaxEvents) return false;
    KeyFunctionBlock& b = r.block;
    for (int i = 0; i < KeyFunctionBlock::kMaxEvents; ++i)
        b.SetEvent(i, i < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(i)].event : 0);
    b.bytes[KeyFunctionBlock::kEventCount] = static_cast<uint8_t>(rows.size());
    // The until-pressed bit is cleared first so that switching to another mode removes it.
    b.bytes[KeyFunctionBlock::kType] &=
        static_cast<uint8_t>(~KeyFunctionBlock::kRepeatUntilPressed);
    // E.g. times 0 becomes 1 and 300 becomes 255. The head keeps the count in every mode, but the
    // block's repeat count gets it only in times mode.
    const uint8_t t = static_cast<uint8_t>(std::clamp(times, 1, 255));
    r.head[MacroRecord::kTimes] = t;
    switch (RepeatModeOf(r)) {
        case kRepeatTimes: b.bytes[KeyFunctionBlock::kRepeatCount] = t; break;
        case kRepeatUntilPressed:
            b.bytes[KeyFunctionBlock::kType] |= KeyFunctionBlock::kRepeatUntilPressed;
            break;
        // While-held stores a repeat count of 0; until-pressed leaves the repeat count unchanged.
        default: b.bytes[KeyFunctionBlock::kRepeatCount] = 0; break;
    }
    return true;
}

CommandStates ComputeCommandStates(const CommandInputs& in) {
    CommandStates s;
    const RowSelection& sel = in.selection;
    const int selected = static_cast<int>(sel.selected.size());
    // Row commands are enabled only when a macro is selected, nothing is being recorded and the
    // current row lies inside the list.
    const bool rowsOpen = in.macroSelected && !in.recording && in.rows > 0 && sel.current >= 0 &&
                          sel.current < in.rows;
    if (rowsOpen) {
        const bool single = selected == 1;
        const bool room = in.rows < kMaxEventRows;
        s.insertDelay = single && room;
        s.editDelay = single && in.selectedRowIsDelay;
        s.deleteRows = selected >= 1;
        s.moveUp = selected >= 1 && sel.selected.front() > 0;
        s.moveDown = selected >= 1 && sel.selected.back() < in.rows - 1;
        s.insertPage = in.insertSkins && single && room;
    }
    s.deleteAll = in.macroSelected && !in.recording && in.rows > 0;
    const bool room = in.storedMacros < MacroStoreImage::kCapacity;
    // A new macro is allowed even at capacity when an empty named macro exists.
    s.newMacro = !in.inserting && (room || in.emptyNamedMacro);
    s.deleteMacro = in.macroSelected;
    s.exportMacro = in.macroSelected && in.selectedMacroNamed;
    s.copyMacro = in.macroSelected && room;
    s.options = in.macroSelected && !in.inserting && !in.recording;
    s.lists = !in.recording;
    // Recording overrides the macro commands computed above, turning all four off.
    if (in.recording) {
        s.newMacro = s.deleteMacro = s.exportMacro = s.copyMacro = false;
    }
    return s;
}

}  // namespace z310
