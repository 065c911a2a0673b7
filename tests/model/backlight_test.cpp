// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/backlight.h"

#include <gtest/gtest.h>

#include "model/performance.h"

namespace z310 {
namespace {

namespace sb = settings_block;

// Tests the backlight model on a default profile 0 record: choosing an effect, reading back which
// effect entry, speed and colour index the settings allow, painting keys into the colour map, and
// the captions for key repeat delay and speed. Each test builds a fresh record through Default, so
// no case sees another's changes.
ProfileRecord Default() {
    ProfileRecord r;
    BuildDefaultRecord(r, 0);
    return r;
}

TEST(Backlight, ChoosingAnEffectSetsItsGroupAndVariantOnly) {
    ProfileRecord r = Default();
    // Turning custom lighting on and setting every group's variant to 2 gives a baseline, so the
    // checks below can show exactly which bytes ChooseEffect touches.
    r.settingsBlock[sb::kCustomLighting] = 1;
    for (int g = 0; g < kEffectGroups; ++g)
        r.settingsBlock[static_cast<size_t>(sb::kEffectVariants + g)] = 2;
    // Choosing effect 9 sets the group byte to 4 and only that group's variant to 1, and it also
    // clears custom lighting.
    ASSERT_TRUE(ChooseEffect(r, 9));  // "Starry"
    EXPECT_EQ(r.settingsBlock[sb::kEffectGroup], 4);
    EXPECT_EQ(r.settingsBlock[sb::kEffectVariants + 4], 1);
    for (int g : {0, 1, 2, 3, 5})
        EXPECT_EQ(r.settingsBlock[static_cast<size_t>(sb::kEffectVariants + g)], 2);
    EXPECT_EQ(r.settingsBlock[sb::kCustomLighting], 0);
    // CurrentEffectEntry reads back the entry that was just chosen, and the test compares that
    // entry's text id.
    EXPECT_EQ(kBacklightEffects[static_cast<size_t>(CurrentEffectEntry(r))].text, 279);
    // Effect 18 is refused, and the call returns false.
    EXPECT_FALSE(ChooseEffect(r, 18));
}

TEST(Backlight, WhatTheSettingsAllow) {
    // Each case sets group, variant, custom flag, basic colour and paint colour, then gives the
    // expected entry, whether speed applies, and the colour index, where -1 means the effect takes
    // no colour.
    const struct {
        int group, variant;
        bool custom;
        int basic, paint;
        int entry;
        bool speed;
        int colourIndex;
    } cases[] = {
        {0, 0, false, 3, 0, 0, true, -1},   // "Trial of light": no colour
        {0, 2, false, 3, 0, 2, false, 3},   // "Constantly bright": colour, no speed
        {4, 0, false, 3, 0, 12, true, -1},  // "Hundreds of flowers": swatches off
        {4, 0, true, 3, 6, 12, false, 6},   // custom: paint colour, never speed
        {7, 0, false, 3, 0, 0, true, -1},   // a group the keyboard made up reads as entry 0
        {2, 3, false, 3, 0, 0, true, -1},   // so does a variant out of range
    };
    for (const auto& c : cases) {
        ProfileRecord r = Default();
        r.settingsBlock[sb::kEffectGroup] = static_cast<uint8_t>(c.group);
        // A group at or past kEffectGroups has no variant byte, so the out-of-range case writes
        // none and does not reach past the variant bytes.
        if (c.group < kEffectGroups)
            r.settingsBlock[static_cast<size_t>(sb::kEffectVariants + c.group)] =
                static_cast<uint8_t>(c.variant);
        r.settingsBlock[sb::kCustomLighting] = c.custom;
        r.settingsBlock[sb::kBasicColour] = static_cast<uint8_t>(c.basic);
        r.paintColour = static_cast<uint8_t>(c.paint);
        SCOPED_TRACE(testing::Message() << "group " << c.group << " variant " << c.variant);
        EXPECT_EQ(CurrentEffectEntry(r), c.entry);
        EXPECT_EQ(SpeedApplies(r), c.speed);
        EXPECT_EQ(ColourIndexOf(r), c.colourIndex);
    }
}

TEST(Backlight, PaintingKeys) {
    ProfileRecord r = Default();
    uint8_t flags = 0;
    const int position = 12;  // column 1, row 4: map entry 37
    r.colourMap[37] = 0;
    r.paintColour = 2;
    // A click on an unlit key stores paintColour plus one (2 becomes 3), which keeps 0 free to
    // mean unlit.
    PaintKeyClick(r, position, flags);
    EXPECT_EQ(r.colourMap[37], 3);
    PaintKeyClick(r, position, flags);  // a lit key goes dark
    EXPECT_EQ(r.colourMap[37], 0);
    // A swatch is stored with the same plus-one offset (4 becomes 5), while holding Ctrl clears
    // the key instead.
    PaintKeysWithSwatch(r, position, 4, false, flags);
    EXPECT_EQ(r.colourMap[37], 5);
    PaintKeysWithSwatch(r, position, 4, true, flags);  // Ctrl held
    EXPECT_EQ(r.colourMap[37], 0);
    PaintKeysWithSwatch(r, position, 8, false, flags);  // the unlit swatch
    EXPECT_EQ(r.colourMap[37], 0);
    // A click with paint colour 8 leaves the key at 0, like the unlit swatch. Position 12 is not a
    // special position, so flags stay 0 through every paint call.
    r.paintColour = 8;
    PaintKeyClick(r, position, flags);
    EXPECT_EQ(r.colourMap[37], 0);
    EXPECT_EQ(flags, 0);
    r.colourMap[37] = 12;  // nonsense reads as unlit, so a click lights the key
    r.paintColour = 0;
    PaintKeyClick(r, position, flags);
    EXPECT_EQ(r.colourMap[37], 1);
}

TEST(Backlight, SpecialPositionsFlagTheirPainting) {
    const struct {
        int position;
        uint8_t flag;
    } cases[] = {{1, 0x08}, {5, 0x02}, {44, 0x04}, {0, 0}, {43, 0}};
    for (const auto& c : cases) {
        ProfileRecord r = Default();
        uint8_t flags = 0;
        PaintKeyClick(r, c.position, flags);
        EXPECT_EQ(flags, c.flag) << c.position;
    }
}

// The delay goes up 0.25 s per step (0 gives 0.25, 3 gives 1.00). The speed does not grow linearly
// (0 gives 2.50, 15 gives 15.81, 31 gives 30.00).
TEST(RepeatCaptions, FormatsAndSinglePrecisionRounding) {
    const struct {
        int value;
        const char* delay;
        const char* speed;
    } cases[] = {
        {0, "...0.25 Sec.", "...2.50 T/S."}, {1, "...0.50 Sec.", "...3.39 T/S."},
        {3, "...1.00 Sec.", "...5.16 T/S."}, {15, nullptr, "...15.81 T/S."},
        {31, nullptr, "...30.00 T/S."},
    };
    for (const auto& c : cases) {
        // Cases with a null delay check only the speed caption.
        if (c.delay) {
            EXPECT_EQ(RepeatDelayEnding(c.value), QString::fromLatin1(c.delay));
        }
        EXPECT_EQ(RepeatSpeedEnding(c.value), QString::fromLatin1(c.speed)) << c.value;
    }
}

}  // namespace
}  // namespace z310
