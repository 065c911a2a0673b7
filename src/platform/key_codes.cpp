// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/key_codes.h"

#include <array>

#include "base/keys.h"
#include "platform/x11/key_names.h"

namespace z310 {

namespace {

// Maps keyboard scan codes to key codes and names in both directions. A table built at compile
// time holds each set-1 scan code with its plain, extended and media variants. KeyFromEvent reads
// that table forward for a key event, and KeyNameOfCode uses a reverse table, built on first use,
// to turn a stored code back into a scan code and variant. Both prefer the keyboard layout's name
// from SystemKeyName and fall back to the table's name. Hanja and Hangul are reported as 0xF1 and
// 0xF2 but are kept at 0x71 and 0x72, and each direction converts between the two.
constexpr int kScanCount = 128;
// SystemKeyName refuses scans above this, so 0xF1 and 0xF2 still reach the layout although they
// lie past the table.
constexpr int kMaxScan = 0xFF;  // a key-name request carries 8 bits of scan code
// Event flags fit one byte, so a variant (flags shifted left by 8) is at most 0xFF00.
constexpr int kMaxEventFlags = 0xFF;
constexpr int kHanjaScan = 0xF1;
constexpr int kHangulScan = 0xF2;
// Hanja and Hangul come as 0xF1 and 0xF2 but are kept in the table at these.
constexpr int kHanjaTableScan = 0x71;
constexpr int kHangulTableScan = 0x72;
// Used by the Right Shift fallback in SystemKeyName.
constexpr int kRightShiftScan = 0x36;
// The plain scan whose layout name SystemKeyName rewrites to the full-width backslash.
constexpr int kYenOrBackslashScan = 0x73;

// Sizes of the reverse tables: a keyboard usage must be below 256 and a consumer usage below 1024,
// or the entry is left out of the reverse lookup.
constexpr int kNormalCodeCount = 256;
constexpr int kConsumerCodeCount = 1024;
// Strips the consumer bit, e.g. 0x80E2 & 0x7FFF = 0xE2 (Mute).
constexpr uint16_t kConsumerUsageMask = 0x7FFF;

// Indexes into each scan's row; the order must match kVariantFlags, which turns each index into
// its flag form.
enum Variant : uint8_t { kPlain, kExtended, kMedia, kVariantCount };
constexpr int kVariantFlags[kVariantCount] = {kKeyVariantPlain, kKeyVariantExtended,
                                              kKeyVariantMedia};

// One table row: scan must be below kScanCount because BuildScanTable indexes the table with it.
struct ScanEntry {
    uint8_t scan;
    Variant variant;
    const char* name;
    uint16_t code;
};

// Scan code set 1 without prefix; extended is the E0-prefixed key, media the key as a
// media key's event reports it.
constexpr ScanEntry kScanEntries[] = {
    {0x01, kPlain, "Esc", 0x0029},
    {0x02, kPlain, "1", 0x001E},
    {0x03, kPlain, "2", 0x001F},
    {0x04, kPlain, "3", 0x0020},
    {0x05, kPlain, "4", 0x0021},
    {0x06, kPlain, "5", 0x0022},
    {0x07, kPlain, "6", 0x0023},
    {0x08, kPlain, "7", 0x0024},
    {0x09, kPlain, "8", 0x0025},
    {0x0A, kPlain, "9", 0x0026},
    {0x0B, kPlain, "0", 0x0027},
    {0x0C, kPlain, "-_", 0x002D},
    {0x0D, kPlain, "=+", 0x002E},
    {0x0E, kPlain, "Backspace", 0x002A},
    {0x0F, kPlain, "TAB", 0x002B},
    {0x10, kPlain, "Q", 0x0014},
    {0x10, kMedia, "Prev Track", 0x80B6},
    {0x11, kPlain, "W", 0x001A},
    {0x12, kPlain, "E", 0x0008},
    {0x13, kPlain, "R", 0x0015},
    {0x14, kPlain, "T", 0x0017},
    {0x15, kPlain, "Y", 0x001C},
    {0x16, kPlain, "U", 0x0018},
    {0x17, kPlain, "I", 0x000C},
    {0x18, kPlain, "O", 0x0012},
    {0x19, kPlain, "P", 0x0013},
    {0x19, kMedia, "Next Track", 0x80B5},
    {0x1A, kPlain, "[{", 0x002F},
    {0x1B, kPlain, "]}", 0x0030},
    {0x1C, kPlain, "Enter", 0x0028},
    {0x1C, kExtended, "NPAD Enter", 0x0058},
    {0x1D, kPlain, "L-CTRL", 0x00E0},
    {0x1D, kExtended, "R-CTRL", 0x00E4},
    {0x1E, kPlain, "A", 0x0004},
    {0x1F, kPlain, "S", 0x0016},
    {0x20, kPlain, "D", 0x0007},
    {0x20, kMedia, "Mute", 0x80E2},
    {0x21, kPlain, "F", 0x0009},
    {0x21, kMedia, "Calculator", 0x8192},
    {0x22, kPlain, "G", 0x000A},
    {0x22, kMedia, "Play/Pause", 0x80CD},
    {0x23, kPlain, "H", 0x000B},
    {0x24, kPlain, "J", 0x000D},
    {0x24, kMedia, "Stop", 0x80B7},
    {0x25, kPlain, "K", 0x000E},
    {0x26, kPlain, "L", 0x000F},
    {0x27, kPlain, ";:", 0x0033},
    {0x28, kPlain, "'\"", 0x0034},
    {0x29, kPlain, "`~", 0x0035},
    {0x2A, kPlain, "L-SHIFT", 0x00E1},
    {0x2B, kPlain, "\\|", 0x0031},
    {0x2C, kPlain, "Z", 0x001D},
    {0x2D, kPlain, "X", 0x001B},
    {0x2E, kPlain, "C", 0x0006},
    {0x2E, kMedia, "Volume-", 0x80EA},
    {0x2F, kPlain, "V", 0x0019},
    {0x30, kPlain, "B", 0x0005},
    {0x30, kMedia, "Volume+", 0x80E9},
    {0x31, kPlain, "N", 0x0011},
    {0x32, kPlain, "M", 0x0010},
    {0x32, kMedia, "WWW Home", 0x8223},
    {0x33, kPlain, ",<", 0x0036},
    {0x34, kPlain, ".>", 0x0037},
    {0x35, kPlain, "/?", 0x0038},
    {0x35, kExtended, "NPAD /", 0x0054},
    {0x36, kExtended, "R-SHIFT", 0x00E5},
    {0x37, kPlain, "NPAD *", 0x0055},
    {0x37, kExtended, "PrintScreen", 0x0046},
    {0x38, kPlain, "L-ALT", 0x00E2},
    {0x38, kExtended, "R-ALT", 0x00E6},
    {0x39, kPlain, "Spacebar", 0x002C},
    {0x3A, kPlain, "CapsLock", 0x0039},
    {0x3B, kPlain, "F1", 0x003A},
    {0x3C, kPlain, "F2", 0x003B},
    {0x3D, kPlain, "F3", 0x003C},
    {0x3E, kPlain, "F4", 0x003D},
    {0x3F, kPlain, "F5", 0x003E},
    {0x40, kPlain, "F6", 0x003F},
    {0x41, kPlain, "F7", 0x0040},
    {0x42, kPlain, "F8", 0x0041},
    {0x43, kPlain, "F9", 0x0042},
    {0x44, kPlain, "F10", 0x0043},
    // As low-level key events report them: Pause plain, Num Lock extended.
    {0x45, kPlain, "Pause", 0x0048},
    {0x45, kExtended, "NumLock", 0x0053},
    {0x46, kPlain, "ScrollLock", 0x0047},
    {0x47, kPlain, "NPAD 7", 0x005F},
    {0x47, kExtended, "Home", 0x004A},
    {0x48, kPlain, "NPAD 8", 0x0060},
    {0x48, kExtended, "Up", 0x0052},
    {0x49, kPlain, "NPAD 9", 0x0061},
    {0x49, kExtended, "PageUp", 0x004B},
    {0x4A, kPlain, "NPAD -", 0x0056},
    {0x4B, kPlain, "NPAD 4", 0x005C},
    {0x4B, kExtended, "Left", 0x0050},
    {0x4C, kPlain, "NPAD 5", 0x005D},
    {0x4D, kPlain, "NPAD 6", 0x005E},
    {0x4D, kExtended, "Right", 0x004F},
    {0x4E, kPlain, "NPAD +", 0x0057},
    {0x4F, kPlain, "NPAD 1", 0x0059},
    {0x4F, kExtended, "End", 0x004D},
    {0x50, kPlain, "NPAD 2", 0x005A},
    {0x50, kExtended, "Down", 0x0051},
    {0x51, kPlain, "NPAD 3", 0x005B},
    {0x51, kExtended, "PageDown", 0x004E},
    {0x52, kPlain, "NPAD 0", 0x0062},
    {0x52, kExtended, "Insert", 0x0049},
    {0x53, kPlain, "NPAD .", 0x0063},
    {0x53, kExtended, "Delete", 0x004C},
    {0x56, kPlain, "\\|", 0x0064},
    {0x57, kPlain, "F11", 0x0044},
    {0x58, kPlain, "F12", 0x0045},
    {0x5B, kExtended, "L-WIN", 0x00E3},
    {0x5C, kExtended, "R-WIN", 0x00E7},
    {0x5D, kExtended, "Menu", 0x0065},
    {0x64, kPlain, "F13", 0x0068},
    {0x65, kPlain, "F14", 0x0069},
    {0x65, kMedia, "WWW Search", 0x8221},
    {0x66, kPlain, "F15", 0x006A},
    {0x66, kMedia, "WWW Favorites", 0x822A},
    {0x67, kPlain, "F16", 0x006B},
    {0x67, kMedia, "WWW Refresh", 0x8227},
    {0x68, kPlain, "F17", 0x006C},
    {0x68, kMedia, "WWW Stop", 0x8226},
    {0x69, kPlain, "F18", 0x006D},
    {0x69, kMedia, "WWW Forward", 0x8225},
    {0x6A, kPlain, "F19", 0x006E},
    {0x6A, kMedia, "WWW Back", 0x8224},
    {0x6B, kPlain, "F20", 0x006F},
    {0x6B, kMedia, "MyComputer", 0x8194},
    {0x6C, kPlain, "F21", 0x0070},
    {0x6C, kMedia, "E-Mail", 0x818A},
    {0x6D, kPlain, "F22", 0x0071},
    {0x6D, kMedia, "MediaSelect", 0x8183},
    {0x6E, kPlain, "F23", 0x0072},
    {0x70, kPlain, "KANA", 0x0088},
    {0x71, kPlain, "HANJA/KANJI", 0x0091},
    {0x72, kPlain, "KANA/HANGUL", 0x0090},
    {0x73, kPlain, "\\", 0x0087},
    {0x76, kPlain, "F24", 0x0073},
    {0x79, kPlain, "Convert", 0x008A},
    {0x7B, kPlain, "NonConvert", 0x008B},
    {0x7D, kPlain, "Yen", 0x0089},
};

// Media keys whose events carry no scan code, by virtual-key code: the scan code of their
// media entry above.
struct MediaKeyScan {
    int virtualKey;
    int scan;
};

// Example: kVkVolumeMute with scan 0 gives 0x20, whose media entry is "Mute", 0x80E2.
constexpr MediaKeyScan kMediaKeyScans[] = {
    {kVkBrowserBack, 0x6A},       {kVkBrowserForward, 0x69}, {kVkBrowserRefresh, 0x67},
    {kVkBrowserStop, 0x68},       {kVkBrowserSearch, 0x65},  {kVkBrowserFavorites, 0x66},
    {kVkBrowserHome, 0x32},       {kVkVolumeMute, 0x20},     {kVkVolumeDown, 0x2E},
    {kVkVolumeUp, 0x30},          {kVkMediaNextTrack, 0x19}, {kVkMediaPrevTrack, 0x10},
    {kVkMediaStop, 0x24},         {kVkMediaPlayPause, 0x22}, {kVkLaunchMail, 0x6C},
    {kVkLaunchMediaSelect, 0x6D}, {kVkLaunchApp1, 0x6B},     {kVkLaunchApp2, 0x21},
};

// An empty slot keeps a null name and code 0; code 0 marks "no key" for every lookup below.
struct TableSlot {
    const char* name = nullptr;
    uint16_t code = 0;
};

using ScanTable = std::array<std::array<TableSlot, kVariantCount>, kScanCount>;

// A later entry for the same scan and variant would overwrite an earlier one.
constexpr ScanTable BuildScanTable() {
    ScanTable table{};
    for (const ScanEntry& e : kScanEntries) table[e.scan][e.variant] = {e.name, e.code};
    return table;
}

// Built at compile time, so kScanTable needs no start-up work.
constexpr ScanTable kScanTable = BuildScanTable();

// variant holds the flag form (kKeyVariant*), not the Variant index, because callers receive it as
// event flags.
struct ReverseSlot {
    const char* name = nullptr;
    int scan = 0;
    int variant = 0;
};

struct ReverseTables {
    std::array<ReverseSlot, kNormalCodeCount> normal{};
    std::array<ReverseSlot, kConsumerCodeCount> consumer{};
};

// Walks scans upward and variants in index order, so if two slots shared a code the later one
// would win.
ReverseTables BuildReverseTables() {
    ReverseTables t;
    for (int scan = 0; scan < kScanCount; ++scan) {
        for (int v = 0; v < kVariantCount; ++v) {
            const TableSlot& slot = kScanTable[scan][v];
            if (slot.code == 0) continue;
            const ReverseSlot r{slot.name, scan, kVariantFlags[v]};
            // Example: "Calculator" 0x8192 has usage 0x192 = 402, which fits below 1024 and goes
            // to the consumer table.
            const int usage = slot.code & kConsumerUsageMask;
            if (slot.code & kConsumerKeyBit) {
                if (usage < kConsumerCodeCount) t.consumer[usage] = r;
            } else if (usage < kNormalCodeCount) {
                t.normal[usage] = r;
            }
        }
    }
    // The ISO key beside Enter (usage 0x32) sends the scan code of the US "\|" key (0x31).
    constexpr int kNonUsHash = 0x32, kBackslash = 0x31;
    // The table has no entry for 0x32, so that usage borrows the whole backslash row, scan 0x2B
    // plain included.
    if (!t.normal[kNonUsHash].name) t.normal[kNonUsHash] = t.normal[kBackslash];
    // Hanja and Hangul are reported as 0xF1 and 0xF2 with the extended flag.
    constexpr int kLang2 = 0x91, kLang1 = 0x90;
    // Turns the table position back into the scan that events carry, so a stored 0x91 reads as
    // scan 0xF1, extended. The scan check leaves the slot alone when the table holds no such entry
    // there.
    if (t.normal[kLang2].scan == kHanjaTableScan)
        t.normal[kLang2] = {t.normal[kLang2].name, kHanjaScan, kKeyVariantExtended};
    if (t.normal[kLang1].scan == kHangulTableScan)
        t.normal[kLang1] = {t.normal[kLang1].name, kHangulScan, kKeyVariantExtended};
    return t;
}

// Built on the first call only; a function-local static is initialised once, even with several
// threads.
const ReverseTables& Reverse() {
    static const ReverseTables tables = BuildReverseTables();
    return tables;
}

// The table's slot of a variant given as flags; none for other combinations.
const TableSlot* SlotOf(int scan, int variant) {
    if (scan < 0 || scan >= kScanCount) return nullptr;
    for (int v = 0; v < kVariantCount; ++v)
        if (kVariantFlags[v] == variant) return &kScanTable[scan][v];
    return nullptr;
}

// A slot with no entry gives an empty name instead of reading a null pointer.
QString TableName(const char* name) {
    return name ? QString::fromLatin1(name) : QString();
}

// 0 for an unknown virtual key. KeyFromEvent then rejects the event, because scan 0 fails its
// range check.
int MediaScanOf(int virtualKey) {
    for (const MediaKeyScan& m : kMediaKeyScans)
        if (m.virtualKey == virtualKey) return m.scan;
    return 0;
}

}  // namespace

// The media variant is refused here, so media keys are only ever named by the table.
QString SystemKeyName(int scan, int variant) {
    if ((variant != kKeyVariantPlain && variant != kKeyVariantExtended) || scan < 0 ||
        scan > kMaxScan)
        return {};
    const bool extended = variant == kKeyVariantExtended;
    KeyNames& names = TheKeyNames();
    QString name = names.NameOf(scan, extended);
    // The layout may know Right Shift only without the prefix it is reported with.
    if (name.isEmpty() && extended && scan == kRightShiftScan) name = names.NameOf(scan, false);
    // The Japanese "\" key: told apart from the other backslash by its full-width form.
    if (!extended && scan == kYenOrBackslashScan &&
        (name == QLatin1String("\\") || name == QString(QChar(0xFFE5))))
        name = QString(QChar(0xFF3C));
    return name;
}

// Example: a volume-up event with scan 0 and flags extended|injected gets scan 0x30 and variant
// 0x1100, so code 0x80E9 "Volume+"; the layout gives no media name, so the table name is kept.
NamedKeyCode KeyFromEvent(int virtualKey, int scan, int flags) {
    if (flags < 0 || flags > kMaxEventFlags) return {};
    const int variant = flags << 8;
    constexpr int kMediaFlags = kKeyEventExtended | kKeyEventInjected;
    if (scan == 0 && (flags & kMediaFlags) == kMediaFlags) scan = MediaScanOf(virtualKey);

    NamedKeyCode key;
    QString tableName;
    // Flags that form no variant, such as injected alone, leave the code at 0 and the name empty.
    if (scan >= 1 && scan < kScanCount) {
        if (const TableSlot* slot = SlotOf(scan, variant)) {
            tableName = TableName(slot->name);
            key.code = slot->code;
        }
        key.name = SystemKeyName(scan, variant);
    } else if ((scan == kHanjaScan || scan == kHangulScan) && (flags & kKeyEventExtended)) {
        const int tableScan = scan == kHanjaScan ? kHanjaTableScan : kHangulTableScan;
        // Removing the extended bit reads the plain slot at 0x71 or 0x72, where these keys are
        // stored. Any other flag still set leaves no slot.
        if (const TableSlot* slot = SlotOf(tableScan, variant & ~kKeyVariantExtended)) {
            tableName = TableName(slot->name);
            key.code = slot->code;
        }
        // The layout is still asked with the reported scan, 0xF1 or 0xF2, not the table's.
        key.name = SystemKeyName(scan, variant);
    } else {
        return {};
    }
    // The layout's name wins; the table's name is only a fallback.
    if (key.name.isEmpty()) key.name = tableName;
    return key;
}

// Virtual key 0 is passed, since an X keycode brings no virtual-key code.
NamedKeyCode KeyFromX11Keycode(int keycode) {
    int scan = 0, flags = 0;
    if (!ScanOfX11Keycode(keycode, &scan, &flags)) return {};
    return KeyFromEvent(0, scan, flags);
}

// Example: 0x80E2 reads consumer[0xE2], giving "Mute", scan 0x20, variant 0x1100. 0x0004 reads
// normal[4], giving scan 0x1E plain, named by the layout when it knows the key.
NamedScanCode KeyNameOfCode(uint16_t code) {
    const ReverseTables& tables = Reverse();
    const int usage = code & kConsumerUsageMask;
    const bool consumer = code & kConsumerKeyBit;
    // Code 0, usage 0 with only the consumer bit set, and usages past the tables all give an empty
    // result.
    if (usage == 0 || usage >= (consumer ? kConsumerCodeCount : kNormalCodeCount)) return {};
    const ReverseSlot& slot = consumer ? tables.consumer[usage] : tables.normal[usage];
    if (!slot.name) return {};
    NamedScanCode key{TableName(slot.name), slot.scan, slot.variant};
    if (!consumer) {
        const QString system = SystemKeyName(slot.scan, slot.variant);
        if (!system.isEmpty()) key.name = system;
    }
    return key;
}

// Only an exact "-" is changed this way; "A&B" becomes "A&&B", and "--" is returned as it is.
QString MenuCaptionOf(const QString& text) {
    if (text == QLatin1String("-")) return QStringLiteral("-&");
    QString caption = text;
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

}  // namespace z310
