// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/key_codes.h"
#include "platform/x11/key_names.h"

namespace z310 {
namespace {

// The X server's own layout: the test's Xvfb starts with the US one.
class KeyNamesX11 : public ::testing::Test {
protected:
    // Runs the key-name lookups against the X server's own layout instead of the fake one. One
    // X11KeyNames is shared by the whole suite, created once with up to five attempts until it
    // reports itself available; each test then skips when DISPLAY is unset or empty, fails when
    // the display still could not be opened, and otherwise installs it with SetKeyNames and clears
    // it afterwards.
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) return;
        // A loaded Xvfb now and then resets a new connection; that is not what is tested.
        for (int attempt = 0; attempt < 5 && !(names_ && names_->Available()); ++attempt)
            names_ = std::make_unique<X11KeyNames>();
    }
    static void TearDownTestSuite() { names_.reset(); }
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
            GTEST_SKIP() << "DISPLAY is not set: no X server to ask for key names";
        ASSERT_TRUE(names_ && names_->Available())
            << "cannot open the X display " << std::getenv("DISPLAY");
        SetKeyNames(names_.get());
    }
    void TearDown() override { SetKeyNames(nullptr); }
    static std::unique_ptr<X11KeyNames> names_;
};

std::unique_ptr<X11KeyNames> KeyNamesX11::names_;

// Names are the X server's, not the table's, such as Right Shift rather than R-SHIFT; scan 0x55
// has no key and gives an empty name.
TEST_F(KeyNamesX11, KeysAreNamedFromTheLayout) {
    const struct {
        int scan;
        bool extended;
        const char* name;
    } cases[] = {
        {0x1E, false, "A"},           {0x02, false, "1"},        {0x27, false, ";"},
        {0x39, false, "Space"},       {0x01, false, "Esc"},      {0x2A, false, "Left Shift"},
        {0x36, false, "Right Shift"}, {0x49, true, "Page Up"},   {0x47, false, "Num 7"},
        {0x37, false, "Num *"},       {0x1C, true, "Num Enter"}, {0x3B, false, "F1"},
        {0x20, true, "Audio Mute"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names_->NameOf(c.scan, c.extended), QString::fromUtf8(c.name))
            << std::hex << c.scan << " " << c.extended;
    EXPECT_EQ(names_->NameOf(0x55, false), "");
}

// Mute keeps the table's name although the layout calls it Audio Mute, while A and Right Shift
// take the layout's names.
TEST_F(KeyNamesX11, RecordedKeysTakeTheLayoutsNames) {
    const NamedKeyCode a = KeyFromX11Keycode(38);
    EXPECT_EQ(a.code, 0x0004);
    EXPECT_EQ(a.name, "A");
    const NamedKeyCode mute = KeyFromX11Keycode(121);
    EXPECT_EQ(mute.code, 0x80E2);
    EXPECT_EQ(mute.name, "Mute");
    EXPECT_EQ(KeyNameOfCode(0x00E5).name, "Right Shift");
    EXPECT_EQ(KeyNameOfCode(0x0004).name, "A");
}

}  // namespace
}  // namespace z310
