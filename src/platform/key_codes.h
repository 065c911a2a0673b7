// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <cstdint>

namespace z310 {

// A key code: bit 15 clear, a USB HID keyboard usage (page 7) in bits 7..0 (0x0004 A,
// 0x0028 Enter); bit 15 set, 0x8000 plus a consumer usage (page 12) of a media or browser
// key (0x80E2 mute). 0 is no key.
inline constexpr uint16_t kConsumerKeyBit = 0x8000;

// Variants of the scan table: the flags of a low-level key event (kKeyEventExtended,
// kKeyEventInjected of base/keys.h) shifted left by 8. Other combinations have no entry.
inline constexpr int kKeyVariantPlain = 0x0000;
inline constexpr int kKeyVariantExtended = 0x0100;
inline constexpr int kKeyVariantMedia = 0x1100;  // extended and injected: media keys

struct NamedKeyCode {
    QString name;  // empty when the key has none
    uint16_t code = 0;
};

struct NamedScanCode {
    QString name;
    int scan = 0;
    int variant = 0;
};

// The key of a low-level key event: its virtual-key code (only used for media keys that
// come without a scan code), set-1 scan code without prefix, and event flags. The name is
// the layout's name for the key, else the table's.
NamedKeyCode KeyFromEvent(int virtualKey, int scan, int flags);

// The key of a key event of the program's own windows on X11: the X keycode, as
// QKeyEvent::nativeScanCode() gives it under xcb. Same results as KeyFromEvent.
NamedKeyCode KeyFromX11Keycode(int keycode);

// The name, scan code and variant of a key code, for showing stored keys. Consumer keys
// are named by the table only.
NamedScanCode KeyNameOfCode(uint16_t code);

// The keyboard layout's name for a key of the plain or extended variant; empty otherwise
// and where the layout has none.
QString SystemKeyName(int scan, int variant);

// The text as a menu caption shows it: ampersands doubled, a lone "-" kept from becoming a
// separator.
QString MenuCaptionOf(const QString& text);

}  // namespace z310
