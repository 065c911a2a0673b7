// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "base/keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace z310 {

namespace {

// Opened once on first use and kept open; when DISPLAY is unset or the open fails it stays null
// for the whole run.
Display* KeyDisplay() {
    static Display* display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    return display;
}

// Letters map to lower-case keysyms, 'C' giving XK_c; 0x70 to 0x87 run through XK_F1 to XK_F24, so
// 0x74 is XK_F5; 0x60 to 0x69 are keypad digits. Codes not listed give NoSymbol.
KeySym KeySymOf(int vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    switch (vk) {
        case 0x08: return XK_BackSpace;
        case 0x09: return XK_Tab;
        case 0x0D: return XK_Return;
        case 0x13: return XK_Pause;
        case 0x14: return XK_Caps_Lock;
        case 0x1B: return XK_Escape;
        case 0x20: return XK_space;
        case 0x21: return XK_Prior;
        case 0x22: return XK_Next;
        case 0x23: return XK_End;
        case 0x24: return XK_Home;
        case 0x25: return XK_Left;
        case 0x26: return XK_Up;
        case 0x27: return XK_Right;
        case 0x28: return XK_Down;
        case 0x2C: return XK_Print;
        case 0x2D: return XK_Insert;
        case 0x2E: return XK_Delete;
        case 0x5B: return XK_Super_L;
        case 0x5C: return XK_Super_R;
        case 0x5D: return XK_Menu;
        case 0x6A: return XK_KP_Multiply;
        case 0x6B: return XK_KP_Add;
        case 0x6D: return XK_KP_Subtract;
        case 0x6E: return XK_KP_Decimal;
        case 0x6F: return XK_KP_Divide;
        case 0x90: return XK_Num_Lock;
        case 0x91: return XK_Scroll_Lock;
        case kVkLShift: return XK_Shift_L;
        case kVkRShift: return XK_Shift_R;
        case kVkLControl: return XK_Control_L;
        case kVkRControl: return XK_Control_R;
        case kVkLMenu: return XK_Alt_L;
        case kVkRMenu: return XK_Alt_R;
        default: return NoSymbol;
    }
}

// keys is the 256-bit map from XQueryKeymap, one bit per keycode: keycode 50 is bit 2 of byte 6.
// Keycode 0 means no key carries the keysym.
bool KeySymDown(Display* d, const char keys[32], KeySym sym) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    return code != 0 && (keys[code / 8] & (1 << (code % 8)));
}

}  // namespace

bool IsKeyDown(int vk) {
    Display* d = KeyDisplay();
    if (!d) return false;
    // Mouse buttons are not in the keymap, so they are read from the pointer's button mask.
    if (vk == kVkLButton || vk == kVkRButton || vk == kVkMButton) {
        Window root, child;
        int rx, ry, wx, wy;
        unsigned mask = 0;
        // XQueryPointer returns False when the pointer is on another screen; the button then
        // counts as up.
        if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask))
            return false;
        // Logical buttons already follow the user's mapping: button 1 is the primary one.
        const unsigned want = vk == kVkLButton   ? Button1Mask
                              : vk == kVkRButton ? Button3Mask
                                                 : Button2Mask;
        return mask & want;
    }
    char keys[32];
    XQueryKeymap(d, keys);
    // The side-neutral codes count the key as down when either the left or the right key is down.
    switch (vk) {
        case kVkShift: return KeySymDown(d, keys, XK_Shift_L) || KeySymDown(d, keys, XK_Shift_R);
        case kVkControl:
            return KeySymDown(d, keys, XK_Control_L) || KeySymDown(d, keys, XK_Control_R);
        case kVkMenu: return KeySymDown(d, keys, XK_Alt_L) || KeySymDown(d, keys, XK_Alt_R);
        default: {
            // A code with no keysym reads as up.
            const KeySym sym = KeySymOf(vk);
            return sym != NoSymbol && KeySymDown(d, keys, sym);
        }
    }
}

}  // namespace z310
