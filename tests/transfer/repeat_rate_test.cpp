// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/x11/repeat_rate.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

namespace z310 {
namespace {

TEST(RepeatRateX11, SetsTheDisplaysAutoRepeat) {
    // Without a display there is no X server, so the test is skipped rather than failed.
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "DISPLAY is not set: no X server to set the repeat rate of";
    X11RepeatRate x11;
    ASSERT_TRUE(x11.Available()) << "cannot open the X display " << std::getenv("DISPLAY");
    int delay = 0, interval = 0;
    // The current delay and interval are kept so the last line can write them back unstored.
    ASSERT_TRUE(x11.Read(&delay, &interval));
    // SetWindowsRepeatDelay and SetWindowsRepeatSpeed now act on this display until the nullptr
    // call below.
    SetRepeatRate(&x11);
    const struct {
        int delay, speed, delayMs, intervalMs;
    } cases[] = {{0, 0, 250, 400}, {2, 15, 750, 63}, {3, 31, 1000, 33}, {1, 31, 500, 33}};
    for (const auto& c : cases) {
        EXPECT_TRUE(SetWindowsRepeatDelay(c.delay, false));
        EXPECT_TRUE(SetWindowsRepeatSpeed(c.speed, true));
        int d = 0, i = 0;
        ASSERT_TRUE(x11.Read(&d, &i));
        EXPECT_EQ(d, c.delayMs) << c.delay;
        EXPECT_EQ(i, c.intervalMs) << c.speed;
    }
    // Delay 4 and speed -1 are out of range and refused.
    EXPECT_FALSE(SetWindowsRepeatDelay(4, true));
    EXPECT_FALSE(SetWindowsRepeatSpeed(-1, true));
    SetRepeatRate(nullptr);
    EXPECT_TRUE(x11.Write(delay, interval, false));
}

// The session is the one the program's windows are on: offscreen there is none to set.
TEST(RepeatRateX11, AvailableOnlyWhereTheWindowsAreOnX11) {
    // Availability follows Qt's platform plugin, where only "xcb" counts. A display that cannot be
    // opened is never available.
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    EXPECT_EQ(TheRepeatRate().Available(), onX11);
    if (!onX11) {
        EXPECT_FALSE(SetWindowsRepeatDelay(1, true));
    }
    X11RepeatRate none(":no-such-display");
    EXPECT_FALSE(none.Available());
}

}  // namespace
}  // namespace z310
