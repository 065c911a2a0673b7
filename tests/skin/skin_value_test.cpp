// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include "skin/skin.h"
#include "skin_session.h"

namespace z310 {
namespace {

using namespace test;

TEST(NumberBox, StepsWithinItsRangeAndAsksForTheEditorOnItsField) {
    SkinSession s(200, 100, {"N, 10,60,60,20"});
    TSkin& skin = s.Create();
    // The element spans 10 to 70 by 60 to 80. The field takes the left 44 pixels, and the right 16
    // are split at y 70 into up and down halves.
    skin.MakeSpin("N", 0, 5, 9, true, "");
    TSkinButton& n = s.B("N");
    EXPECT_EQ(n.spinValue, 5);
    EXPECT_EQ(n.caption, "5");
    EXPECT_EQ(n.spinField.rect, (SkinRect{10, 60, 54, 80}));
    EXPECT_EQ(n.textRect, n.spinField.rect);
    EXPECT_EQ(n.spinUp.rect, (SkinRect{54, 60, 70, 70}));
    EXPECT_EQ(n.spinDown.rect, (SkinRect{54, 70, 70, 80}));

    Click(skin, {60, 65});  // up at the maximum
    EXPECT_TRUE(s.log.names.empty());
    // A click on the field logs one event and asks for the editor. The next click on a spin half
    // clears that request.
    Click(skin, {20, 70});
    ASSERT_EQ(s.log.names.size(), 1u);
    EXPECT_TRUE(n.editRequested);
    Click(skin, {60, 75});
    EXPECT_EQ(s.log.names.size(), 2u);
    EXPECT_FALSE(n.editRequested);
    EXPECT_EQ(n.spinValue, 4);
    EXPECT_EQ(n.caption, "4");
    EXPECT_EQ(s.Canvas(60, 75), kOverRgb);  // the decrement part shows its own hover
    EXPECT_EQ(s.Canvas(60, 65), kNormalRgb);

    // -3 lies below the range, so the value is held at 0.
    skin.SetSpinValue("N", -3, "");
    EXPECT_EQ(n.spinValue, 0);
}

TEST(Slider, ClicksOnAHundredPixelTrackRoundByTheRule) {
    SkinSession s(200, 100, {"S, 10,10,100,10"});
    TSkin& skin = s.Create();
    std::vector<int> positions;
    s.log.then = [&](TSkin*, TSkinButton* b) { positions.push_back(b->sliderPosition); };
    skin.MakeSlider("S", 0, 4, 0, false, false, false, 0, 0, 0, 0, false);
    // The track starts at x 10 and is 100 pixels long for positions 0 to 4, so offset 60 gives 60
    // * 4 / 100 = 2.4, rounded to 2. The thumb is then at 10 + 2 * 25 = 60.
    Click(skin, {10 + 60, 15});  // 2.4
    EXPECT_EQ(positions, std::vector<int>{2});
    EXPECT_EQ(s.B("S").thumbX, 60);
    EXPECT_EQ(s.Shown(59, 15), kDownRgb);  // the marker runs to the thumb
    EXPECT_EQ(s.Shown(61, 15), kNormalRgb);
    Click(skin, {10 + 65, 15});  // 2.6
    EXPECT_EQ(positions, (std::vector<int>{2, 3}));
    // Offset 66 gives 2.64, rounding to 3, the position already held, so no event is logged.
    Click(skin, {10 + 66, 15});  // still 3: no event
    EXPECT_EQ(positions.size(), 2u);
}

TEST(Slider, ReversedSlidersShowTheMinimumAtTheFarEnd) {
    SkinSession s(200, 200, {"H, 10,10,100,10", "V, 150,10,10,100", "Up, 170,10,10,100"});
    TSkin& skin = s.Create();
    skin.MakeSlider("H", 0, 4, 0, true, false, false, 0, 0, 0, 0, false);
    skin.MakeSlider("V", 0, 4, 0, true, false, false, 0, 0, 0, 0, false);
    skin.MakeSlider("Up", 0, 4, 0, false, false, false, 0, 0, 0, 0, false);
    // Reversed, position 0 puts H's thumb at the right end (110) and V's at the top (10). Up, not
    // reversed, starts at the bottom.
    EXPECT_EQ(s.B("H").thumbX, 110);
    EXPECT_TRUE(s.B("V").vertical);
    EXPECT_EQ(s.B("V").thumbY, 10);
    EXPECT_EQ(s.B("Up").thumbY, 110);  // plain vertical sliders grow upwards
    std::vector<int> positions;
    s.log.then = [&](TSkin*, TSkinButton* b) { positions.push_back(b->sliderPosition); };
    // Offset 65 on H is 2.6, rounded to 3, and reversed 4 - 3 = 1.
    Click(skin, {10 + 65, 15});
    EXPECT_EQ(positions, std::vector<int>{1});
    Click(skin, {155, 110 - 60});  // 60 up from the bottom: 2.4 -> 2, reversed 2
    Click(skin, {175, 110 - 65});  // 2.6 -> 3
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
}

TEST(Slider, DraggingTheThumbGivesOneEventPerPositionAndSnapsOnRelease) {
    SkinSession s(200, 100, {"T, 10,40,110,10"});
    QImage arrow(10, 10, QImage::Format_RGB32);
    arrow.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 10; ++y) arrow.setPixel(0, y, qRgb(255, 0, 255));  // sampled at (0, 5)
    s.dir.Picture("scroll_arrow_up.bmp", arrow);
    TSkin& skin = s.Create();
    // The track is 110 pixels and the thumb 10 wide, so positions 0 to 10 are 10 pixels apart and
    // the thumb starts at 10 to 20.
    skin.MakeSlider("T", 0, 10, 0, false, true, false, 0, 0, 0, 0, false);
    TSkinButton& t = s.B("T");
    ASSERT_TRUE(t.withThumb);
    EXPECT_EQ(t.thumb.rect, (SkinRect{10, 40, 20, 50}));

    std::vector<int> positions;
    s.log.then = [&](TSkin*, TSkinButton* b) { positions.push_back(b->sliderPosition); };
    Move(skin, {15, 45});
    Press(skin, {15, 45});
    // The thumb is held 5 pixels right of its left edge, so x 25, 35 and 45 put its left at 20, 30
    // and 40, giving positions 1, 2 and 3. x 26, 37 and 48 stay on the same positions, so no
    // further event comes.
    for (int x : {25, 26, 35, 37, 45, 48}) QTest::mouseMove(skin.Image(), QPoint(x, 45));
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(t.thumb.rect.left, 43);  // follows the mouse while held
    Release(skin, {48, 45});
    EXPECT_EQ(positions.size(), 3u);
    // On release the thumb snaps from 43 to position 3's place, 40.
    EXPECT_EQ(t.thumb.rect, (SkinRect{40, 40, 50, 50}));
    EXPECT_EQ(s.Shown(45, 45), qRgb(0, 0, 255));
    EXPECT_EQ(s.Shown(40, 45), kDownRgb);  // the thumb's key colour shows the marker below
    EXPECT_EQ(s.Shown(50, 45), kNormalRgb);

    // Dragging past the end holds the thumb inside the track.
    Move(skin, {45, 45});
    Press(skin, {45, 45});
    QTest::mouseMove(skin.Image(), QPoint(190, 80));
    Release(skin, {190, 80});
    EXPECT_EQ(t.sliderPosition, 10);
    EXPECT_EQ(t.thumb.rect, (SkinRect{110, 40, 120, 50}));

    // A drag cut short by the skin losing the mouse snaps back as well.
    Move(skin, {115, 45});
    Press(skin, {115, 45});
    // x 60 puts the thumb's left at 55, position 4.5, which rounds to 5. ResetMouse ends the drag
    // and snaps the thumb to 60 with no new event; the five events are 1, 2, 3, 10 and 5.
    QTest::mouseMove(skin.Image(), QPoint(60, 45));
    EXPECT_EQ(t.sliderPosition, 5);
    EXPECT_EQ(t.thumb.rect.left, 55);
    skin.ResetMouse();
    EXPECT_EQ(t.thumb.rect.left, 60);
    Release(skin, {60, 45});
    EXPECT_EQ(positions.size(), 5u);
}

TEST(Slider, AnEmptyRangeNeverMoves) {
    SkinSession s(200, 100, {"S, 10,10,100,10"});
    TSkin& skin = s.Create();
    // With minimum, maximum and value all 3 there is nowhere to move, so the thumb is empty and a
    // click logs nothing.
    skin.MakeSlider("S", 3, 3, 3, false, false, false, 0, 0, 0, 0, false);
    EXPECT_TRUE(s.B("S").thumb.rect.IsEmpty());
    Click(skin, {80, 15});
    EXPECT_TRUE(s.log.names.empty());
    EXPECT_EQ(s.B("S").sliderPosition, 3);
}

struct BarCase {
    int minimum, maximum, value, threshold;
    bool reversed;
    const char* caption;
    int filledTo;  // exclusive right edge of the fill (left edge when reversed)
    QRgb fill;
};

class PercentBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(PercentBar, FillsRoundedUpAndCaptionsTruncated) {
    const BarCase& c = GetParam();
    SkinSession s(200, 100, {"P, 10,10,100,20"});
    TSkin& skin = s.Create();
    // The bar spans x 10 to 110 and y 10 to 30. For 0 to 3 with value 1 the fill is 33.3 pixels,
    // rounded up to 34 (edge 44), while the caption is truncated to 33%.
    skin.MakePercentBar("P", c.minimum, c.maximum, c.value, c.threshold, true, c.reversed);
    EXPECT_EQ(s.B("P").caption, c.caption);
    // Row 10 lies above the caption.
    for (int x = 10; x < 110; ++x) {
        // A reversed bar fills from the right, so value 30 of 100 covers x 80 to 110.
        const bool filled = c.reversed ? x >= c.filledTo : x < c.filledTo;
        ASSERT_EQ(s.Shown(x, 10), filled ? c.fill : kNormalRgb) << "x = " << x;
    }
    EXPECT_EQ(s.Shown(9, 10), kNormalRgb);
    Click(skin, {50, 20});
    // A percent bar takes no clicks: nothing is logged.
    EXPECT_TRUE(s.log.names.empty());
}

INSTANTIATE_TEST_SUITE_P(Bars, PercentBar,
                         ::testing::Values(BarCase{0, 100, 50, 0, false, "50%", 60, kOverRgb},
                                           BarCase{0, 100, -1, 0, false, "?", 10, kOverRgb},
                                           BarCase{0, 3, 1, 0, false, "33%", 44, kOverRgb},
                                           BarCase{0, 100, 100, 100, false, "100%", 110, kDownRgb},
                                           BarCase{0, 100, 30, 30, true, "30%", 80, kDownRgb},
                                           BarCase{10, 10, 10, 0, false, "0%", 10, kOverRgb}));

TEST(PercentBarCaption, IsOutlinedInTheInverseColour) {
    SkinSession s(200, 100, {"P, 10,10,100,30"});
    TSkin& skin = s.Create();
    // White text is set before the bar is made. The counts of near-white and near-black pixels
    // below show that the caption is drawn with a black outline.
    skin.SetTextColor("P", 0xFFFFFF, false);
    skin.MakePercentBar("P", 0, 100, 0, 0, true, false);
    int white = 0, black = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 110; ++x) {
            const QRgb p = s.Shown(x, y);  // anti-aliased: near enough
            white += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
            black += qRed(p) < 50 && qGreen(p) < 50 && qBlue(p) < 50;
        }
    EXPECT_GT(white, 5);
    EXPECT_GT(black, 5);
    // Value 5 in a range of 0 to 10 gives the caption 50%.
    skin.SetPercentRange("P", 0, 10, 5);
    EXPECT_EQ(s.B("P").caption, "50%");
}

}  // namespace
}  // namespace z310
