// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

namespace z310 {

// Texts of this program that the language tables do not carry, in the same four languages.
enum class OwnText {
    ExitHeldWhileFlashing,
    UpdateFailedTryAgain,
    MacroNotWritten,     // %1: the file
    MacroImportRefused,  // %1: the file
    TypingNeedsX11,
    SwitchingNeedsX11,
    SettingsNotSaved,  // %1: the file, %2: the reason
    HelpMissing,
    NotOpened,                 // %1: the file or address
    WithoutX11,                // what a session without an X11 display lacks
    WithoutX11SwitchingWorks,  // the same where automatic switching works all the same
    NoKeyboard,                // a word or two, where the model name would stand
    NoKeyboardHowTo,           // how to connect it or give the program access
};

// In the active table's language; English when no table is active.
QString OwnLanguageText(OwnText text);

}  // namespace z310
