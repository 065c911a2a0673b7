// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "lang/language.h"

namespace z310 {

// One built-in table: kTextCount texts and the character set of its interface font.
struct TextTable {
    const char16_t* const* texts;
    int charset;
};

extern const TextTable kEnglishTable;
extern const TextTable kSimplifiedChineseTable;
extern const TextTable kTraditionalChineseTable;
extern const TextTable kBrazilianPortugueseTable;

}  // namespace z310
