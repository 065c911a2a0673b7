// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/x11/key_names.h"

#include <linux/input-event-codes.h>

#include <QGuiApplication>
#include <cstdint>
#include <memory>

#include "base/keys.h"
#include "base/service_slot.h"

// After Qt: the X11 headers define macros (Bool, Status) that Qt's headers use as names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

namespace z310 {

namespace {

// X keycodes of an evdev keymap are the Linux key codes moved up by this.
constexpr int kEvdevKeycodeOffset = 8;
constexpr int kMinX11Keycode = 8;
constexpr int kMaxX11Keycode = 255;

constexpr int kPlain = 0;
constexpr int kExtended = kKeyEventExtended;
constexpr int kMedia = kKeyEventExtended | kKeyEventInjected;

struct Set1Key {
    int linuxKey;
    int scan;
    int flags;
};

// Keys whose Linux code is not their set-1 code. A key listed twice is found by its first
// entry when going from the Linux code to the scan code; the later ones are other codes the
// same key may send (forward: a scan code another source reports for it).
constexpr Set1Key kSet1Keys[] = {
    {KEY_RIGHTSHIFT, 0x36, kExtended},
    {KEY_RIGHTSHIFT, 0x36, kPlain},
    {KEY_PAUSE, 0x45, kPlain},
    {KEY_NUMLOCK, 0x45, kExtended},
    {KEY_SYSRQ, 0x37, kExtended},
    {KEY_SYSRQ, 0x54, kPlain},
    {KEY_KPEQUAL, 0x59, kPlain},
    {KEY_KPJPCOMMA, 0x5C, kPlain},
    {KEY_F13, 0x64, kPlain},
    {KEY_F14, 0x65, kPlain},
    {KEY_F15, 0x66, kPlain},
    {KEY_F16, 0x67, kPlain},
    {KEY_F17, 0x68, kPlain},
    {KEY_F18, 0x69, kPlain},
    {KEY_F19, 0x6A, kPlain},
    {KEY_F20, 0x6B, kPlain},
    {KEY_F21, 0x6C, kPlain},
    {KEY_F22, 0x6D, kPlain},
    {KEY_F23, 0x6E, kPlain},
    {KEY_KATAKANAHIRAGANA, 0x70, kPlain},
    {KEY_RO, 0x73, kPlain},
    {KEY_F24, 0x76, kPlain},
    {KEY_ZENKAKUHANKAKU, 0x76, kPlain},
    {KEY_HIRAGANA, 0x77, kPlain},
    {KEY_KATAKANA, 0x78, kPlain},
    {KEY_HENKAN, 0x79, kPlain},
    {KEY_MUHENKAN, 0x7B, kPlain},
    {KEY_YEN, 0x7D, kPlain},
    {KEY_KPCOMMA, 0x7E, kPlain},
    {KEY_HANJA, 0xF1, kExtended},
    {KEY_HANGEUL, 0xF2, kExtended},
    {KEY_HANJA, 0xF1, kPlain},
    {KEY_HANGEUL, 0xF2, kPlain},
    {KEY_HANJA, 0x71, kPlain},
    {KEY_HANGEUL, 0x72, kPlain},
    {KEY_KPENTER, 0x1C, kExtended},
    {KEY_RIGHTCTRL, 0x1D, kExtended},
    {KEY_KPSLASH, 0x35, kExtended},
    {KEY_RIGHTALT, 0x38, kExtended},
    {KEY_HOME, 0x47, kExtended},
    {KEY_UP, 0x48, kExtended},
    {KEY_PAGEUP, 0x49, kExtended},
    {KEY_LEFT, 0x4B, kExtended},
    {KEY_RIGHT, 0x4D, kExtended},
    {KEY_END, 0x4F, kExtended},
    {KEY_DOWN, 0x50, kExtended},
    {KEY_PAGEDOWN, 0x51, kExtended},
    {KEY_INSERT, 0x52, kExtended},
    {KEY_DELETE, 0x53, kExtended},
    {KEY_LEFTMETA, 0x5B, kExtended},
    {KEY_RIGHTMETA, 0x5C, kExtended},
    {KEY_COMPOSE, 0x5D, kExtended},
    {KEY_POWER, 0x5E, kExtended},
    {KEY_SLEEP, 0x5F, kExtended},
    {KEY_WAKEUP, 0x63, kExtended},
    {KEY_PREVIOUSSONG, 0x10, kMedia},
    {KEY_NEXTSONG, 0x19, kMedia},
    {KEY_MUTE, 0x20, kMedia},
    {KEY_CALC, 0x21, kMedia},
    {KEY_PLAYPAUSE, 0x22, kMedia},
    {KEY_STOPCD, 0x24, kMedia},
    {KEY_VOLUMEDOWN, 0x2E, kMedia},
    {KEY_VOLUMEUP, 0x30, kMedia},
    {KEY_HOMEPAGE, 0x32, kMedia},
    {KEY_SEARCH, 0x65, kMedia},
    {KEY_BOOKMARKS, 0x66, kMedia},
    {KEY_REFRESH, 0x67, kMedia},
    {KEY_STOP, 0x68, kMedia},
    {KEY_FORWARD, 0x69, kMedia},
    {KEY_BACK, 0x6A, kMedia},
    {KEY_COMPUTER, 0x6B, kMedia},
    // USB keyboards' "local machine browser" and "media select" reach Linux as these.
    {KEY_FILE, 0x6B, kMedia},
    {KEY_MEDIA, 0x6D, kMedia},
    {KEY_CONFIG, 0x6D, kMedia},
    {KEY_MAIL, 0x6C, kMedia},
};

// The keys of the original PC keyboard have the same code in set 1 and in Linux.
bool SameInBoth(int code) {
    const bool pcKey =
        (code >= KEY_ESC && code <= KEY_KPDOT) || (code >= KEY_102ND && code <= KEY_F12);
    return pcKey && code != KEY_RIGHTSHIFT && code != KEY_NUMLOCK;
}

// ---- keysyms to display names ----

using KeysymToUtf32 = uint32_t (*)(uint32_t);

// xkbcommon knows the characters of all keysyms; it is there wherever Qt runs on X11, but
// its development files need not be, so it is looked up at run time.
KeysymToUtf32 XkbcommonConverter() {
    static const KeysymToUtf32 converter = []() -> KeysymToUtf32 {
        void* lib = dlopen("libxkbcommon.so.0", RTLD_NOW | RTLD_LOCAL);
        return lib ? reinterpret_cast<KeysymToUtf32>(dlsym(lib, "xkb_keysym_to_utf32")) : nullptr;
    }();
    return converter;
}

char32_t CharacterOf(KeySym sym) {
    if (sym == NoSymbol) return 0;
    if (const KeysymToUtf32 convert = XkbcommonConverter())
        return static_cast<char32_t>(convert(static_cast<uint32_t>(sym)));
    // Without it: the Latin-1 keysyms are their characters, the Unicode ones carry theirs.
    constexpr KeySym kUnicodeKeysym = 0x01000000;
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
        return static_cast<char32_t>(sym);
    if ((sym & 0xFF000000) == kUnicodeKeysym && (sym & 0x00FFFFFF) <= 0x10FFFF)
        return static_cast<char32_t>(sym & 0x00FFFFFF);
    return 0;
}

bool Printable(char32_t c) {
    return c != 0 && QChar::isPrint(c) && !QChar::isSpace(c);
}

QString FromChar(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

struct Rename {
    const char* keysym;
    const char* words;
};

constexpr Rename kRenames[] = {
    {"Escape", "Esc"},         {"Return", "Enter"},         {"BackSpace", "Backspace"},
    {"space", "Space"},        {"Prior", "Page Up"},        {"Next", "Page Down"},
    {"Print", "Print Screen"}, {"Sys_Req", "Print Screen"}, {"ISO_Level3_Shift", "AltGr"},
    {"Multi_key", "Compose"},  {"ISO_Left_Tab", "Tab"},
};

// "HomePage" -> "Home Page".
QString CutAtCapitals(const QString& name) {
    QString words;
    for (int i = 0; i < name.size(); ++i) {
        if (i > 0 && name[i].isUpper() && (name[i - 1].isLower() || name[i - 1].isDigit()))
            words += ' ';
        words += name[i];
    }
    return words;
}

QString WordsOf(const QString& keysymName) {
    for (const Rename& r : kRenames)
        if (keysymName == QLatin1String(r.keysym)) return QString::fromLatin1(r.words);
    if (keysymName.startsWith(QLatin1String("KP_")))
        return QStringLiteral("Num ") + WordsOf(keysymName.mid(3));
    if (keysymName.startsWith(QLatin1String("XF86"))) return CutAtCapitals(keysymName.mid(4));
    QString name = keysymName;
    QString side;
    if (name.endsWith(QLatin1String("_L"))) side = QStringLiteral("Left ");
    if (name.endsWith(QLatin1String("_R"))) side = QStringLiteral("Right ");
    if (!side.isEmpty()) name.chop(2);
    name.replace('_', ' ');
    return side + name;
}

QString DisplayNameOf(KeySym first, KeySym second) {
    for (const KeySym sym : {first, second}) {
        const char32_t c = CharacterOf(sym);
        if (!Printable(c)) continue;
        if (IsKeypadKey(sym)) return QStringLiteral("Num ") + FromChar(c);
        return FromChar(QChar::toUpper(c));
    }
    const KeySym sym = first != NoSymbol ? first : second;
    if (sym == NoSymbol) return {};
    const char* name = XKeysymToString(sym);
    return name ? WordsOf(QString::fromLatin1(name)) : QString();
}

// The keysym of one level of a key in a group, the group brought into the key's range the
// way the server does it.
KeySym KeysymAt(XkbDescPtr keymap, int keycode, int group, int level) {
    if (keycode < keymap->min_key_code || keycode > keymap->max_key_code) return NoSymbol;
    const int groups = XkbKeyNumGroups(keymap, keycode);
    if (groups <= 0) return NoSymbol;
    if (group >= groups) {
        const unsigned info = XkbKeyGroupInfo(keymap, keycode);
        switch (XkbOutOfRangeGroupAction(info)) {
            case XkbClampIntoRange: group = groups - 1; break;
            case XkbRedirectIntoRange:
                group = XkbOutOfRangeGroupNumber(info);
                if (group >= groups) group = 0;
                break;
            default: group %= groups; break;
        }
    }
    if (level >= XkbKeyGroupWidth(keymap, keycode, group)) return NoSymbol;
    return XkbKeySymEntry(keymap, keycode, level, group);
}

// ---- the session's service ----

class NoKeyNames final : public KeyNames {
public:
    bool Available() const override { return false; }
    QString NameOf(int, bool) override { return {}; }
};

KeyNames& SessionKeyNames() {
    static NoKeyNames none;
    // Decided once the program's windows have a platform; asked earlier, there is none.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return none;
    static const std::unique_ptr<KeyNames> session =
        QGuiApplication::platformName() == QLatin1String("xcb")
            ? std::unique_ptr<KeyNames>(std::make_unique<X11KeyNames>())
            : std::unique_ptr<KeyNames>(std::make_unique<NoKeyNames>());
    return *session;
}

constinit ServiceSlot<KeyNames, SessionKeyNames> g_keyNames;

}  // namespace

X11KeyNames::X11KeyNames(const char* displayName) {
    int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0, error = 0;
    display_ = XkbOpenDisplay(const_cast<char*>(displayName), &xkbEventType_, &error, &major,
                              &minor, &reason);
    if (!display_) return;
    // The user may change the layout while the program runs.
    constexpr unsigned kChanges = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(display_, XkbUseCoreKbd, kChanges, kChanges);
}

X11KeyNames::~X11KeyNames() {
    if (keymap_) XkbFreeKeyboard(keymap_, 0, True);
    if (display_) XCloseDisplay(display_);
}

bool X11KeyNames::RefreshKeymap() {
    bool changed = keymap_ == nullptr;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == xkbEventType_) changed = true;
    }
    if (!changed) return true;
    if (keymap_) XkbFreeKeyboard(keymap_, 0, True);
    keymap_ = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    return keymap_ != nullptr;
}

QString X11KeyNames::NameOf(int scan, bool extended) {
    if (!display_) return {};
    const int linuxKey = LinuxKeyOfScan(scan, extended);
    const int keycode = linuxKey + kEvdevKeycodeOffset;
    if (linuxKey == 0 || keycode > kMaxX11Keycode || !RefreshKeymap()) return {};
    XkbStateRec state;
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return {};
    return DisplayNameOf(KeysymAt(keymap_, keycode, state.group, 0),
                         KeysymAt(keymap_, keycode, state.group, 1));
}

KeyNames& TheKeyNames() {
    return g_keyNames.Get();
}

void SetKeyNames(KeyNames* service) {
    g_keyNames.Install(service);
}

int LinuxKeyOfScan(int scan, bool extended) {
    for (const Set1Key& k : kSet1Keys)
        if (k.scan == scan && ((k.flags & kKeyEventExtended) != 0) == extended) return k.linuxKey;
    return !extended && SameInBoth(scan) ? scan : 0;
}

bool ScanOfX11Keycode(int keycode, int* scan, int* flags) {
    if (keycode < kMinX11Keycode || keycode > kMaxX11Keycode) return false;
    const int linuxKey = keycode - kEvdevKeycodeOffset;
    if (SameInBoth(linuxKey)) {
        *scan = linuxKey;
        *flags = kPlain;
        return true;
    }
    for (const Set1Key& k : kSet1Keys) {
        if (k.linuxKey != linuxKey) continue;
        *scan = k.scan;
        *flags = k.flags;
        return true;
    }
    return false;
}

}  // namespace z310
