// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "lang/language.h"

#include <optional>

#include "base/ini.h"
#include "base/paths.h"
#include "base/text.h"
#include "lang/text_table.h"

namespace z310 {

namespace {

// Indexed by language index, so the order here must match the enum in language.h; Table() returns
// null for any index outside 0..kLanguageCount-1.
constexpr const TextTable* kTables[kLanguageCount] = {
    &kEnglishTable,
    &kSimplifiedChineseTable,
    &kTraditionalChineseTable,
    &kBrazilianPortugueseTable,
};

constexpr uint16_t kPrimaryChinese = 0x04;
constexpr uint16_t kPrimaryPortuguese = 0x16;
// Returned for a locale whose language is neither Chinese, Portuguese nor in kPrimaryIds; its
// primary part is neither kPrimaryChinese nor kPrimaryPortuguese, so SystemTextTableIndex maps it
// to the English table.
constexpr uint16_t kLangIdEnglishUs = 0x0409;

// Language indices, -1 meaning none: setting is the stored "Language" value, system the table
// chosen from the system language, active the table texts come from. systemLangId keeps the id
// given at start-up so SaveLanguageIndex chooses again with that same id.
struct LanguageState {
    int active = -1;
    int system = -1;
    int setting = -1;
    std::optional<uint16_t> systemLangId;
};

LanguageState& State() {
    static LanguageState state;
    return state;
}

const TextTable* Table(int languageIndex) {
    return languageIndex >= 0 && languageIndex < kLanguageCount ? kTables[languageIndex] : nullptr;
}

// The text index is not range-checked here; LanguageText checks it, and the other callers pass
// fixed entries.
QString TableText(int languageIndex, int index) {
    const TextTable* table = Table(languageIndex);
    return table ? QString::fromUtf16(table->texts[index]) : QString();
}

QString MainSettingsFile() {
    return SettingsFolder() + QStringLiteral("config_main.ini");
}

// The sub-language goes above bit 9, e.g. MakeLangId(0x16, 1) = 0x0416 and MakeLangId(0x16, 2) =
// 0x0816.
constexpr uint16_t MakeLangId(uint16_t primary, uint16_t sub) {
    return static_cast<uint16_t>((sub << 10) | primary);
}

// The sub-language parts are 1 to 5 for Taiwan, China, Hong Kong, Singapore and Macau, and
// SystemTextTableIndex counts 1, 3, 4 and 5 as traditional, so Singapore (0x1004) also gets the
// Traditional Chinese table. Other territories go by script.
uint16_t ChineseLangId(const QLocale& locale) {
    switch (locale.territory()) {
        case QLocale::Taiwan: return 0x0404;
        case QLocale::China: return 0x0804;
        case QLocale::HongKong: return 0x0C04;
        case QLocale::Singapore: return 0x1004;
        case QLocale::Macau: return 0x1404;
        default: return locale.script() == QLocale::TraditionalHanScript ? 0x0404 : 0x0804;
    }
}

// Primary language ids of the languages a system is likely to run in; the rest count as
// English, which is also what they get as interface language.
struct PrimaryId {
    QLocale::Language language;
    uint16_t primary;
};
constexpr PrimaryId kPrimaryIds[] = {
    {QLocale::Arabic, 0x01},     {QLocale::Bulgarian, 0x02},  {QLocale::Catalan, 0x03},
    {QLocale::Czech, 0x05},      {QLocale::Danish, 0x06},     {QLocale::German, 0x07},
    {QLocale::Greek, 0x08},      {QLocale::Spanish, 0x0A},    {QLocale::Finnish, 0x0B},
    {QLocale::French, 0x0C},     {QLocale::Hebrew, 0x0D},     {QLocale::Hungarian, 0x0E},
    {QLocale::Icelandic, 0x0F},  {QLocale::Italian, 0x10},    {QLocale::Japanese, 0x11},
    {QLocale::Korean, 0x12},     {QLocale::Dutch, 0x13},      {QLocale::NorwegianBokmal, 0x14},
    {QLocale::Polish, 0x15},     {QLocale::Romanian, 0x18},   {QLocale::Russian, 0x19},
    {QLocale::Croatian, 0x1A},   {QLocale::Slovak, 0x1B},     {QLocale::Albanian, 0x1C},
    {QLocale::Swedish, 0x1D},    {QLocale::Thai, 0x1E},       {QLocale::Turkish, 0x1F},
    {QLocale::Urdu, 0x20},       {QLocale::Indonesian, 0x21}, {QLocale::Ukrainian, 0x22},
    {QLocale::Belarusian, 0x23}, {QLocale::Slovenian, 0x24},  {QLocale::Estonian, 0x25},
    {QLocale::Latvian, 0x26},    {QLocale::Lithuanian, 0x27}, {QLocale::Persian, 0x29},
    {QLocale::Vietnamese, 0x2A}, {QLocale::Hindi, 0x39},      {QLocale::Malay, 0x3E},
};

// The setting wins only when it names a table; -1 or any other value falls back to the system
// table.
void ChooseTables(uint16_t systemLangId) {
    LanguageState& s = State();
    s.systemLangId = systemLangId;
    s.system = SystemTextTableIndex(systemLangId);
    s.active = Table(s.setting) ? s.setting : s.system;
}

}  // namespace

// With no active table even a bad index yields empty text, because that check comes first.
QString LanguageText(int index) {
    const int active = State().active;
    if (!Table(active)) return QString();
    if (index < 0) return QStringLiteral("[???]");
    if (index >= kTextCount) return FormatText("[%d]", index);
    return TableText(active, index);
}

void SetActiveTable(int languageIndex) {
    State().active = Table(languageIndex) ? languageIndex : -1;
}

int ActiveLanguageIndex() {
    return State().active;
}

int SystemLanguageIndex() {
    return State().system;
}

QString LanguageName(int languageIndex) {
    return TableText(languageIndex, kTextLanguageName);
}

QString FontFace(int languageIndex) {
    return TableText(languageIndex, kTextFontFace);
}

QString SecondFontFace(int languageIndex) {
    return TableText(languageIndex, kTextSecondFontFace);
}

int TableCharset(int languageIndex) {
    const TextTable* table = Table(languageIndex);
    return table ? table->charset : kCharsetDefault;
}

// E.g. 0x0C04 splits into primary 0x04 and sub 3, giving Traditional Chinese. Any Portuguese id,
// including sub 2 (0x0816), gets the Brazilian Portuguese table.
int SystemTextTableIndex(uint16_t langId) {
    const uint16_t primary = langId & 0x3FF;
    const uint16_t sub = langId >> 10;
    if (primary == kPrimaryChinese) {
        const bool traditional = sub == 1 || sub == 3 || sub == 4 || sub == 5;
        return traditional ? kLanguageTraditionalChinese : kLanguageSimplifiedChinese;
    }
    if (primary == kPrimaryPortuguese) return kLanguageBrazilianPortuguese;
    return kLanguageEnglish;
}

// Portuguese outside Brazil gets sub-language 2. Languages found in kPrimaryIds get sub 1.
uint16_t LanguageIdForLocale(const QLocale& locale) {
    switch (locale.language()) {
        case QLocale::Chinese: return ChineseLangId(locale);
        case QLocale::Portuguese:
            return locale.territory() == QLocale::Brazil ? MakeLangId(kPrimaryPortuguese, 1)
                                                         : MakeLangId(kPrimaryPortuguese, 2);
        default: break;
    }
    for (const PrimaryId& p : kPrimaryIds)
        if (p.language == locale.language()) return MakeLangId(p.primary, 1);
    return kLangIdEnglishUs;
}

uint16_t SystemLanguageId() {
    return LanguageIdForLocale(QLocale::system());
}

// E.g. a Simplified Chinese system with English active and a UI face that is neither English's
// font face nor the universal face gives the Simplified Chinese table's charset.
int UiCharset(const QString& uiFontFace) {
    const LanguageState& s = State();
    if (!Table(s.active)) return kCharsetDefault;
    const bool systemChinese =
        s.system == kLanguageSimplifiedChinese || s.system == kLanguageTraditionalChinese;
    if (systemChinese && uiFontFace != FontFace(s.active) &&
        uiFontFace != QLatin1String(kUniversalFontFace))
        return TableCharset(s.system);
    return TableCharset(s.active);
}

int LanguageIndex() {
    return State().setting;
}

void ChooseStartLanguage() {
    ChooseStartLanguage(SystemLanguageId());
}

// The setting must be read before ChooseTables, which picks the active table from it.
void ChooseStartLanguage(uint16_t systemLangId) {
    State().setting = ReadSettingInt(MainSettingsFile(), QStringLiteral("Setting"),
                                     QStringLiteral("Language"), -1);
    ChooseTables(systemLangId);
}

// The tables are chosen again before the write, so the new language is active even when the file
// write fails. When ChooseStartLanguage never ran, the current system locale's id is used.
bool SaveLanguageIndex(int index) {
    LanguageState& s = State();
    if (index == s.setting) return true;
    s.setting = index;
    ChooseTables(s.systemLangId.value_or(SystemLanguageId()));
    return WriteSettingInt(MainSettingsFile(), QStringLiteral("Setting"),
                           QStringLiteral("Language"), index);
}

}  // namespace z310
