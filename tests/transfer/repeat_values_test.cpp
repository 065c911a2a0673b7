// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include "keyboard_rig.h"

namespace z310 {
namespace {

// Delay values 0 to 3 give 250 to 1000 ms in steps of 250, and higher values give -1. Speed values
// 0 to 31 run from 400 down to 33 ms, and 32 or -1 give -1.
TEST(RepeatValues, WindowsUnitsInMilliseconds) {
    const struct {
        int value, delayMs, intervalMs;
    } cases[] = {{0, 250, 400}, {1, 500, 295}, {3, 1000, 194}, {4, -1, 165},
                 {15, -1, 63},  {31, -1, 33},  {32, -1, -1},   {-1, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(RepeatDelayMs(c.value), c.delayMs) << c.value;
        EXPECT_EQ(RepeatIntervalMs(c.value), c.intervalMs) << c.value;
    }
}

TEST(RepeatValues, SetOnlyWhenTheyDiffer) {
    test::FakeRepeatRate fake;
    SetRepeatRate(&fake);
    // Delay value 1 asks for 500 ms, the value already held, so that call writes nothing.
    fake.delay = 500;
    EXPECT_TRUE(SetWindowsRepeatDelay(1, true));
    EXPECT_TRUE(fake.writes.empty());
    EXPECT_TRUE(SetWindowsRepeatSpeed(31, false));
    // Speed 31 then writes once, carrying the held 500 ms delay and the store flag as passed.
    ASSERT_EQ(fake.writes.size(), 1u);
    EXPECT_EQ(fake.writes[0].delayMs, 500);
    EXPECT_EQ(fake.writes[0].intervalMs, 33);
    EXPECT_FALSE(fake.writes[0].store);
    EXPECT_FALSE(SetWindowsRepeatDelay(9, true));
    fake.available = false;
    EXPECT_FALSE(SetWindowsRepeatDelay(2, true));
    EXPECT_EQ(fake.writes.size(), 1u);
    // Unhooks the fake before it goes out of scope.
    SetRepeatRate(nullptr);
}

TEST(RepeatValues, OnlyAnOpenSupportedKeyboardChangesThem) {
    test::KeyboardRig k;
    // Before connection nothing is written, and savedRepeatDelay keeps 1; after connecting with
    // version 200 firmware, nothing is written either.
    k.keyboard->ApplyRepeatSettings(0);  // not connected
    EXPECT_TRUE(k.repeat.writes.empty());
    EXPECT_EQ(k.keyboard->savedRepeatDelay, 1);
    k.rig.keyboard().SetVersion(200);
    k.Connect();
    k.keyboard->ApplyRepeatSettings(0);
    EXPECT_TRUE(k.repeat.writes.empty());
}

}  // namespace
}  // namespace z310
