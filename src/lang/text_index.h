// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace z310 {

// Indices into the text tables of the entries the code names; the same in all four tables.
enum TextIndex : int {
    // Fixed roles.
    kTextLanguageName = 1,
    kTextFontFile = 2,
    kTextFontFace = 3,
    kTextSecondFontFace = 4,
    // Window titles and buttons.
    kTextMacroManager = 54,
    kTextOk = 80,
    kTextApply = 81,
    kTextCancel = 82,
    kTextSave = 83,
    kTextProfile = 86,
    kTextWarning = 136,
    // Macro manager.
    kTextSelectFirst = 140,
    kTextDeleteMacro = 141,
    kTextImport = 166,
    kTextExport = 167,
    kTextDeleteAll = 180,
    kTextNone = 181,
    kTextInsert = 183,
    kTextPlayback = 184,
    kTextStart = 194,
    kTextStop = 195,
    // Game-profile editor.
    kTextChooseProgram = 169,
    // Update window.
    kTextUpdateTitle = 209,
    kTextPath = 212,
    kTextClose = 213,
    kTextUpdate = 216,
    kTextDoNotUnplug = 264,
};

}  // namespace z310
