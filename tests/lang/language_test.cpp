// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "lang/language.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "../support/test_env.h"
#include "base/ini.h"

namespace z310 {
namespace {

// Tests how the language module turns its shared state into texts and settings. LanguageText reads
// from whichever table SetActiveTable or ChooseStartLanguage last made active. Windows language
// ids and locales are mapped to one of the tables. The start language comes from config_main.ini's
// [Setting] Language value together with the system id, and SaveLanguageIndex writes that value
// back. UiCharset picks a charset from the font face and the tables in use. Each test sets the
// active table itself, because the state outlives a test.
TEST(LanguageText, IndexOutsideTheTable) {
    SetActiveTable(kLanguageEnglish);
    EXPECT_EQ(LanguageText(285), QStringLiteral("[285]"));
    EXPECT_EQ(LanguageText(100000), QStringLiteral("[100000]"));
    EXPECT_EQ(LanguageText(-1), QStringLiteral("[???]"));
    EXPECT_EQ(LanguageText(-285), QStringLiteral("[???]"));
    EXPECT_EQ(LanguageText(284).left(10), QStringLiteral("There are "));
}

TEST(LanguageText, EmptyWithoutActiveTable) {
    // kLanguageCount names no table, so nothing is active: ActiveLanguageIndex is -1, even the
    // bracket markers give way to empty text, and UiCharset falls back to kCharsetDefault.
    SetActiveTable(kLanguageCount);
    EXPECT_EQ(ActiveLanguageIndex(), -1);
    for (int index : {-1, 5, 285}) EXPECT_TRUE(LanguageText(index).isEmpty()) << index;
    EXPECT_EQ(UiCharset(QStringLiteral("Arial")), kCharsetDefault);
}

// In these cases the Chinese ids go to Traditional Chinese for sub-languages 1, 3, 4 and 5 and to
// Simplified Chinese for 0, 2 and 0x1F. Both Portuguese ids give the Brazilian table, and every
// other id, 0 included, gives English.
TEST(SystemLanguage, TableFromLanguageId) {
    const struct {
        uint16_t langId;
        int table;
    } cases[] = {
        {0x0404, kLanguageTraditionalChinese},  // Taiwan
        {0x0C04, kLanguageTraditionalChinese},  // Hong Kong
        {0x1004, kLanguageTraditionalChinese},  // Singapore
        {0x1404, kLanguageTraditionalChinese},  // Macau
        {0x0804, kLanguageSimplifiedChinese},   // mainland
        {0x0004, kLanguageSimplifiedChinese},   // neutral Chinese
        {0x7C04, kLanguageSimplifiedChinese},   // sub-language 0x1F
        {0x0416, kLanguageBrazilianPortuguese},
        {0x0816, kLanguageBrazilianPortuguese},
        {0x0407, kLanguageEnglish},
        {0x0409, kLanguageEnglish},
        {0x0411, kLanguageEnglish},
        {0x0000, kLanguageEnglish},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemTextTableIndex(c.langId), c.table) << std::hex << c.langId;
}

// LanguageIdForLocale does not always keep the country: en_GB and the C locale both give 0x0409,
// while pt_PT keeps 0x0816. de_DE and ja_JP get their own ids yet still land on the English table.
TEST(SystemLanguage, IdFromLocale) {
    const struct {
        const char* locale;
        uint16_t langId;
        int table;
    } cases[] = {
        {"zh_TW", 0x0404, kLanguageTraditionalChinese},
        {"zh_HK", 0x0C04, kLanguageTraditionalChinese},
        {"zh_SG", 0x1004, kLanguageTraditionalChinese},
        {"zh_MO", 0x1404, kLanguageTraditionalChinese},
        {"zh_CN", 0x0804, kLanguageSimplifiedChinese},
        {"pt_BR", 0x0416, kLanguageBrazilianPortuguese},
        {"pt_PT", 0x0816, kLanguageBrazilianPortuguese},
        {"de_DE", 0x0407, kLanguageEnglish},
        {"en_GB", 0x0409, kLanguageEnglish},
        {"ja_JP", 0x0411, kLanguageEnglish},
        {"C", 0x0409, kLanguageEnglish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const uint16_t id = LanguageIdForLocale(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(id, c.langId);
        EXPECT_EQ(SystemTextTableIndex(id), c.table);
    }
}

// A temporary program folder with an optional config_main.ini.
class LanguageSetting : public ::testing::Test {
protected:
    // ConfigPath is joined without a separator, so it is taken to end in one.
    QString SettingsFile() const { return folder_.ConfigPath() + "config_main.ini"; }

    // ASSERT_TRUE in a void helper leaves only the helper, so the test goes on even if the file
    // did not open.
    void WriteSettings(const QByteArray& text) {
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A missing file reads as an empty array, which fails a comparison instead of crashing.
    QByteArray ReadSettings() const {
        QFile file(SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::ProgramFolderScope folder_;
};

// Each case gives the file contents (or no file), the system id, the stored setting expected and
// the active table expected. The section and key names match whatever their case, and spaces
// around '=' are allowed. "two", "2x", a missing key or a missing section all give setting -1 and
// the system table. -7 is stored as it stands, yet the active table still follows the system id
// 0x0416.
TEST_F(LanguageSetting, StartUpChoice) {
    const struct {
        std::optional<QByteArray> file;
        uint16_t systemLangId;
        int setting;
        int active;
    } cases[] = {
        {std::nullopt, 0x0C04, -1, kLanguageTraditionalChinese},
        {std::nullopt, 0x0407, -1, kLanguageEnglish},
        {"[Setting]\nLanguage=3\n", 0x0804, 3, kLanguageBrazilianPortuguese},
        {"[setting]\nlanguage = 0\n", 0x0804, 0, kLanguageEnglish},
        {"[Setting]\nLanguage=4\n", 0x0804, 4, kLanguageSimplifiedChinese},
        {"[Setting]\nLanguage=-7\n", 0x0416, -7, kLanguageBrazilianPortuguese},
        {"[Setting]\nLanguage=two\n", 0x0404, -1, kLanguageTraditionalChinese},
        {"[Setting]\nLanguage=2x\n", 0x0409, -1, kLanguageEnglish},
        {"[Setting]\nOther=1\n", 0x0804, -1, kLanguageSimplifiedChinese},
        {"[Other]\nLanguage=2\n", 0x0409, -1, kLanguageEnglish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.value_or("(no file)").toStdString());
        // Removed before each case so the previous case's file does not leak in; a file is written
        // only when the case has one.
        QFile::remove(SettingsFile());
        if (c.file) WriteSettings(*c.file);
        ChooseStartLanguage(c.systemLangId);
        EXPECT_EQ(LanguageIndex(), c.setting);
        EXPECT_EQ(ActiveLanguageIndex(), c.active);
        EXPECT_EQ(SystemLanguageIndex(), SystemTextTableIndex(c.systemLangId));
    }
}

// With no file, the start-up choice from 0x0404 writes nothing. The first save creates the file. A
// default of 99 makes a missing key fail the check rather than pass as some table.
TEST_F(LanguageSetting, MissingFileIsCreatedOnFirstChange) {
    ChooseStartLanguage(0x0404);
    EXPECT_FALSE(QFile::exists(SettingsFile()));

    EXPECT_TRUE(SaveLanguageIndex(kLanguageEnglish));
    EXPECT_EQ(ActiveLanguageIndex(), kLanguageEnglish);
    EXPECT_EQ(ReadSettingInt(SettingsFile(), "Setting", "Language", 99), kLanguageEnglish);

    // Back to following the system: the system table chosen at start applies again.
    EXPECT_TRUE(SaveLanguageIndex(-1));
    EXPECT_EQ(ActiveLanguageIndex(), kLanguageTraditionalChinese);
    EXPECT_EQ(ReadSettingInt(SettingsFile(), "Setting", "Language", 99), -1);
}

// Saving the value already stored returns true and leaves the bytes untouched. Saving another
// value rewrites the file, keeping the comment line and replacing the value.
TEST_F(LanguageSetting, UnchangedLanguageLeavesTheFileAlone) {
    // Line feeds only: a rewrite would end the lines with CR LF.
    const QByteArray original = "; chosen by hand\n[Setting]\nLanguage=1\n";
    WriteSettings(original);
    ChooseStartLanguage(0x0409);
    ASSERT_EQ(ActiveLanguageIndex(), kLanguageSimplifiedChinese);

    EXPECT_TRUE(SaveLanguageIndex(kLanguageSimplifiedChinese));
    EXPECT_EQ(ReadSettings(), original);

    EXPECT_TRUE(SaveLanguageIndex(kLanguageBrazilianPortuguese));
    EXPECT_EQ(ActiveLanguageIndex(), kLanguageBrazilianPortuguese);
    EXPECT_EQ(ReadSettings(), QByteArray("; chosen by hand\r\n[Setting]\r\nLanguage=3\r\n"));
}

// With the config folder gone the write cannot happen, so SaveLanguageIndex reports false.
TEST_F(LanguageSetting, UnwritableFileIsReported) {
    ChooseStartLanguage(0x0409);
    ASSERT_TRUE(QDir(folder_.ConfigPath()).removeRecursively());
    EXPECT_FALSE(SaveLanguageIndex(kLanguageTraditionalChinese));
    // The choice still holds for this run.
    EXPECT_EQ(ActiveLanguageIndex(), kLanguageTraditionalChinese);
}

// The charset depends on the face, the active table and the system table. With English active on a
// 0x0804 system, Arial and Arial Unicode MS give the default charset but Noto Sans gives GB2312.
// With the Brazilian table active, DejaVu Sans gives Big5 on a 0x0C04 system but East Europe on a
// 0x0416 system.
TEST_F(LanguageSetting, UiCharsetFollowsTheFaceInUse) {
    const struct {
        uint16_t systemLangId;
        int setting;
        const char* face;
        int charset;
    } cases[] = {
        {0x0409, kLanguageTraditionalChinese, "Noto Sans", kCharsetChineseBig5},
        {0x0804, kLanguageEnglish, "Arial", kCharsetDefault},
        {0x0804, kLanguageEnglish, "Arial Unicode MS", kCharsetDefault},
        {0x0804, kLanguageEnglish, "Noto Sans", kCharsetGb2312},
        {0x0C04, kLanguageBrazilianPortuguese, "DejaVu Sans", kCharsetChineseBig5},
        {0x0416, kLanguageBrazilianPortuguese, "DejaVu Sans", kCharsetEastEurope},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        // Opening WriteOnly truncates, so each case replaces the previous file.
        WriteSettings("[Setting]\nLanguage=" + QByteArray::number(c.setting) + "\n");
        ChooseStartLanguage(c.systemLangId);
        EXPECT_EQ(UiCharset(QString::fromLatin1(c.face)), c.charset);
    }
}

}  // namespace
}  // namespace z310
