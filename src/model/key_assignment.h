// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

#include "base/utf16le.h"
#include "macro/macro_record.h"
#include "model/key_catalogue.h"

namespace z310 {

// A programmable key of the edited profile: its function record and its program and text
// fields, each absent where the key has no such part.
struct KeySlot {
    int key = -1;
    MacroRecord* record = nullptr;
    Utf16Field launchPath;
    Utf16Field sendText;
};

// How a choice of the key-function menu reaches the key.
enum class KeyChoiceKind {
    Block,  // the item's block goes on the key as it is
    Entry,  // a program path or a text is entered first
    Setup,  // the block is completed in a setup dialog: shortcut, fire, macros
};
KeyChoiceKind KindOfChoice(KeyFunctionItem item);

// The field an entry choice fills: the launch path or the text; absent for other items.
Utf16Field EntryField(const KeySlot& slot, KeyFunctionItem item);

// Puts block on the key; false, and nothing changes, when the key has no record.
bool AssignBlock(const KeySlot& slot, const KeyFunctionBlock& block);
// Stores a launch path or a text (cut to its field) and block, its first event marked with
// the key's number, so the keyboard asks for this key's text. False, and nothing changes,
// for an empty text or a key without the record or the field.
bool AssignEntry(const KeySlot& slot, KeyFunctionItem item, const KeyFunctionBlock& block,
                 const QString& text);
// What a setup dialog starts from: the fire dialogs take the key's block alone, the shortcut
// and macro dialogs its whole record; a block of another function gives way to block.
MacroRecord SetupStart(const KeySlot& slot, KeyFunctionItem item, const KeyFunctionBlock& block);
// The completed record of a setup dialog goes on the key, where it has a record.
void AssignSetup(const KeySlot& slot, const MacroRecord& working);

}  // namespace z310
