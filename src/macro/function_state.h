// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "macro/macro_record.h"

namespace z310 {

// What the shortcut and fire dialogs show for a key's record, held apart from any window so
// that the key labels of the main window read a record exactly as the dialogs do.
struct FunctionState {
    static constexpr int kModifiers = 4;  // Ctrl, Shift, Alt, Win
    static constexpr int kMaxValue = 255;

    // Mouse fire: 0 left, 1 right, 2 middle.
    int button = 0;
    int speed = 0;
    int times = 0;
    // The captured key as a press word, 0 for none, and its name.
    uint16_t keyWord = 0;
    QString keyName;
    // Shortcut.
    bool noModifier = false;
    std::array<bool, kModifiers> modifiers{};
};

inline constexpr uint16_t kModifierMasks[FunctionState::kModifiers] = {0x0100, 0x0200, 0x0400,
                                                                       0x0800};
inline constexpr const char* kModifierNames[FunctionState::kModifiers] = {"Ctrl", "Shift", "Alt",
                                                                          "Win"};
// Language texts of the mouse buttons: "LB Click", "RB Click", "MB Click".
inline constexpr int kFireButtonTexts[] = {102, 103, 104};
inline constexpr int kFireButtonCount = 3;

// The name of the key a press or release word names (the extended bit maps back to the
// consumer set); empty when the key has no name.
QString KeyNameOfEvent(uint16_t word);

// The dialog state of a shortcut (mode 0), mouse fire (1) or keyboard fire (2) record.
FunctionState LoadFunctionState(int mode, const MacroRecord& record);

// Writes the state into the record's settings and block; false (record untouched) when the
// state names nothing the keyboard could play.
bool AssembleFunctionRecord(int mode, const FunctionState& state, MacroRecord& record);

// The short text a key carrying the state shows.
QString FunctionStateText(int mode, const FunctionState& state);

}  // namespace z310
