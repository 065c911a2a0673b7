// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/x11/key_names.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "base/keys.h"

namespace z310 {
namespace {

// Checks the two mappings between keyboard scan codes and Linux input key codes that the X key
// names rest on. LinuxKeyOfScan takes a scan code and whether it had the extended prefix;
// ScanOfX11Keycode takes an X keycode, which is the Linux code plus 8, and fills in the scan code
// and the event flags. Those flags use the same extended and media markers as key events, named
// kExt and kMediaFlags here.
constexpr int kExt = kKeyEventExtended;
constexpr int kMediaFlags = kKeyEventExtended | kKeyEventInjected;

// Several scans share one Linux key: plain 0x71 and 0x72 and extended 0xF1 and 0xF2 give Hanja and
// Hangul, and Right Shift is the same with or without the prefix. Scans without a key, such as
// extended 0x1E, 0x00, 0x80 or -1, give 0.
TEST(KeyNamesMapping, ScanCodesGiveTheirLinuxKeys) {
    const struct {
        int scan;
        bool extended;
        int linuxKey;
    } cases[] = {
        {0x01, false, KEY_ESC},
        {0x1E, false, KEY_A},
        {0x2B, false, KEY_BACKSLASH},
        {0x53, false, KEY_KPDOT},
        {0x58, false, KEY_F12},
        {0x1D, true, KEY_RIGHTCTRL},
        {0x48, true, KEY_UP},
        {0x53, true, KEY_DELETE},
        {0x56, false, KEY_102ND},
        {0x73, false, KEY_RO},
        {0x7D, false, KEY_YEN},
        {0x70, false, KEY_KATAKANAHIRAGANA},
        {0x79, false, KEY_HENKAN},
        {0x7B, false, KEY_MUHENKAN},
        {0xF1, true, KEY_HANJA},
        {0xF2, true, KEY_HANGEUL},
        {0x71, false, KEY_HANJA},
        {0x72, false, KEY_HANGEUL},
        {0x45, false, KEY_PAUSE},
        {0x45, true, KEY_NUMLOCK},
        {0x36, false, KEY_RIGHTSHIFT},
        {0x36, true, KEY_RIGHTSHIFT},
        {0x37, true, KEY_SYSRQ},
        {0x64, false, KEY_F13},
        {0x76, false, KEY_F24},
        {0x20, true, KEY_MUTE},
        {0x6B, true, KEY_COMPUTER},
        {0x6D, true, KEY_MEDIA},
        {0x1E, true, 0},
        {0x55, false, 0},
        {0x00, false, 0},
        {0x80, false, 0},
        {-1, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxKeyOfScan(c.scan, c.extended), c.linuxKey)
            << std::hex << c.scan << " " << c.extended;
}

// The reverse direction picks one scan for each shared key: Right Shift and Hanja come back
// extended, and media keys carry the media flags.
TEST(KeyNamesMapping, X11KeycodesGiveTheEventsOfTheirKeys) {
    const struct {
        int keycode, scan, flags;
    } cases[] = {
        {KEY_A + 8, 0x1E, 0},
        {KEY_RIGHTSHIFT + 8, 0x36, kExt},
        {KEY_NUMLOCK + 8, 0x45, kExt},
        {KEY_PAUSE + 8, 0x45, 0},
        {KEY_UP + 8, 0x48, kExt},
        {KEY_HANJA + 8, 0xF1, kExt},
        {KEY_MUTE + 8, 0x20, kMediaFlags},
        {KEY_VOLUMEUP + 8, 0x30, kMediaFlags},
        {KEY_NEXTSONG + 8, 0x19, kMediaFlags},
        {KEY_FILE + 8, 0x6B, kMediaFlags},
        {KEY_CONFIG + 8, 0x6D, kMediaFlags},
        {KEY_ZENKAKUHANKAKU + 8, 0x76, 0},
    };
    for (const auto& c : cases) {
        int scan = -1, flags = -1;
        ASSERT_TRUE(ScanOfX11Keycode(c.keycode, &scan, &flags)) << c.keycode;
        EXPECT_EQ(scan, c.scan) << c.keycode;
        EXPECT_EQ(flags, c.flags) << c.keycode;
    }
    int scan = 0, flags = 0;
    // Keycodes below 8, above 255, negative, or without a table key return false.
    for (const int keycode : {0, 7, KEY_UNDO + 8, 256, -8})
        EXPECT_FALSE(ScanOfX11Keycode(keycode, &scan, &flags)) << keycode;
}

// The key an X keycode stands for is the key its scan code is named from.
TEST(KeyNamesMapping, BothDirectionsAgree) {
    int keys = 0;
    for (int keycode = 8; keycode <= 255; ++keycode) {
        int scan = 0, flags = 0;
        if (!ScanOfX11Keycode(keycode, &scan, &flags)) continue;
        ++keys;
        // Only scans and flags are compared on the way back, not keycodes, so two keycodes sharing
        // a scan, such as KEY_FILE and KEY_COMPUTER on extended 0x6B, still agree.
        const int linuxKey = LinuxKeyOfScan(scan, flags & kKeyEventExtended);
        ASSERT_NE(linuxKey, 0) << keycode;
        int scanBack = 0, flagsBack = 0;
        ASSERT_TRUE(ScanOfX11Keycode(linuxKey + 8, &scanBack, &flagsBack)) << keycode;
        EXPECT_EQ(scanBack, scan) << keycode;
        EXPECT_EQ(flagsBack, flags) << keycode;
    }
    EXPECT_GT(keys, 100);
}

// A display that cannot be opened leaves the object unavailable, and it then names nothing.
TEST(KeyNamesMapping, WithoutADisplayThereAreNoNames) {
    X11KeyNames none(":no-such-display");
    EXPECT_FALSE(none.Available());
    EXPECT_EQ(none.NameOf(0x1E, false), "");
}

}  // namespace
}  // namespace z310
