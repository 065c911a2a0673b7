// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) clash with gtest's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>

#include "base/keys.h"

namespace z310 {
namespace {

// Presses keys and buttons in the X server with XTest and reads them back.
class KeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
        display_ = XOpenDisplay(nullptr);
        if (!display_) GTEST_SKIP() << "cannot open the X display";
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }
    void Key(KeySym sym, bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down, CurrentTime);
        XSync(display_, False);
    }
    void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(display_, button, down, CurrentTime);
        XSync(display_, False);
    }
    Display* display_ = nullptr;
};

TEST_F(KeysTest, KeysAndModifiers) {
    EXPECT_FALSE(IsKeyDown(kVkShift));
    Key(XK_Shift_L, true);
    EXPECT_TRUE(IsKeyDown(kVkShift));
    EXPECT_TRUE(IsKeyDown(kVkLShift));
    EXPECT_FALSE(IsKeyDown(kVkRShift));
    Key(XK_Shift_L, false);
    EXPECT_FALSE(IsKeyDown(kVkShift));
    Key(XK_a, true);
    EXPECT_TRUE(IsKeyDown('A'));
    EXPECT_FALSE(IsKeyDown('B'));
    Key(XK_a, false);
}

TEST_F(KeysTest, MouseButtons) {
    Button(1, true);
    EXPECT_TRUE(IsKeyDown(kVkLButton));
    EXPECT_FALSE(IsKeyDown(kVkRButton));
    Button(1, false);
    Button(3, true);
    EXPECT_TRUE(IsKeyDown(kVkRButton));
    EXPECT_FALSE(IsKeyDown(kVkLButton));
    Button(3, false);
    EXPECT_FALSE(IsKeyDown(kVkMButton));
}

}  // namespace
}  // namespace z310
