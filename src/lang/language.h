// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

#include "lang/text_index.h"

namespace z310 {

// Every table has this many texts, indices 0..kTextCount-1.
inline constexpr int kTextCount = 285;

// Language indices: the order of the tables and the values of the "Language" setting.
enum : int {
    kLanguageEnglish = 0,
    kLanguageSimplifiedChinese = 1,
    kLanguageTraditionalChinese = 2,
    kLanguageBrazilianPortuguese = 3,
    kLanguageCount = 4,
};

// Character sets of the interface font (Windows values).
inline constexpr int kCharsetDefault = 1;
inline constexpr int kCharsetGb2312 = 134;
inline constexpr int kCharsetChineseBig5 = 136;
inline constexpr int kCharsetEastEurope = 238;

// The face that covers every table when neither of a table's faces is installed.
inline constexpr char kUniversalFontFace[] = "Arial Unicode MS";

// Text of the active table; "[N]" past the table, "[???]" for a negative index, empty
// when no table is active.
QString LanguageText(int index);

// Makes a table active directly; an index outside 0..kLanguageCount-1 leaves none active.
void SetActiveTable(int languageIndex);
int ActiveLanguageIndex();  // -1 when no table is active
int SystemLanguageIndex();  // table chosen from the system language; -1 before the start-up choice

// Fixed entries and character set of any table; empty text / kCharsetDefault for a bad index.
QString LanguageName(int languageIndex);
QString FontFace(int languageIndex);
QString SecondFontFace(int languageIndex);
int TableCharset(int languageIndex);

// Windows-style language identifiers: primary language in bits 0..9, sub-language above.
int SystemTextTableIndex(uint16_t langId);
uint16_t LanguageIdForLocale(const QLocale& locale);
uint16_t SystemLanguageId();  // of QLocale::system()

// Character set for the interface font, given the face the main window uses now: the
// system table's set when that face belongs to neither the active table nor is the
// universal face and the system is Chinese, else the active table's.
int UiCharset(const QString& uiFontFace);

// The "Language" setting: 0..3 picks a table, anything else follows the system language.
int LanguageIndex();

// Reads "Language" from config_main.ini (missing or not an integer: -1) and chooses the
// system and active tables.
void ChooseStartLanguage();
void ChooseStartLanguage(uint16_t systemLangId);

// Makes index the "Language" setting, chooses the tables again and writes config_main.ini.
// Does nothing when index already is the setting. False when the file could not be written.
bool SaveLanguageIndex(int index);

}  // namespace z310
