// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

struct _XDisplay;
struct _XkbDesc;

namespace z310 {

// The names the keyboard layout in use gives the keys, by PC scan code (set 1, without the
// E0 prefix; extended: the key sends it with the prefix).
class KeyNames {
public:
    virtual ~KeyNames() = default;
    virtual bool Available() const = 0;
    // Empty when the key has no name in the layout.
    virtual QString NameOf(int scan, bool extended) = 0;
};

// The keys of the core keyboard of one X display, named from the keysyms of its XKB keymap
// in the group in use. A character key is named by its character, upper-cased ("A", "1",
// ";"), from the first level, or the second where the first has no printable character (a
// dead key, a keypad key without Num Lock). Keypad keys get "Num " in front ("Num 7", "Num
// *", "Num Enter"). Other keys get words made from the keysym's name: a few names the user
// would not recognise are replaced ("Prior" is "Page Up", "ISO_Level3_Shift" "AltGr"), an
// "_L" or "_R" ending becomes "Left" or "Right" in front, "XF86" is dropped and the rest cut
// at its capitals ("XF86AudioMute" is "Audio Mute"), underscores become spaces.
class X11KeyNames final : public KeyNames {
public:
    // displayName as XOpenDisplay takes it; nullptr means $DISPLAY.
    explicit X11KeyNames(const char* displayName = nullptr);
    ~X11KeyNames() override;
    X11KeyNames(const X11KeyNames&) = delete;
    X11KeyNames& operator=(const X11KeyNames&) = delete;

    bool Available() const override { return display_ != nullptr; }
    QString NameOf(int scan, bool extended) override;

private:
    bool RefreshKeymap();

    _XDisplay* display_ = nullptr;
    _XkbDesc* keymap_ = nullptr;
    int xkbEventType_ = -1;
};

// The session the program's windows are in: the X11 display's layout when they are on X11,
// else a service without names. A test may install its own (nullptr goes back to the
// session's).
KeyNames& TheKeyNames();
void SetKeyNames(KeyNames* service);

// The Linux input key code (KEY_A = 30 ...) of the key that sends set-1 scan code `scan`,
// with the E0 prefix when extended; 0 when there is none. The scan codes follow the
// low-level key events the key tables were written for, where Pause is 0x45 and Num Lock
// E0 0x45 (the keyboard itself sends Num Lock as 0x45); the Korean keys are 0xF1 (Hanja)
// and 0xF2 (Hangul), also taken as 0x71 and 0x72.
int LinuxKeyOfScan(int scan, bool extended);

// The low-level key event an X keycode of an evdev keymap (the Linux key code + 8, what
// QKeyEvent::nativeScanCode() gives under xcb) stands for: its set-1 scan code and event
// flags. Right Shift comes as E0 0x36, as in those events; media and browser keys come
// with their E0 scan code and flags extended and injected. False for keycodes outside
// 8..255 and keys without a set-1 code.
bool ScanOfX11Keycode(int keycode, int* scan, int* flags);

}  // namespace z310
