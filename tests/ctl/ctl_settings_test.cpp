// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ctl/ctl_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

#include "model/backlight.h"
#include "model/profile_store.h"

namespace z310::ctl {
namespace {

// EffectWord gives a distinct word for each index below kEffectCount. The index is not the effect
// code: EffectWord(13) is "starry", while "starry" parses to code 9.
TEST(CtlSettings, EffectWordsAndCodes) {
    QSet<QString> words;
    for (int i = 0; i < kEffectCount; ++i) words.insert(EffectWord(i));
    EXPECT_EQ(words.size(), kEffectCount);
    EXPECT_EQ(EffectWord(13), "starry");
    EXPECT_EQ(EffectWord(0), "trial-of-light");

    struct Case {
        const char* word;
        int code;
    };
    // Matching ignores case and accepts single spaces for dashes, but "trial of  light" with two
    // spaces fails. Digits give codes 0 to 17 directly. 18, -1, the prefix "star" and the empty
    // word all give -1.
    const Case cases[] = {
        {"starry", 9},
        {"Starry", 9},
        {"trial-of-light", 4},
        {"Trial of light", 4},
        {"zhongzhichengcheng", 17},
        {"9", 9},
        {"0", 0},
        {"17", 17},
        {"18", -1},
        {"-1", -1},
        {"star", -1},
        {"", -1},
        {"trial of  light", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(EffectCodeOfWord(c.word), c.code) << c.word;
}

TEST(CtlSettings, ChangeActsAsThePagesDo) {
    SettingsChange change;
    QString error;
    ASSERT_TRUE(ParseSettingsWords({"effect", "starry", "brightness", "3", "colour", "2", "speed",
                                    "0", "rollover", "16", "game-mode", "on", "repeat", "2", "10"},
                                   change, error))
        << error.toStdString();
    // The record is set up so the apply has something to undo: custom lighting on, level changed
    // off, and group 1's variant at 2.
    ProfileRecord record;
    BuildDefaultRecord(record, 0);
    record.settingsBlock[settings_block::kCustomLighting] = 1;
    record.settingsBlock[settings_block::kLevelChanged] = 0;
    record.settingsBlock[settings_block::kEffectVariants + 1] = 2;
    ApplySettingsChange(change, record);
    const auto& s = record.settingsBlock;
    // Starry sets group 4 with variant 1 and leaves group 1's variant alone. It clears custom
    // lighting and sets level changed, just as a brightness change does.
    EXPECT_EQ(s[settings_block::kEffectGroup], 4);
    EXPECT_EQ(s[settings_block::kEffectVariants + 4], 1);
    EXPECT_EQ(s[settings_block::kEffectVariants + 1], 2);  // other groups keep their variant
    EXPECT_EQ(s[settings_block::kCustomLighting], 0);
    EXPECT_EQ(s[settings_block::kBrightness], 3);
    EXPECT_EQ(s[settings_block::kLevelChanged], 1);
    EXPECT_EQ(s[settings_block::kBasicColour], 1);  // swatch 2
    EXPECT_EQ(s[settings_block::kEffectSpeed], 0);
    // The word 16 for rollover is stored as 0, and the swatch word 2 as byte 1.
    EXPECT_EQ(s[settings_block::kRollover], 0);
    EXPECT_EQ(s[settings_block::kGameMode], 1);
    EXPECT_EQ(record.RepeatDelay(), 2);
    EXPECT_EQ(record.RepeatSpeed(), 10);

    // Only what is named changes.
    ProfileRecord untouched;
    BuildDefaultRecord(untouched, 0);
    ProfileRecord other = untouched;
    // change is reset so that only game-mode is named. Applying off to a default record leaves it
    // byte for byte equal, so the default already has game mode off.
    ASSERT_TRUE(ParseSettingsWords({"game-mode", "off"}, change = {}, error));
    ApplySettingsChange(change, other);
    EXPECT_EQ(other, untouched);
}

TEST(CtlSettings, KeyWords) {
    KeyChange change;
    QString error;
    // Key words count from 1 and change.key counts from 0, so 4 becomes 3. A text value that
    // starts with dashes is still taken as text.
    ASSERT_TRUE(ParseKeyWords({"4", "text", "--x"}, change, error));
    EXPECT_EQ(change.key, 3);
    EXPECT_EQ(change.kind, KeyChange::Kind::Text);
    ASSERT_TRUE(ParseKeyWords({"1", "launch", "tools/run"}, change, error));
    // A relative launch path is made absolute against the current directory. A bare name, an
    // absolute path and a URL are kept as typed.
    EXPECT_EQ(change.value, QDir::current().absoluteFilePath("tools/run"));
    for (const char* kept : {"firefox", "/usr/bin/true", "https://example.org/a/b"}) {
        ASSERT_TRUE(ParseKeyWords({"1", "launch", kept}, change, error));
        EXPECT_EQ(change.value, kept);
    }
}

}  // namespace
}  // namespace z310::ctl
