// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro/key_function_text.h"

#include "macro/function_state.h"

namespace z310 {

QString KeyFunctionText(int mode, const MacroRecord& record) {
    // Macro modes show the stored name; every other mode goes through the dialogs' own
    // load-and-format path, and an unknown mode gives an empty label.
    if (mode == kSetupMacroManager || mode == kSetupMacroSelect)
        return QString::fromStdU16String(record.Name());
    return FunctionStateText(mode, LoadFunctionState(mode, record));
}

}  // namespace z310
