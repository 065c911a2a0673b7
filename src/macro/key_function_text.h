// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

#include "macro/macro_record.h"

namespace z310 {

// The setup dialog's modes: shortcut, mouse-button fire, keyboard-key fire, macro manager,
// macro selection.
enum SetupMode : int {
    kSetupShortcut = 0,
    kSetupMouseFire = 1,
    kSetupKeyboardFire = 2,
    kSetupMacroManager = 3,
    kSetupMacroSelect = 4,
};

// The short label of a key that carries a shortcut, a fire function or a macro.
QString KeyFunctionText(int mode, const MacroRecord& record);

}  // namespace z310
