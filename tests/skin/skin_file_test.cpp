// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_file.h"

#include <gtest/gtest.h>

#include "skin/skin.h"
#include "skin_fixture.h"

namespace z310 {
namespace {

using test::SkinDir;

// One element line, the OffsetX written beside it, whether an element must result, and the
// expected body, caption rectangle, slants and once flag.
struct LineCase {
    const char* line;
    int offsetX;
    bool element;
    SkinRect body;
    SkinRect text;
    int slantLeft;
    int slantRight;
    bool once;
};

// Element lines on a 200 x 100 picture.
const LineCase kLineCases[] = {
    {"Play, 5,5,20,20", 0, true, {5, 5, 25, 25}, {5, 5, 25, 25}, 0, 0, false},
    {"Play,5,5,20,20", 0, false, {}, {}, 0, 0, false},
    {"Play,ONCE,5,5,20,20", 0, true, {5, 5, 25, 25}, {5, 5, 25, 25}, 0, 0, true},
    {"Play,ONCE 5,5,20,20", 0, true, {5, 5, 25, 25}, {5, 5, 25, 25}, 0, 0, false},
    {"Play, 5 ,5,20,20", 0, false, {}, {}, 0, 0, false},
    {"Key, 10,10,40,20,6", 0, true, {10, 10, 50, 30}, {16, 10, 50, 30}, 6, 6, false},
    {"Key, 10,10,40,20,6,-3", 0, true, {10, 10, 50, 30}, {16, 10, 47, 30}, 6, -3, false},
    {"Lbl, 10,10,100,20,20,12,60,8", 0, true, {10, 10, 110, 30}, {20, 12, 80, 20}, 0, 0, false},
    {"Lbl, 10,10,100,20,20,12,95,8", 0, true, {10, 10, 110, 30}, {10, 12, 110, 20}, 0, 0, false},
    {"Lbl, 10,10,100,20,20,12,60,8", 10, true, {20, 10, 120, 30}, {20, 12, 80, 20}, 0, 0, false},
    // Blanks before numbers, a minus sign in the marker, trailing text after the last number.
    {"A,\t- 3, 4,5, 6 xyz", 0, true, {3, 4, 8, 10}, {3, 4, 8, 10}, 0, 0, false},
    {",ONCE,5,5,20,20", 0, false, {}, {}, 0, 0, false},
    {"Play, 5,5,0,20", 0, false, {}, {}, 0, 0, false},
    {"Play, 5,5,20", 0, false, {}, {}, 0, 0, false},
};

class ElementLineTable : public ::testing::TestWithParam<LineCase> {};

// Worked rows from the table follow. "Play, 5,5,20,20" gives a body of (5,5) to (25,25), but
// without the blank after the comma, or with a blank before a comma, the line is rejected. In
// "Key, 10,10,40,20,6,-3", the caption left is 10+6 = 16 and its right is 50-3 = 47. For "Lbl", a
// caption width of 95 would reach 115, past the body's 110, so the caption takes the body's width.
// OffsetX 10 moves the body but not the caption.
TEST_P(ElementLineTable, GivesTheElementOfTheLine) {
    const LineCase& c = GetParam();
    SkinDir dir;
    dir.Picture("n.bmp", 200, 100, 0xFF000000);
    QStringList screen{"Normal=n.bmp"};
    if (c.offsetX) screen << QString("OffsetX=%1").arg(c.offsetX);
    // The line becomes entry 1 of [BUTTONPOS] on a 200 x 100 picture.
    dir.Ini("s.ini", screen, {QString::fromUtf8(c.line)});
    auto skin = CreateSkin(dir.Folder(), "s.ini", nullptr, nullptr, 0, 0);
    ASSERT_TRUE(skin);
    if (!c.element) {
        EXPECT_TRUE(skin->Buttons().empty());
        return;
    }
    ASSERT_EQ(skin->Buttons().size(), 1u);
    const TSkinButton& b = *skin->Buttons()[0];
    EXPECT_EQ(b.body.rect, c.body);
    // loadedRect keeps the body exactly as it was read in.
    EXPECT_EQ(b.loadedRect, c.body);
    EXPECT_EQ(b.textRect, c.text);
    EXPECT_EQ(b.slantLeft, c.slantLeft);
    EXPECT_EQ(b.slantRight, c.slantRight);
    EXPECT_EQ(b.once, c.once);
}

INSTANTIATE_TEST_SUITE_P(Lines, ElementLineTable, ::testing::ValuesIn(kLineCases));

TEST(ElementLine, NamesAndMarkersPast259CharactersRejectTheLine) {
    const QString ok(259, 'n');
    const QString tooLong(260, 'n');
    // The limit is 259 characters for the name, and the same limit holds for the run of blanks
    // between the comma and the first number.
    EXPECT_TRUE(ParseElementLine(ok + ", 1,1,2,2"));
    EXPECT_FALSE(ParseElementLine(tooLong + ", 1,1,2,2"));
    EXPECT_TRUE(ParseElementLine("N," + QString(259, ' ') + "1,1,2,2"));
    EXPECT_FALSE(ParseElementLine("N," + QString(260, ' ') + "1,1,2,2"));
}

TEST(ElementLine, HugeNumbersSaturateAndStayOffThePicture) {
    // 99999999999 does not fit in an int, so it saturates to its maximum instead of wrapping to a
    // small or negative value.
    const auto line = ParseElementLine("Big, 99999999999,1,99999999999,5");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->x, std::numeric_limits<int>::max());
    // Since x lies past the picture, the right edge is cut to 49 and the body comes out empty, so
    // it covers no pixel.
    const ElementGeometry g = PlaceElement(*line, 100, 0, 50, 50);
    EXPECT_EQ(g.body.right, 49);
    EXPECT_TRUE(g.body.IsEmpty());
}

TEST(ProfileIniRules, ReadsValuesAsThePlatformDoes) {
    ProfileIni ini;
    ini.LoadText(
        "; comment\r\n"
        "[ screen ]\r\n"
        "  normal  =  a b.bmp  \r\n"
        "Quoted=\"x=y\"\r\n"
        "NORMAL=second.bmp\r\n"
        "Long=" +
        QByteArray(3000, 'v') +
        "\r\n"
        "[Other]\r\n"
        "Normal=other.bmp\r\n"
        "[SCREEN]\r\n"
        "Over=later.bmp\r\n");
    // Section and key names match regardless of case and surrounding blanks, and values lose their
    // outer blanks. For a repeated key, the first value wins, so "NORMAL=second.bmp" is ignored.
    EXPECT_EQ(ini.Value("SCREEN", "Normal"), "a b.bmp");
    // The surrounding quotes are removed, and the "=" inside them stays part of the value.
    EXPECT_EQ(ini.Value("Screen", "quoted"), "x=y");
    // A 3000-character value is cut to kIniValueMax.
    EXPECT_EQ(ini.Value("SCREEN", "Long").size(), kIniValueMax);
    EXPECT_EQ(ini.Value("SCREEN", "Over"), "");  // only the first section of a name counts
    EXPECT_EQ(ini.Value("other", "normal"), "other.bmp");
    // The three entries are normal, Quoted and Long. The repeated NORMAL key is not counted again.
    EXPECT_EQ(ini.SectionEntries("screen").size(), 3u);
    EXPECT_TRUE(ini.SectionEntries("missing").empty());
}

TEST(ProfileIniRules, ReadsUtf16AndLatin1Files) {
    ProfileIni utf16;
    // A FF FE start marks the text as little-endian UTF-16, and the text's own UTF-16 code units
    // follow it.
    QByteArray bytes("\xFF\xFE", 2);
    const QString text = "[SCREEN]\nNormal=\u00e9.bmp\n";
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    utf16.LoadText(bytes);
    EXPECT_EQ(utf16.Value("SCREEN", "Normal"), QString::fromUtf8("\u00e9.bmp"));

    ProfileIni latin1;
    // Without that start, the byte 0xE9 is read as Latin-1 é.
    latin1.LoadText("[SCREEN]\nNormal=\xE9.bmp\n");
    EXPECT_EQ(latin1.Value("SCREEN", "Normal"), QString::fromUtf8("\u00e9.bmp"));
}

TEST(TransparentColorValue, AcceptsThreeComponentsInRange) {
    uint32_t c = 0;
    EXPECT_TRUE(ParseTransparentColor("255, 0, 16", &c));
    // The components are red, green and blue, stored with red in the low byte, so 255, 0, 16 gives
    // 0x1000FF.
    EXPECT_EQ(c, 0x1000FFu);
    EXPECT_FALSE(ParseTransparentColor("256,0,0", &c));
    EXPECT_FALSE(ParseTransparentColor("-1,0,0", &c));
    EXPECT_FALSE(ParseTransparentColor("1,2", &c));
    EXPECT_FALSE(ParseTransparentColor("1,2,x", &c));
}

TEST(SkinPaths, AcceptBothSeparatorsAndAnyLetterCase) {
    SkinDir dir;
    dir.Picture("Z310/Keys.bmp", 4, 4, 0xFF000000);
    // Backslashes become slashes, and each part of the path that exists is matched to its name on
    // disk regardless of case.
    EXPECT_EQ(SkinPath(dir.Folder(), "Z310\\Keys.bmp"), dir.Folder() + "Z310/Keys.bmp");
    EXPECT_EQ(SkinPath(dir.Folder(), "z310\\KEYS.BMP"), dir.Folder() + "Z310/Keys.bmp");
    // When the file is not found, the path keeps the letters as given, even for the folder part
    // "z310".
    EXPECT_EQ(SkinPath(dir.Folder(), "z310\\none.bmp"), dir.Folder() + "z310/none.bmp");
    // The folder runs up to and including the last separator of either kind.
    EXPECT_EQ(FolderOf("a/b\\c.ini"), "a/b\\");
}

}  // namespace
}  // namespace z310
