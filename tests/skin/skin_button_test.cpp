// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include "skin/skin.h"
#include "skin/skin_picture.h"
#include "skin/skin_text.h"
#include "skin_session.h"

namespace z310 {
namespace {

using namespace test;

// The scaled value is a times c over b, plus 0.5, truncated toward zero. Halves therefore round up
// for negatives too: -3 * 20 / 20 gives -3, and -2.5 becomes -2.
TEST(RoundingRule, ScalesInSinglePrecisionAndTruncatesTowardZero) {
    EXPECT_EQ(ScaleRound(4, 100, 60), 2);   // 2.4
    EXPECT_EQ(ScaleRound(4, 100, 65), 3);   // 2.6
    EXPECT_EQ(ScaleRound(6, 20, 1), 0);     // 0.3
    EXPECT_EQ(ScaleRound(-3, 20, 20), -2);  // -3 + 0.5 truncates to -2
    EXPECT_EQ(ScaleRound(1, 3, 3), 1);
}

TEST(CaptionFonts, PointsAreConvertedAt96Dpi) {
    // Pixels are points times 96 / 72, rounded: 8 gives 10.67, so 11; 10 gives 13.33, so 13.
    EXPECT_EQ(PointsToPixels(8), 11);
    EXPECT_EQ(PointsToPixels(10), 13);
    EXPECT_EQ(PointsToPixels(12), 16);
    // The record holds size, style flags and colour; 10 points becomes a pixel size of 13.
    const QFont f = MakeSkinFont("Sans", {10, kFontBold | kFontUnderline, 0});
    EXPECT_EQ(f.pixelSize(), 13);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.underline());
    EXPECT_FALSE(f.italic());
}

TEST(StatePictures, FollowTheMouseAndTheFlags) {
    // Each element line gives name, left, top, width and height, so Push covers x 10 to 49 and
    // Check starts at 60.
    SkinSession s(200, 100, {"Push, 10,10,40,20", "Check, 60,10,40,20"});
    TSkin& skin = s.Create();
    EXPECT_EQ(s.Canvas(12, 12), kNormalRgb);
    // Hovering Push copies the Over picture into its body only. Point (52, 12) lies between Push's
    // right edge at 50 and Check at 60.
    Move(skin, {20, 20});
    EXPECT_EQ(s.Canvas(12, 12), kOverRgb);
    EXPECT_EQ(s.Shown(12, 12), kOverRgb);
    EXPECT_EQ(s.Canvas(52, 12), kNormalRgb);  // outside the element
    // A press over the element shows Down, and a release over it returns to Over and logs one
    // click.
    Press(skin, {20, 20});
    EXPECT_EQ(s.Shown(12, 12), kDownRgb);
    Release(skin, {20, 20});
    EXPECT_EQ(s.Shown(12, 12), kOverRgb);
    EXPECT_EQ(s.log.names, std::vector<QString>{"Push"});

    // Disabling takes precedence over the hover still in place, and hiding then shows the Hide
    // picture.
    skin.SetEnabled("Push", false);
    EXPECT_EQ(s.Shown(12, 12), kDisableRgb);
    skin.SetVisible("Push", false);
    EXPECT_EQ(s.Shown(12, 12), kHideRgb);

    // Group -1 makes Check stand alone. With the last argument true, the hover below leaves its
    // normal look.
    skin.MakeCheckButton("Check", -1, true);
    Move(skin, {70, 20});
    EXPECT_EQ(s.Canvas(62, 12), kNormalRgb);  // no hover look
    skin.SetChecked("Check", true);
    EXPECT_EQ(s.Shown(62, 12), kDownRgb);
    // With ignoreChecked set, a redraw shows the normal picture even though the element is still
    // checked.
    s.B("Check").ignoreChecked = true;
    skin.Redraw("Check", false);
    EXPECT_EQ(s.Shown(62, 12), kNormalRgb);
}

TEST(StatePictures, MissingPicturesCopyNothingExceptWhereNormalStandsIn) {
    SkinDir dir;
    dir.Picture("n.bmp", 100, 50, kNormalRgb);
    // Only a Normal picture is named, so every other state must either fall back to it or copy
    // nothing.
    dir.Ini("s.ini", {"Normal=n.bmp"}, {"A, 10,10,20,20"});
    auto skin = CreateSkin(dir.Folder(), "s.ini", nullptr, nullptr, 0, 0);
    ASSERT_TRUE(skin);
    TSkinButton& a = *skin->FindButton("A");
    EXPECT_EQ(skin->StatePicture(a, a.body), &skin->NormalLayer());
    a.body.hot = true;
    EXPECT_EQ(skin->StatePicture(a, a.body), nullptr);  // no Over picture
    // The body stays hot here, so the disabled look takes precedence over hover when the picture
    // is chosen.
    a.enabled = false;
    EXPECT_EQ(skin->StatePicture(a, a.body), &skin->NormalLayer());  // Disable falls back
    a.visible = false;
    EXPECT_EQ(skin->StatePicture(a, a.body), &skin->NormalLayer());  // Hide falls back
}

TEST(SlantedElements, HitAndDrawBetweenTheirSlantedEdges) {
    // The sixth value is the slant. Each row's edges shift right by ScaleRound(6, 20, bottom - y):
    // 6 on the top row y 10, so x 16 to 55 hit.
    SkinSession s(200, 100, {"Key, 10,10,40,20,6"});
    TSkin& skin = s.Create();
    const TSkinButton& key = s.B("Key");
    // Top row: edges shifted by 6; bottom row: 6/20 rounds to 0.
    EXPECT_FALSE(key.HitTest(key.body, 15, 10));
    EXPECT_TRUE(key.HitTest(key.body, 16, 10));
    EXPECT_TRUE(key.HitTest(key.body, 55, 10));
    EXPECT_FALSE(key.HitTest(key.body, 56, 10));
    EXPECT_TRUE(key.HitTest(key.body, 10, 29));
    EXPECT_FALSE(key.HitTest(key.body, 50, 29));
    // The bottom edge is exclusive: y 30 is outside even in the middle.
    EXPECT_FALSE(key.HitTest(key.body, 30, 30));

    // Drawing uses the same slanted edges, so Over pixels appear exactly where hits were accepted.
    Move(skin, {30, 20});
    EXPECT_EQ(s.Canvas(15, 10), kNormalRgb);
    EXPECT_EQ(s.Canvas(16, 10), kOverRgb);
    EXPECT_EQ(s.Canvas(55, 10), kOverRgb);
    EXPECT_EQ(s.Canvas(10, 29), kOverRgb);
    EXPECT_EQ(s.Canvas(50, 29), kNormalRgb);
}

TEST(CheckButtons, AGroupedCheckedElementGivesNoEventALoneOneToggles) {
    SkinSession s(200, 100,
                  {"R1, 10,10,20,20", "R2, 40,10,20,20", "Lone, 70,10,20,20", "R3, 100,10,20,20"});
    TSkin& skin = s.Create();
    // R1 and R2 share group 2, Lone is alone with -1, and R3 has its own group 3.
    skin.MakeCheckButtons({"R1", "R2"}, 2);
    skin.MakeCheckButton("Lone", -1, false);
    skin.MakeCheckButton("R3", 3, false);

    Click(skin, {15, 15});
    EXPECT_TRUE(skin.IsChecked("R1"));
    // A second click on a checked grouped element keeps it checked and logs nothing, which is why
    // the log holds only R1 and R2.
    Click(skin, {15, 15});
    EXPECT_TRUE(skin.IsChecked("R1"));
    Click(skin, {45, 15});
    EXPECT_FALSE(skin.IsChecked("R1"));
    EXPECT_TRUE(skin.IsChecked("R2"));
    EXPECT_EQ(s.log.names, (std::vector<QString>{"R1", "R2"}));

    s.log.names.clear();
    // A lone check button flips on each click and logs every click.
    Click(skin, {75, 15});
    EXPECT_TRUE(skin.IsChecked("Lone"));
    Click(skin, {75, 15});
    EXPECT_FALSE(skin.IsChecked("Lone"));
    EXPECT_EQ(s.log.names, (std::vector<QString>{"Lone", "Lone"}));

    // Unchecking through the operation also clears the group; another group stays.
    skin.SetChecked("R3", true);
    skin.SetChecked("R1", true);
    EXPECT_FALSE(skin.IsChecked("R2"));
    EXPECT_TRUE(skin.IsChecked("R3"));
}

TEST(Hints, ADisabledTruncatedCaptionStillShowsItsHint) {
    SkinSession s(300, 100, {"Long, 10,10,40,20", "Short, 100,10,100,20"});
    TSkin& skin = s.Create();
    const QString text = "A caption far too long for forty pixels";
    // The text, far wider than Long's 40 pixels, marks it truncated; "Ok" fits Short's 100. After
    // these calls both elements report disabled.
    skin.SetCaptionFont("Long", text, -1, 8, 0xFFFFFF, 0, true);
    skin.SetCaptionFont("Short", "Ok", -1, 8, 0xFFFFFF, 0, true);
    EXPECT_TRUE(s.B("Long").textTruncated);
    EXPECT_FALSE(s.B("Short").textTruncated);
    EXPECT_FALSE(skin.IsEnabled("Long"));

    // Long is hot and shows a balloon with the full caption. The anchor (30, 10) is the middle of
    // x 10 to 50 on the top edge, and the balloon opens upward.
    Move(skin, {20, 20});
    EXPECT_TRUE(s.B("Long").body.hot);
    EXPECT_TRUE(s.balloon.showing);
    EXPECT_EQ(s.balloon.header, text);
    EXPECT_EQ(s.balloon.anchor, QPoint(30, 10));
    EXPECT_FALSE(s.balloon.openDown);
    Press(skin, {20, 20});
    Release(skin, {20, 20});
    EXPECT_TRUE(s.log.names.empty());  // hover only, never a click

    // Short is neither truncated nor given a hint, so hovering it makes nothing hot and the
    // balloon closes.
    Move(skin, {150, 20});
    EXPECT_FALSE(s.balloon.showing);
    EXPECT_FALSE(s.B("Short").body.hot);

    skin.SetEnabled("Short", true);
    // Once Short is enabled and given an empty hint, its caption "Ok" becomes the balloon header.
    skin.SetHint("Short", "", true, true);
    Move(skin, {151, 20});
    EXPECT_EQ(s.balloon.header, "Ok");
}

TEST(Hints, OpenDownwardsNearTheTopOfTheScreen) {
    // The window origin sits at screen y 0, so a balloon above the element would leave the screen.
    SkinSession s(200, 100, {"A, 10,10,40,20"}, {}, QPoint(100, 0));
    TSkin& skin = s.Create();
    skin.SetHint("A", "tip", true, false);
    Move(skin, {20, 20});
    ASSERT_TRUE(s.balloon.showing);
    EXPECT_EQ(s.balloon.header, "tip");
    EXPECT_TRUE(s.balloon.openDown);
    // Opening down moves the anchor to the bottom edge, y 30, still at the middle x 30.
    EXPECT_EQ(s.balloon.anchor, QPoint(30, 30));
}

TEST(Captions, DrawInTheStateFontColourClippedToTheTextArea) {
    // The last four values are the text area, 20,15 by 60 x 20, which gives the rectangle checked
    // below.
    SkinSession s(200, 100, {"Lbl, 10,10,100,30,20,15,60,20"});
    TSkin& skin = s.Create();
    skin.SetCaptionColors4("Lbl", "WWWWWWWWWWWWWWWWWWWWWWWW", 0, 10, kFontBold, 0xFFFFFF, 0x0000FF,
                           0x00FF00, 0x808080);
    // Counts pixels of one colour in a rectangle whose right and bottom edges are excluded.
    auto count = [&](QRgb rgb, const SkinRect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += s.Canvas(x, y) == rgb;
        return n;
    };
    const SkinRect area{20, 15, 80, 35};
    EXPECT_GT(count(0xFFFFFFFF, area), 20);
    // Nothing outside the text area changed.
    EXPECT_EQ(count(kNormalRgb, {10, 10, 110, 15}), 100 * 5);
    EXPECT_EQ(count(kNormalRgb, {80, 15, 110, 35}), 30 * 20);
    Move(skin, {50, 25});
    EXPECT_GT(count(0xFFFF0000, area), 20);  // over colour 0x0000FF is red
    EXPECT_EQ(count(0xFFFFFFFF, area), 0);
}

TEST(Captions, WrapAtWordsAndKeepTheirColourWhenNoneIsGiven) {
    SkinSession s(200, 100, {"Tall, 10,10,80,60", "Flat, 100,10,80,14"});
    TSkin& skin = s.Create();
    const QString text = "one two three four";
    // The eighth argument turns on word wrap; Flat's 14-pixel height cannot hold the wrapped
    // block.
    skin.SetCaptionFont("Tall", text, 0, 8, 0xFFFFFF, 0, false, true);
    skin.SetCaptionFont("Flat", text, 0, 8, 0xFFFFFF, 0, false, true);
    EXPECT_FALSE(s.B("Tall").textTruncated);
    EXPECT_TRUE(s.B("Flat").textTruncated);  // the wrapped block is taller than 14 pixels
    int lines = 0;
    bool previous = false;
    // A band starts on each row with red above 200 that follows a row without it, so each line of
    // white text counts once.
    for (int y = 10; y < 70; ++y) {
        bool ink = false;
        for (int x = 10; x < 90; ++x) ink |= qRed(s.Canvas(x, y)) > 200;
        lines += ink && !previous;
        previous = ink;
    }
    EXPECT_GE(lines, 2);  // separate bands of text, one per line

    // kNoColour keeps the earlier white, while size and style take the new values.
    skin.SetCaptionFont("Tall", text, 0, 10, kNoColour, kFontItalic, false, true);
    EXPECT_EQ(s.B("Tall").normalFont, (SkinFontRecord{10, kFontItalic, 0xFFFFFF}));
}

TEST(AutoSize, ALeftCaptionMakesOnlyTheTextAndItsLeftSideClickable) {
    // The body is x 10 to 209, and the text area starts at x 40 and is 170 wide.
    SkinSession s(300, 100, {"Opt, 10,10,200,30,40,10,170,30"});
    TSkin& skin = s.Create();
    skin.SetCaptionFont("Opt", "Hi", -1, 10, 0xFFFFFF, 0, false, false, true);
    const SkinRect body = s.B("Opt").body.rect;
    const int textWidth = QFontMetrics(skin.MakeFont({10, 0, 0})).horizontalAdvance("Hi");
    EXPECT_EQ(body.left, 10);
    // With the last argument true, the clickable body shrinks: its right edge is the text area's
    // left plus kCaptionIndent plus the text width. Its top and bottom move inside the full 10 to
    // 40.
    EXPECT_EQ(body.right, 40 + kCaptionIndent + textWidth);
    EXPECT_GT(body.top, 10);
    EXPECT_LT(body.bottom, 40);

    // Clicks right of the text and at y 11, above the shrunken body, give no event; the two inside
    // clicks log two.
    Click(skin, {body.right + 5, 25});
    Click(skin, {15, 11});
    EXPECT_TRUE(s.log.names.empty());
    Click(skin, {15, 25});
    Click(skin, {body.right - 1, 25});
    EXPECT_EQ(s.log.names.size(), 2u);

    // With no text the body keeps only the part left of the text area, x 10 to 40, at full height.
    skin.SetText("Opt", "");
    EXPECT_EQ(s.B("Opt").body.rect, (SkinRect{10, 10, 40, 40}));
    skin.SetCaptionFont("Opt", "", 0, 10, 0xFFFFFF, 0, false, false, true);
    EXPECT_TRUE(s.B("Opt").body.rect.IsEmpty());
    // Alignment 0 with no text leaves an empty body. Alignment 1 gives a zero-width body at x 210,
    // the text area's right edge.
    skin.SetCaptionFont("Opt", "", 1, 10, 0xFFFFFF, 0, false, false, true);
    EXPECT_EQ(s.B("Opt").body.rect, (SkinRect{210, 10, 210, 40}));  // text area reaches the edge
}

TEST(Tint, WithoutColorMaskTintsOnlyPixelsDarkerThan51) {
    SkinDir dir;
    QImage n(100, 40, QImage::Format_RGB32);
    n.fill(qRgb(50, 50, 50));
    // The left half at grey 50 is tinted; the right half, with red 51, stays untouched.
    for (int y = 0; y < 40; ++y)
        for (int x = 50; x < 100; ++x) n.setPixel(x, y, qRgb(51, 10, 10));
    dir.Picture("n.bmp", n);
    dir.Ini("s.ini", {"Normal=n.bmp"}, {"K, 10,10,80,20"});
    auto skin = CreateSkin(dir.Folder(), "s.ini", nullptr, nullptr, 0, 0);
    skin->MakeTint("K", 100);
    skin->SetSwatchColor("K", MakeColour(255, 0, 0), 100, true);
    // (100 * 255 + 155 * 50) / 256 = 129, (155 * 50) / 256 = 30
    EXPECT_EQ(PixelAt(skin->CanvasPicture(), 20, 15), qRgb(129, 30, 30));
    EXPECT_EQ(PixelAt(skin->CanvasPicture(), 60, 15), qRgb(51, 10, 10));
    EXPECT_EQ(PixelAt(skin->CanvasPicture(), 5, 5), qRgb(50, 50, 50));  // outside the body
}

TEST(Tint, ACanvasSizedColorMaskDecidesWhichPixelsAreTinted) {
    SkinDir dir;
    dir.Picture("n.bmp", 100, 40, qRgb(200, 200, 200));
    QImage mask(100, 40, QImage::Format_RGB32);
    mask.fill(qRgb(255, 255, 255));
    // The dark mask columns 0 to 29 mark the pixels to tint. The single (11, 0, 0) pixel and the
    // white part leave the picture as it was.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x) mask.setPixel(x, y, qRgb(10, 10, 10));
    mask.setPixel(25, 15, qRgb(11, 0, 0));
    dir.Picture("m.bmp", mask);
    dir.Ini("s.ini", {"Normal=n.bmp", "ColorMask=m.bmp"}, {"K, 10,10,80,20"});
    auto skin = CreateSkin(dir.Folder(), "s.ini", nullptr, nullptr, 0, 0);
    skin->MakeTint("K", 255);
    skin->SetSwatchColor("K", MakeColour(0, 0, 255), 255, true);
    // (255 * 255 + 0 * 200) / 256 = 254
    EXPECT_EQ(PixelAt(skin->CanvasPicture(), 20, 15), qRgb(0, 0, 254));
    EXPECT_EQ(PixelAt(skin->CanvasPicture(), 25, 15), qRgb(200, 200, 200));
    EXPECT_EQ(PixelAt(skin->CanvasPicture(), 40, 15), qRgb(200, 200, 200));
}

TEST(Tint, LevelsOutside0To255Use100) {
    QImage a(1, 1, QImage::Format_RGB32), b(1, 1, QImage::Format_RGB32);
    a.fill(qRgb(0, 0, 0));
    b.fill(qRgb(0, 0, 0));
    // Level -1 is treated as 100, so both pixels match.
    TintArea(a, {0, 0, 1, 1}, nullptr, MakeColour(255, 255, 255), -1);
    TintArea(b, {0, 0, 1, 1}, nullptr, MakeColour(255, 255, 255), 100);
    EXPECT_EQ(a.pixel(0, 0), b.pixel(0, 0));
    EXPECT_EQ(qRed(a.pixel(0, 0)), 99);  // 100 * 255 / 256
}

TEST(Swatches, FillRainbowAndRecolourWhiteOverTheTextArea) {
    SkinDir dir;
    QImage n(300, 60, QImage::Format_RGB32);
    n.fill(qRgb(240, 240, 240));
    n.setPixel(215, 15, qRgb(229, 255, 255));
    dir.Picture("n.bmp", n);
    dir.Ini("s.ini", {"Normal=n.bmp"},
            {"Fill, 10,10,50,20", "Rainbow, 70,10,100,20", "White, 200,10,50,20"});
    auto skin = CreateSkin(dir.Folder(), "s.ini", nullptr, nullptr, 0, 0);
    const QImage& c = skin->CanvasPicture();
    skin->MakeSwatch("Fill", false);
    // A non-white swatch fills the whole body with the colour.
    skin->SetSwatchColor("Fill", MakeColour(1, 2, 3), 0, true);
    EXPECT_EQ(PixelAt(c, 30, 20), qRgb(1, 2, 3));

    skin->MakeSwatch("Rainbow", false);
    // The rainbow starts at pure red on its left column, and each column is one colour from top to
    // bottom.
    skin->SetRainbow("Rainbow", true);
    EXPECT_EQ(PixelAt(c, 70, 10), qRgb(255, 0, 0));
    // 7.68 a pixel: pixel 33 stands at 253.44, then the counter wraps to 6.12.
    EXPECT_EQ(PixelAt(c, 70 + 33, 10), qRgb(2, 0, 253));
    EXPECT_EQ(PixelAt(c, 70 + 34, 10), qRgb(0, 6, 249));
    EXPECT_EQ(PixelAt(c, 70 + 34, 29), PixelAt(c, 70 + 34, 10));
    EXPECT_EQ(qGreen(PixelAt(c, 70 + 51, 20)), 136);

    // With true, only the white-ish pixels change: grey 240 is recoloured, while (229, 255, 255)
    // keeps its value.
    skin->MakeSwatch("White", true);
    skin->SetSwatchColor("White", MakeColour(9, 8, 7), 0, true);
    EXPECT_EQ(PixelAt(c, 210, 15), qRgb(9, 8, 7));
    EXPECT_EQ(PixelAt(c, 215, 15), qRgb(229, 255, 255));
}

TEST(OnceElements, IgnorePressesWhileTheirOwnCallbackRuns) {
    // ONCE marks Go to ignore clicks while its own callback runs.
    SkinSession s(200, 100, {"Go,ONCE, 10,10,40,20", "Other, 60,10,40,20"});
    TSkin& skin = s.Create();
    bool enabledInside = true;
    QRgb lookInside = 0;
    s.log.then = [&](TSkin* sk, TSkinButton* b) {
        if (b->name != "Go") return;
        enabledInside = sk->IsEnabled("Go");
        lookInside = s.Shown(12, 12);
        // A modal loop inside the callback feeds this skin more clicks.
        Click(*sk, {20, 20});
        Click(*sk, {70, 20});
    };
    // Inside the callback Go is disabled and drawn with its Disable look, so the nested click on
    // Go is dropped and only Other logs. Afterwards Go is enabled, armed and redrawn.
    Click(skin, {20, 20});
    EXPECT_FALSE(enabledInside);
    EXPECT_EQ(lookInside, kDisableRgb);
    EXPECT_EQ(s.log.names, (std::vector<QString>{"Go", "Other"}));
    EXPECT_TRUE(skin.IsEnabled("Go"));
    EXPECT_TRUE(s.B("Go").armed);
    EXPECT_NE(s.Shown(12, 12), kDisableRgb);
    // The recorded depths are 1 for Go and 2 for the nested Other, and the counter returns to 0.
    EXPECT_EQ(s.log.countsInside, (std::vector<int>{1, 2}));
    EXPECT_EQ(SkinCallbacksInProgress(), 0);
}

TEST(LinkedAreas, DrawInTheFirstElementsStateAndCountItsClicks) {
    SkinSession s(200, 100,
                  {"Enter, 10,10,30,20", "EnterExt, 20,30,20,20", "Cap, 100,10,30,20",
                   "CapExt, 100,30,30,20"});
    TSkin& skin = s.Create();
    // The second rectangle is hidden as an element of its own. With the fourth argument true, a
    // click on EnterExt counts for Enter; with false, CapExt gives no click.
    skin.LinkArea("Enter", "EnterExt", false, true, false);
    skin.LinkArea("Cap", "CapExt", false, false, false);
    EXPECT_FALSE(s.B("EnterExt").visible);

    // Hovering the second rectangle makes Enter hot, and both rectangles draw Over.
    Move(skin, {25, 40});  // inside the second rectangle
    EXPECT_TRUE(s.B("Enter").body.hot);
    EXPECT_EQ(s.Canvas(25, 45), kOverRgb);
    EXPECT_EQ(s.Canvas(12, 12), kOverRgb);
    Click(skin, {25, 40});
    Click(skin, {110, 40});  // linked without hit: nothing there
    EXPECT_EQ(s.log.names, std::vector<QString>{"Enter"});

    // After Enter becomes a checked lone button and the mouse state is reset, the linked rectangle
    // draws Down as well.
    skin.MakeCheckButton("Enter", -1, false);
    skin.SetChecked("Enter", true);
    skin.ResetMouse();
    EXPECT_EQ(s.Canvas(25, 45), kDownRgb);
}

TEST(ButtonPictures, CopyElementSizedPicturesOnceBySlot) {
    // The element covers x 10 to 29 and y 10 to 19, the same size as its pictures.
    SkinSession s(200, 100, {"Btn, 10,10,20,10"});
    s.dir.Picture("btn_n.bmp", 20, 10, qRgb(1, 1, 1));
    s.dir.Picture("btn_o.bmp", 20, 10, qRgb(2, 2, 2));
    TSkin& skin = s.Create();
    skin.SetButtonPictures("Btn", s.dir.Folder(), "btn_n.bmp", "btn_o.bmp", "", "", false);
    EXPECT_EQ(s.Shown(15, 15), qRgb(1, 1, 1));
    // The Over file is copied into the Over layer at the element's place: (29, 19) is its last
    // pixel, and (30, 19) keeps the layer's own colour.
    EXPECT_EQ(PixelAt(skin.OverPicture(), 29, 19), qRgb(2, 2, 2));
    EXPECT_EQ(PixelAt(skin.OverPicture(), 30, 19), kOverRgb);
    EXPECT_EQ(PixelAt(skin.DisablePicture(), 15, 15), qRgb(1, 1, 1));  // disable = normal file
    EXPECT_EQ(PixelAt(skin.DownPicture(), 15, 15), kDownRgb);

    // The same file name, rewritten on disk, is not loaded again, so the old colour stays.
    s.dir.Picture("btn_n.bmp", 20, 10, qRgb(3, 3, 3));
    skin.SetButtonPictures("Btn", s.dir.Folder(), "btn_n.bmp", "", "", "", false);
    EXPECT_EQ(PixelAt(skin.NormalPicture(), 15, 15), qRgb(1, 1, 1));  // not loaded again
    // A new normal picture leaves the other states as they were.
    s.dir.Picture("btn_n2.bmp", 20, 10, qRgb(4, 4, 4));
    // Empty names leave those slots alone, while the disabled slot takes the new normal file
    // again.
    skin.SetButtonPictures("Btn", s.dir.Folder(), "btn_n2.bmp", "", "", "", false);
    EXPECT_EQ(PixelAt(skin.NormalPicture(), 15, 15), qRgb(4, 4, 4));
    EXPECT_EQ(PixelAt(skin.HidePicture(), 15, 15), kHideRgb);
    EXPECT_EQ(PixelAt(skin.DownPicture(), 15, 15), kDownRgb);
    EXPECT_EQ(PixelAt(skin.DisablePicture(), 15, 15), qRgb(4, 4, 4));  // the normal file again
}

TEST(PictureBoxes, ShowAPictureInTheirBodyOnce) {
    SkinSession s(200, 100, {"Box, 10,10,30,20", "Src, 0,0,10,10"});
    QImage pic(50, 50, QImage::Format_RGB32);
    pic.fill(qRgb(7, 7, 7));
    pic.setPixel(0, 0, qRgb(8, 8, 8));
    s.dir.Picture("pic.bmp", pic);
    TSkin& skin = s.Create();
    // The box becomes disabled and its source element Src is hidden.
    skin.MakePictureBox("Box", "Src");
    EXPECT_FALSE(skin.IsEnabled("Box"));
    EXPECT_EQ(s.Shown(5, 5), kHideRgb);  // the source is hidden
    // Src's window, 0,0 by 10 x 10, picks the part of the picture to copy: picture pixel (0, 0)
    // lands at the box origin (10, 10), and (20, 20) lies outside the copy.
    skin.ShowPicture("Box", s.dir.Folder(), "pic.bmp");
    // The source window (0,0)-(10,10) lies inside the box's size; only its 10 x 10 is copied.
    EXPECT_EQ(s.Shown(10, 10), qRgb(8, 8, 8));
    EXPECT_EQ(s.Shown(19, 19), qRgb(7, 7, 7));
    EXPECT_EQ(s.Shown(20, 20), kNormalRgb);
    // A missing file leaves the box showing its normal picture.
    skin.ShowPicture("Box", s.dir.Folder(), "absent.bmp");
    EXPECT_EQ(s.Shown(10, 10), kNormalRgb);
}

}  // namespace
}  // namespace z310
