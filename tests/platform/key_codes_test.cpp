// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/key_codes.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QPair>

#include "base/keys.h"
#include "platform/x11/key_names.h"

namespace z310 {
namespace {

// Checks the tables that turn keyboard events and X keycodes into key codes with names, and codes
// back into keys, using a fake layout so results do not depend on the machine. KeyFromEvent takes
// a virtual key, a scan code and event flags; KeyNameOfCode goes from a code to a scan code, a
// variant and a name; SystemKeyName asks the installed layout directly. kExt marks a scan code
// sent with the extended prefix, and kMediaFlags is the flag pair that media key events carry.
constexpr int kExt = kKeyEventExtended;
constexpr int kMediaFlags = kKeyEventExtended | kKeyEventInjected;

// A layout of our own, so that results do not depend on the machine's.
class FakeKeyNames final : public KeyNames {
public:
    bool Available() const override { return true; }
    // Records every request before answering, so a test can prove a key was never asked for; a
    // pair with no entry gives an empty string, which makes the code under test fall back to the
    // table's name, as scan 0x1F giving S shows.
    QString NameOf(int scan, bool extended) override {
        asked.append({scan, extended});
        return names.value({scan, extended});
    }
    QMap<QPair<int, bool>, QString> names;
    QList<QPair<int, bool>> asked;
};

class KeyCodesTest : public ::testing::Test {
protected:
    // Each test installs its own fake layout and clears it again with nullptr, so no names leak
    // between tests.
    void SetUp() override { SetKeyNames(&names_); }
    void TearDown() override { SetKeyNames(nullptr); }
    // Adds or replaces the name for one scan and prefix; the full-width test relies on later calls
    // overwriting earlier ones.
    void Name(int scan, bool extended, const QString& name) {
        names_.names[{scan, extended}] = name;
    }
    FakeKeyNames names_;
};

// The layout's name wins over the table's for ordinary keys, but the code still comes from the
// table: scan 0x1E gives the name Q with the code 0x0004 of the table's letter there. Scan 0x54
// gets a layout name yet code 0, so a name alone does not make a key known.
TEST_F(KeyCodesTest, EventsGiveTheTableCodeAndTheLayoutsNameBeforeTheTables) {
    Name(0x1E, false, "Q");  // a layout that has another letter there
    Name(0x54, false, "SysRq");
    Name(0x20, true, "XF86AudioMute");  // never asked: media keys keep the table's names
    Name(0xF1, true, "Hanja");
    const struct {
        int vk, scan, flags;
        const char* name;
        uint16_t code;
    } cases[] = {
        {0, 0x1E, 0, "Q", 0x0004},
        {0, 0x1F, 0, "S", 0x0016},
        {0, 0x45, 0, "Pause", 0x0048},
        {0, 0x45, kExt, "NumLock", 0x0053},
        {0, 0x1C, kExt, "NPAD Enter", 0x0058},
        {0, 0x36, kExt, "R-SHIFT", 0x00E5},
        {0, 0x36, 0, "", 0},  // Right Shift is only known with the prefix
        {0, 0x20, kMediaFlags, "Mute", 0x80E2},
        {0, 0x6B, kMediaFlags, "MyComputer", 0x8194},
        {0, 0x54, 0, "SysRq", 0},
        {0, 0x1E, kKeyEventInjected, "", 0},  // not a variant of the table
        {0, 0x1E, 0x20, "", 0},
        {0, 0xF1, kExt, "Hanja", 0x0091},
        {0, 0xF2, kExt, "KANA/HANGUL", 0x0090},
        {0, 0xF1, 0, "", 0},
        {0, 0x80, 0, "", 0},
        {0, -1, 0, "", 0},
        {0, 0x1E, 0x100, "", 0},
        {0, 0x1E, -1, "", 0},
        // Media keys whose events come without a scan code are found by their virtual key.
        {kVkVolumeMute, 0, kMediaFlags, "Mute", 0x80E2},
        {kVkVolumeMute, 0, kExt, "", 0},
        {'A', 0, kMediaFlags, "", 0},
    };
    // Only no flags, kExt or kMediaFlags are accepted: 0x1E with the injected flag alone, 0x20,
    // 0x100 or -1 gives nothing. With scan 0 and the media flags the virtual key decides, but only
    // for media keys, so a letter's virtual key, or mute without the injected flag, gives nothing.
    for (const auto& c : cases) {
        const NamedKeyCode key = KeyFromEvent(c.vk, c.scan, c.flags);
        EXPECT_EQ(key.name, QString::fromLatin1(c.name))
            << std::hex << c.vk << " " << c.scan << " " << c.flags;
        EXPECT_EQ(key.code, c.code) << std::hex << c.vk << " " << c.scan << " " << c.flags;
    }
    // Mute was found above, yet the layout's entry for extended 0x20 was never requested: media
    // keys take only the table's name.
    EXPECT_FALSE(names_.asked.contains(QPair<int, bool>(0x20, true)));
}

// The expected codes are the consumer usages with 0x8000 added; Mute, usage 0xE2, becomes 0x80E2.
TEST_F(KeyCodesTest, EveryMediaVirtualKeyGivesItsConsumerCode) {
    const struct {
        int vk;
        uint16_t code;
    } cases[] = {
        {kVkBrowserBack, 0x8224},       {kVkBrowserForward, 0x8225}, {kVkBrowserRefresh, 0x8227},
        {kVkBrowserStop, 0x8226},       {kVkBrowserSearch, 0x8221},  {kVkBrowserFavorites, 0x822A},
        {kVkBrowserHome, 0x8223},       {kVkVolumeMute, 0x80E2},     {kVkVolumeDown, 0x80EA},
        {kVkVolumeUp, 0x80E9},          {kVkMediaNextTrack, 0x80B5}, {kVkMediaPrevTrack, 0x80B6},
        {kVkMediaStop, 0x80B7},         {kVkMediaPlayPause, 0x80CD}, {kVkLaunchMail, 0x818A},
        {kVkLaunchMediaSelect, 0x8183}, {kVkLaunchApp1, 0x8194},     {kVkLaunchApp2, 0x8192},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyFromEvent(c.vk, 0, kMediaFlags).code, c.code) << std::hex << c.vk;
}

// The letters, digits and function keys follow the order of their usages; a slip in the
// table shows here.
TEST_F(KeyCodesTest, LettersDigitsAndFunctionKeysHaveTheirUsages) {
    // Codes follow the alphabet from 0x04, so D, third in the middle row at scan 0x1E + 2 = 0x20,
    // must give 0x04 + 3 = 0x07. Names here are the table's, as the fake layout is empty.
    const struct {
        const char* letters;
        int firstScan;
    } rows[] = {{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
    for (const auto& row : rows) {
        for (int i = 0; row.letters[i]; ++i) {
            const NamedKeyCode key = KeyFromEvent(0, row.firstScan + i, 0);
            EXPECT_EQ(key.name, QString(QChar(row.letters[i])));
            EXPECT_EQ(key.code, 0x04 + (row.letters[i] - 'A')) << row.letters[i];
        }
    }
    // Scans 0x02 to 0x0B name 1 to 9 and then 0, with codes 0x1E to 0x27 in the same order.
    for (int i = 0; i < 10; ++i) {
        const NamedKeyCode key = KeyFromEvent(0, 0x02 + i, 0);
        EXPECT_EQ(key.name, QString::number((i + 1) % 10));
        EXPECT_EQ(key.code, 0x1E + i);
    }
    // Four runs whose scans and codes advance together; F15, for example, is scan 0x64 + 2 = 0x66
    // and code 0x68 + 2 = 0x6A.
    const struct {
        int firstF, lastF, firstScan, firstCode;
    } fkeys[] = {
        {1, 10, 0x3B, 0x3A}, {11, 12, 0x57, 0x44}, {13, 23, 0x64, 0x68}, {24, 24, 0x76, 0x73}};
    for (const auto& f : fkeys) {
        for (int n = f.firstF; n <= f.lastF; ++n) {
            const NamedKeyCode key = KeyFromEvent(0, f.firstScan + n - f.firstF, 0);
            EXPECT_EQ(key.name, QString("F%1").arg(n));
            EXPECT_EQ(key.code, f.firstCode + n - f.firstF) << n;
        }
    }
}

// The name comes from the layout where it has one (0x2B here), else from the table. Two codes can
// share one key: 0x0031 and 0x0032 both give scan 0x2B. Codes without a key, such as 0x80E3 or
// 0x00FF, give an empty name, scan 0 and variant 0.
TEST_F(KeyCodesTest, CodesGiveBackTheirKeys) {
    Name(0x2B, false, "#");
    const struct {
        uint16_t code;
        const char* name;
        int scan, variant;
    } cases[] = {
        {0x0031, "#", 0x2B, kKeyVariantPlain},
        {0x0032, "#", 0x2B, kKeyVariantPlain},  // the ISO key shows as the US one
        {0x0064, "\\|", 0x56, kKeyVariantPlain},
        {0x0091, "HANJA/KANJI", 0xF1, kKeyVariantExtended},
        {0x0090, "KANA/HANGUL", 0xF2, kKeyVariantExtended},
        {0x0048, "Pause", 0x45, kKeyVariantPlain},
        {0x0053, "NumLock", 0x45, kKeyVariantExtended},
        {0x80E2, "Mute", 0x20, kKeyVariantMedia},
        {0x8183, "MediaSelect", 0x6D, kKeyVariantMedia},
        {0x0000, "", 0, 0},
        {0x0001, "", 0, 0},
        {0x0100, "", 0, 0},
        {0x8000, "", 0, 0},
        {0x80E3, "", 0, 0},
        {0x8400, "", 0, 0},
        {0x00FF, "", 0, 0},
    };
    for (const auto& c : cases) {
        const NamedScanCode key = KeyNameOfCode(c.code);
        EXPECT_EQ(key.name, QString::fromLatin1(c.name)) << std::hex << c.code;
        EXPECT_EQ(key.scan, c.scan) << std::hex << c.code;
        EXPECT_EQ(key.variant, c.variant) << std::hex << c.code;
    }
}

// Both 0x20 entries are set, but only the plain one is used: 0x0007, the D on scan 0x20, takes
// D-key, while 0x80E2 keeps the table's Mute.
TEST_F(KeyCodesTest, ConsumerCodesAreNamedByTheTableOnly) {
    Name(0x20, false, "D-key");
    Name(0x20, true, "Mute-key");
    EXPECT_EQ(KeyNameOfCode(0x80E2).name, "Mute");
    EXPECT_EQ(KeyNameOfCode(0x0007).name, "D-key");
}

// Every key of the table comes back from its code, but Hanja and Hangul, which come back
// as the codes their events carry.
TEST_F(KeyCodesTest, EveryTableKeyRoundTrips) {
    int keys = 0;
    for (int scan = 1; scan < 0x80; ++scan) {
        for (const int flags : {0, kExt, kMediaFlags}) {
            const NamedKeyCode key = KeyFromEvent(0, scan, flags);
            if (key.code == 0) continue;
            ++keys;
            const NamedScanCode back = KeyNameOfCode(key.code);
            EXPECT_EQ(back.name, key.name) << std::hex << scan << " " << flags;
            // A variant is the event flags shifted left by 8, so shifting back gives flags that
            // KeyFromEvent accepts.
            const NamedKeyCode again = KeyFromEvent(0, back.scan, back.variant >> 8);
            EXPECT_EQ(again.code, key.code) << std::hex << scan << " " << flags;
            // Plain 0x71 and 0x72 come back as the extended 0xF1 and 0xF2, so for them only name
            // and code are compared.
            if (scan != 0x71 && scan != 0x72) {
                EXPECT_EQ(back.scan, scan) << std::hex << key.code;
                EXPECT_EQ(back.variant, flags << 8) << std::hex << key.code;
            }
        }
    }
    // Counts every scan and flag pair that has a code, so adding or losing a table entry shows
    // here.
    EXPECT_EQ(keys, 142);
}

// The fake layout holds entries the function must not reach, such as scan 0x100, so an empty
// result proves that the request was filtered out.
TEST_F(KeyCodesTest, SystemNamesFollowTheRequestRules) {
    Name(0x36, false, "Shift R");
    Name(0x1E, true, "extended A");
    Name(0x1E, false, "A");
    Name(0x100, false, "out of range");
    // Asked only for the plain and extended variants and scan codes of one byte.
    EXPECT_EQ(SystemKeyName(0x1E, kKeyVariantPlain), "A");
    EXPECT_EQ(SystemKeyName(0x1E, kKeyVariantExtended), "extended A");
    EXPECT_EQ(SystemKeyName(0x1E, kKeyVariantMedia), "");
    EXPECT_EQ(SystemKeyName(0x1E, 0x1000), "");
    EXPECT_EQ(SystemKeyName(0x100, kKeyVariantPlain), "");
    EXPECT_EQ(SystemKeyName(-1, kKeyVariantPlain), "");
    // Extended Right Shift falls back to the key without the prefix.
    EXPECT_EQ(SystemKeyName(0x36, kKeyVariantExtended), "Shift R");
    EXPECT_EQ(KeyNameOfCode(0x00E5).name, "Shift R");
    // Once the layout names the extended key itself, that name replaces the fallback.
    Name(0x36, true, "Right Shift");
    EXPECT_EQ(SystemKeyName(0x36, kKeyVariantExtended), "Right Shift");
    // Only Right Shift falls back.
    EXPECT_EQ(SystemKeyName(0x1D, kKeyVariantExtended), "");
}

// Scan 0x73 without the prefix shows as a full-width backslash when the layout calls it a
// backslash or the other sign tested; other names such as Ro pass through. The same text on the
// extended variant or on scan 0x2B is left alone.
TEST_F(KeyCodesTest, TheJapaneseBackslashKeyShowsFullWidth) {
    const QString fullWidthBackslash(QChar(0xFF3C));
    const struct {
        QString layout;
        int variant;
        QString shown;
    } cases[] = {
        {"\\", kKeyVariantPlain, fullWidthBackslash},
        {QString(QChar(0xFFE5)), kKeyVariantPlain, fullWidthBackslash},
        {"Ro", kKeyVariantPlain, "Ro"},
        {"\\", kKeyVariantExtended, "\\"},
    };
    for (const auto& c : cases) {
        // The plain entry ends as Ro before the extended case, which sets only its own entry.
        Name(0x73, c.variant == kKeyVariantExtended, c.layout);
        EXPECT_EQ(SystemKeyName(0x73, c.variant), c.shown) << c.layout.toStdString();
    }
    Name(0x2B, false, "\\");
    EXPECT_EQ(SystemKeyName(0x2B, kKeyVariantPlain), "\\");
    Name(0x73, false, "\\");
    EXPECT_EQ(KeyNameOfCode(0x0087).name, fullWidthBackslash);
}

// X keycodes of our own key events: Linux key code + 8.
TEST_F(KeyCodesTest, X11KeycodesGiveTheKeysOfTheirEvents) {
    // 38 is KEY_A (30) plus 8 and gives 0x0004. Keycodes 152 and 165 both give MyComputer;
    // keycodes below 8, at 256, or without a table key, such as 139, give nothing.
    const struct {
        int keycode;
        uint16_t code;
        const char* name;
    } cases[] = {
        {38, 0x0004, "A"},
        {9, 0x0029, "Esc"},
        {62, 0x00E5, "R-SHIFT"},
        {105, 0x00E4, "R-CTRL"},
        {111, 0x0052, "Up"},
        {77, 0x0053, "NumLock"},
        {127, 0x0048, "Pause"},
        {107, 0x0046, "PrintScreen"},
        {104, 0x0058, "NPAD Enter"},
        {135, 0x0065, "Menu"},
        {94, 0x0064, "\\|"},
        {97, 0x0087, "\\"},
        {132, 0x0089, "Yen"},
        {101, 0x0088, "KANA"},
        {100, 0x008A, "Convert"},
        {102, 0x008B, "NonConvert"},
        {131, 0x0091, "HANJA/KANJI"},
        {130, 0x0090, "KANA/HANGUL"},
        {191, 0x0068, "F13"},
        {202, 0x0073, "F24"},
        {121, 0x80E2, "Mute"},
        {172, 0x80CD, "Play/Pause"},
        {174, 0x80B7, "Stop"},
        {136, 0x8226, "WWW Stop"},
        {180, 0x8223, "WWW Home"},
        {152, 0x8194, "MyComputer"},
        {165, 0x8194, "MyComputer"},
        {179, 0x8183, "MediaSelect"},
        {7, 0, ""},
        {0, 0, ""},
        {256, 0, ""},
        {139, 0, ""},
    };
    for (const auto& c : cases) {
        const NamedKeyCode key = KeyFromX11Keycode(c.keycode);
        EXPECT_EQ(key.code, c.code) << c.keycode;
        EXPECT_EQ(key.name, QString::fromLatin1(c.name)) << c.keycode;
    }
}

// Every key of the table can be recorded from some X keycode.
TEST_F(KeyCodesTest, EveryTableKeyHasAnX11Keycode) {
    QList<uint16_t> recordable;
    for (int keycode = 8; keycode <= 255; ++keycode) {
        const uint16_t code = KeyFromX11Keycode(keycode).code;
        if (code) recordable.append(code);
    }
    // Walks the same scans and flags as the round trip, so a table key absent from the X mapping
    // fails here.
    for (int scan = 1; scan < 0x80; ++scan) {
        for (const int flags : {0, kExt, kMediaFlags}) {
            const uint16_t code = KeyFromEvent(0, scan, flags).code;
            if (code == 0) continue;
            EXPECT_TRUE(recordable.contains(code)) << std::hex << code;
        }
    }
}

// Each ampersand is doubled, so && becomes four; a caption that is exactly one minus gets an
// ampersand appended, while longer text with minus signs and empty text pass through.
TEST(MenuCaption, AmpersandsAreDoubledAndALoneMinusKept) {
    const struct {
        const char* text;
        const char* caption;
    } cases[] = {{"R&D", "R&&D"}, {"-", "-&"}, {"--", "--"},
                 {"&&", "&&&&"},  {"", ""},    {"A - B", "A - B"}};
    for (const auto& c : cases) EXPECT_EQ(MenuCaptionOf(c.text), QString(c.caption)) << c.text;
}

}  // namespace
}  // namespace z310
