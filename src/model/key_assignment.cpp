// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/key_assignment.h"

namespace z310 {

using I = KeyFunctionItem;

// The two text-taking items are Entry, the five listed items are Setup, and every other item is
// assigned as a plain Block.
KeyChoiceKind KindOfChoice(KeyFunctionItem item) {
    switch (item) {
        case I::AssignLaunch:
        case I::AssignString: return KeyChoiceKind::Entry;
        case I::HotKey:
        case I::MouseBtnRepeat:
        case I::KeyboardRepeat:
        case I::MacroManagement:
        case I::MacroSelect: return KeyChoiceKind::Setup;
        default: return KeyChoiceKind::Block;
    }
}

// Items with no text field get an empty field, which AssignEntry's test on the field rejects.
Utf16Field EntryField(const KeySlot& slot, KeyFunctionItem item) {
    if (item == I::AssignLaunch) return slot.launchPath;
    if (item == I::AssignString) return slot.sendText;
    return {};
}

bool AssignBlock(const KeySlot& slot, const KeyFunctionBlock& block) {
    if (!slot.record) return false;
    slot.record->block = block;
    return true;
}

// Fails, leaving the record untouched, when there is no record, no field for the item, or no text.
bool AssignEntry(const KeySlot& slot, KeyFunctionItem item, const KeyFunctionBlock& block,
                 const QString& text) {
    Utf16Field field = EntryField(slot, item);
    if (!slot.record || !field || text.isEmpty()) return false;
    field.SetText(text.toStdU16String());
    slot.record->block = block;
    // The low byte of the slot's key is ORed into event 0; for example, key 0x1A5 adds 0xA5.
    slot.record->block.SetEvent(0, static_cast<uint16_t>(block.Event(0) | (slot.key & 0xFF)));
    return true;
}

// Repeat items start from the slot's block alone, while other setup items copy the whole record.
// With no record, the working copy starts zeroed.
MacroRecord SetupStart(const KeySlot& slot, KeyFunctionItem item, const KeyFunctionBlock& block) {
    MacroRecord working{};
    if (slot.record) {
        if (item == I::MouseBtnRepeat || item == I::KeyboardRepeat)
            working.block = slot.record->block;
        else
            working = *slot.record;
    }
    // When the function differs, the given block replaces the one carried over.
    if (block.FunctionId() != working.block.FunctionId()) working.block = block;
    return working;
}

void AssignSetup(const KeySlot& slot, const MacroRecord& working) {
    // Writes the whole working record back; does nothing for a slot without a record.
    if (slot.record) *slot.record = working;
}

}  // namespace z310
