// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include "lang/language.h"
#include "lang/own_texts.h"

namespace z310 {
namespace {

// Checks the built-in text tables and the program's own texts. Each table has fixed entries: a
// name, two font faces and a charset. A table has a text exactly where English has one, and
// English keeps its wording to the letter. OwnLanguageText follows the active table, gives each
// table a wording of its own, and falls back to English when no table is active. FixedEntries
// holds the values expected for one table. SetActiveTable changes shared state, so each test sets
// the table it reads.
struct FixedEntries {
    int language;
    const char16_t* name;
    const char16_t* face;
    const char16_t* secondFace;
    int charset;
};

TEST(TextTables, FixedEntriesAndCharsets) {
    const FixedEntries cases[] = {
        {kLanguageEnglish, u"ENGLISH", u"Arial", u"Arial", 1},
        {kLanguageSimplifiedChinese, u"中文(简体)", u"微软雅黑体", u"Microsoft YaHei", 134},
        {kLanguageTraditionalChinese, u"中文(繁體)", u"微軟正黑體", u"Microsoft JhengHei", 136},
        {kLanguageBrazilianPortuguese, u"Brasileiro", u"Arial", u"Arial", 238},
    };
    for (const FixedEntries& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(LanguageName(c.language), QString::fromUtf16(c.name));
        EXPECT_EQ(FontFace(c.language), QString::fromUtf16(c.face));
        EXPECT_EQ(SecondFontFace(c.language), QString::fromUtf16(c.secondFace));
        EXPECT_EQ(TableCharset(c.language), c.charset);
        SetActiveTable(c.language);
        // The table's kTextLanguageName entry must equal its LanguageName, and kTextFontFile is
        // empty in each of these tables.
        EXPECT_EQ(LanguageText(kTextLanguageName), LanguageName(c.language));
        EXPECT_FALSE(LanguageText(0).isEmpty());
        EXPECT_TRUE(LanguageText(kTextFontFile).isEmpty());
    }
    // Indices outside the tables give an empty name and the default charset.
    EXPECT_TRUE(LanguageName(kLanguageCount).isEmpty());
    EXPECT_EQ(TableCharset(-1), kCharsetDefault);
}

// English has empty texts only at kTextFontFile and 78. Every table must be empty at those same
// places and nowhere else, with no leading or trailing whitespace. Index kTextCount reads "[285]"
// in every table, which ties kTextCount to 285.
TEST(TextTables, EveryTableHasATextWhereEnglishHasOne) {
    SetActiveTable(kLanguageEnglish);
    QStringList english;
    for (int i = 0; i < kTextCount; ++i) english << LanguageText(i);
    for (int i = 0; i < kTextCount; ++i)
        EXPECT_EQ(english[i].isEmpty(), i == kTextFontFile || i == 78) << i;

    for (int language = 0; language < kLanguageCount; ++language) {
        SetActiveTable(language);
        for (int i = 0; i < kTextCount; ++i) {
            const QString text = LanguageText(i);
            EXPECT_EQ(text.isEmpty(), english[i].isEmpty()) << language << " " << i;
            EXPECT_EQ(text, text.trimmed()) << language << " " << i;
        }
        EXPECT_EQ(LanguageText(kTextCount), QStringLiteral("[285]"));
    }
}

// Compared exactly, so the spelling of 159, the single ellipsis character of 222 and the quotes of
// 240 must stay as they are.
TEST(TextTables, EnglishKeepsItsOwnWording) {
    SetActiveTable(kLanguageEnglish);
    EXPECT_EQ(LanguageText(5), QStringLiteral("Configuration"));
    EXPECT_EQ(LanguageText(159), QStringLiteral("Key Combinnation"));
    EXPECT_EQ(LanguageText(222), QString::fromUtf16(u"Device initial…"));
    EXPECT_EQ(LanguageText(224), QStringLiteral("Data written in ..."));
    EXPECT_EQ(LanguageText(240), QStringLiteral("AT LEAST ONE BUTTON MUST BE \"CLICK\""));
    EXPECT_EQ(LanguageText(284),
              QStringLiteral("There are some errors in the device hardware, please contact the "
                             "dealer!"));
}

// Index -1 makes no table active, yet OwnLanguageText still answers, and its text equals the one
// English gives later. Each of these texts differs from table to table. Only the four that name a
// file carry a %1 placeholder.
TEST(OwnTexts, FollowTheActiveTableAndFallBackToEnglish) {
    const OwnText texts[] = {
        OwnText::ExitHeldWhileFlashing, OwnText::UpdateFailedTryAgain, OwnText::MacroNotWritten,
        OwnText::MacroImportRefused,    OwnText::TypingNeedsX11,       OwnText::SwitchingNeedsX11,
        OwnText::SettingsNotSaved,      OwnText::HelpMissing,          OwnText::NotOpened,
        OwnText::WithoutX11,            OwnText::WithoutX11SwitchingWorks,
        OwnText::NoKeyboard,            OwnText::NoKeyboardHowTo};
    SetActiveTable(-1);
    const QString english = OwnLanguageText(OwnText::UpdateFailedTryAgain);
    EXPECT_TRUE(english.startsWith("Not updated."));
    for (const OwnText text : texts) {
        QStringList seen;
        for (int language = 0; language < kLanguageCount; ++language) {
            SetActiveTable(language);
            const QString shown = OwnLanguageText(text);
            EXPECT_FALSE(shown.isEmpty()) << language;
            EXPECT_FALSE(seen.contains(shown)) << "untranslated in table " << language;
            const bool takesFile = text == OwnText::MacroNotWritten ||
                                   text == OwnText::MacroImportRefused ||
                                   text == OwnText::NotOpened ||
                                   text == OwnText::SettingsNotSaved;
            EXPECT_EQ(shown.contains("%1"), takesFile) << language;
            seen << shown;
        }
    }
    SetActiveTable(kLanguageEnglish);
    EXPECT_EQ(OwnLanguageText(OwnText::UpdateFailedTryAgain), english);
}

}  // namespace
}  // namespace z310
