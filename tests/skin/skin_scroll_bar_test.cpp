// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The skinned scroll bars: their part geometry, the thumb drag with its snap-back, and the
// bars on a real list driven with mouse events and the fake clock's timers.
#include "skin/skin_scroll_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "../support/test_env.h"

namespace z310 {
namespace {

constexpr QSize kBar(17, 200);  // a vertical bar: track 166 pixels between 17-pixel arrows

// The thumb length is track * page / items: 166 * 20 / 100 = 33.2, giving 33. Its top moves over
// the 166 - 33 = 133 free pixels in proportion to position over maximum - page + 1 = 80 steps.
TEST(ScrollBarGeometryTest, PartsAlongTheBar) {
    struct Case {
        ScrollInfo info;
        int thumbTop, thumbLength;
    } cases[] = {
        // 100 items, 20 on a page: the thumb is a fifth of the track.
        {{0, 99, 20, 0}, 17, 33},
        {{0, 99, 20, 80}, 150, 33},  // at the last position it ends at the track's end
        {{0, 99, 20, 40}, 84, 33},   // 17 + 40 * 133 / 80, rounded
        // A range that fits its page: the thumb covers the whole track.
        {{0, 9, 20, 0}, 17, 166},
        {{0, 19, 20, 0}, 17, 166},
    };
    for (const Case& c : cases) {
        const ScrollGeometry g = ScrollPartRects(kBar, true, kScrollBarThickness, c.info);
        const QRect thumb = g.parts[kPartThumb];
        EXPECT_EQ(thumb.top(), c.thumbTop) << c.info.position << "/" << c.info.maximum;
        EXPECT_EQ(thumb.height(), c.thumbLength) << c.info.position << "/" << c.info.maximum;
        EXPECT_EQ(g.parts[kPartFirstArrow], QRect(0, 0, 17, 17));
        EXPECT_EQ(g.parts[kPartSecondArrow], QRect(0, 183, 17, 17));
        // The page areas fill exactly the gaps between the arrows and the thumb: the first from
        // pixel 17 to the thumb, the second from the thumb's end to pixel 183.
        EXPECT_EQ(g.parts[kPartPageBefore].height(), thumb.top() - 17);
        EXPECT_EQ(g.parts[kPartPageAfter].height(), 183 - (thumb.bottom() + 1));
    }
}

TEST(ScrollBarGeometryTest, HitTestTellsEachPart) {
    // With position 40 the thumb spans pixels 84 to 116. Each point below falls in one part, and
    // points off the bar's 17-pixel width or above its top hit nothing.
    const ScrollGeometry g = ScrollPartRects(kBar, true, kScrollBarThickness, {0, 99, 20, 40});
    const struct {
        QPoint at;
        int part;
    } cases[] = {
        {{8, 3}, kPartFirstArrow},  {{8, 50}, kPartPageBefore},   {{8, 90}, kPartThumb},
        {{8, 160}, kPartPageAfter}, {{8, 195}, kPartSecondArrow}, {{20, 90}, kPartNone},
        {{8, -1}, kPartNone},
    };
    for (const auto& c : cases) EXPECT_EQ(ScrollHitTest(g, kBar, c.at), c.part) << c.at.y();
}

TEST(ScrollBarGeometryTest, ThumbDragFollowsAndSnapsBackFarFromTheBar) {
    const ScrollInfo info{0, 99, 20, 40};
    const ScrollGeometry g = ScrollPartRects(kBar, true, kScrollBarThickness, info);
    // start is the coordinate along the bar where the thumb was pressed, and the last argument is
    // the position at that moment.
    const int start = 90;
    const struct {
        QPoint at;
        int position;
    } cases[] = {
        {{8, 90}, 40},     // not moved
        {{8, 123}, 60},    // 33 pixels = 33 * 80 / 133 positions
        {{8, 229}, 80},    // 29 pixels below the bar: still dragging, kept within the range
        {{8, -25}, 0},     // 25 pixels above the bar: still dragging, kept at 0
        {{136, 123}, 60},  // 119 pixels right of the bar
        {{158, 123}, 40},  // 150 pixels sideways: back where the drag started
        {{-121, 123}, 40}, {{8, 231}, 40},  // 31 pixels below the bar
        {{8, -31}, 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbDragPosition(g, info, true, kBar, c.at, start, 40), c.position)
            << c.at.x() << "," << c.at.y();
}

TEST(ScrollBarGeometryTest, MulDivRoundsHalfAwayFromZero) {
    // 2.5 becomes 3 and -2.5 becomes -3, so halves round away from zero; 21/4 = 5.25 becomes 5;
    // and a zero divisor gives -1.
    EXPECT_EQ(MulDivRound(5, 1, 2), 3);
    EXPECT_EQ(MulDivRound(-5, 1, 2), -3);
    EXPECT_EQ(MulDivRound(7, 3, 4), 5);
    EXPECT_EQ(MulDivRound(1, 1, 0), -1);
}

class SkinScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A bar picture must be set before SkinListBoxScrollBars, which here must succeed.
        SetScrollBarPicture(test::BuiltProgramFolder() + "skins/ScrollBar.bmp");
        for (int i = 0; i < 100; ++i) list_.addItem(QString::number(i));
        list_.setUniformItemSizes(true);
        ASSERT_TRUE(SkinListBoxScrollBars(&list_));
        // The height is made 20 rows plus the frame on both sides, so the list shows 20 of its 100
        // items at a time.
        list_.resize(120, 20 * list_.sizeHintForRow(0) + 2 * list_.frameWidth());
        list_.show();
        QCoreApplication::processEvents();
        // The static cast relies on SkinListBoxScrollBars having succeeded, which is asserted
        // above.
        bar_ = static_cast<TSkinScrollBar*>(list_.verticalScrollBar());
    }
    int Top() const { return list_.verticalScrollBar()->value(); }
    QPoint Centre(int part) const { return bar_->Geometry().parts[part].center(); }
    void Press(QPoint at) { QTest::mousePress(bar_, Qt::LeftButton, {}, at); }
    void Release(QPoint at) { QTest::mouseRelease(bar_, Qt::LeftButton, {}, at); }
    // The move carries no button that changes but has the left button in its held buttons, the way
    // a real drag arrives between press and release.
    void MoveHeld(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, bar_->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(bar_, &move);
    }

    // The clock is declared first, so it is built before the list and its bars and destroyed after
    // them.
    test::FakeClockScope clock_;
    QListWidget list_;
    TSkinScrollBar* bar_ = nullptr;
};

TEST_F(SkinScrollBarTest, TheListGetsSkinnedBarsOnce) {
    EXPECT_NE(dynamic_cast<TSkinScrollBar*>(list_.horizontalScrollBar()), nullptr);
    // A second call on an already skinned list returns false, as does a null list.
    EXPECT_FALSE(SkinListBoxScrollBars(&list_));
    EXPECT_FALSE(SkinListBoxScrollBars(nullptr));
    EXPECT_EQ(bar_->width(), kScrollBarThickness);
}

TEST_F(SkinScrollBarTest, HeldArrowRepeatsEvery50MsAndPausesOffTheArrow) {
    const QPoint arrow = Centre(kPartSecondArrow);
    MoveHeld(arrow);
    Press(arrow);
    // The press scrolls one line at once, and State 2 is the pressed look. Repeats then come every
    // 50 ms of the fake clock: none at 49 ms, one at 50, and two more over the next 100.
    EXPECT_EQ(Top(), 1);
    EXPECT_EQ(bar_->State(), 2);
    clock_.clock().Advance(49);
    EXPECT_EQ(Top(), 1);
    clock_.clock().Advance(1);
    EXPECT_EQ(Top(), 2);
    clock_.clock().Advance(100);
    EXPECT_EQ(Top(), 4);
    // Off the arrow with the button down: drawn normal, no scrolling, the repeat goes on.
    MoveHeld(Centre(kPartPageBefore));
    // Off the arrow the bar is drawn as normal (0) and the timer fires without scrolling; back on
    // the arrow, the next tick scrolls again.
    EXPECT_EQ(bar_->State(), 0);
    clock_.clock().Advance(100);
    EXPECT_EQ(Top(), 4);
    MoveHeld(arrow);
    clock_.clock().Advance(50);
    EXPECT_EQ(Top(), 5);
    Release(arrow);
    EXPECT_FALSE(bar_->Repeating());
    clock_.clock().Advance(200);
    EXPECT_EQ(Top(), 5);
    EXPECT_EQ(bar_->PressedPart(), kPartNone);
    EXPECT_EQ(bar_->State(), 1);  // hot again
}

TEST_F(SkinScrollBarTest, PageAreasStepByAPage) {
    const int page = bar_->pageStep();
    ASSERT_GT(page, 1);
    // Clicking below the thumb moves the top by a whole page. The press above goes back to 0, and
    // holding it at the top scrolls no further.
    Press(Centre(kPartPageAfter));
    Release(Centre(kPartPageAfter));
    EXPECT_EQ(Top(), page);
    Press(Centre(kPartPageBefore));
    EXPECT_EQ(Top(), 0);
    clock_.clock().Advance(200);
    EXPECT_EQ(Top(), 0);  // held at the top: nothing more to scroll
    Release(Centre(kPartPageBefore));
}

TEST_F(SkinScrollBarTest, DraggingTheThumbSidewaysSnapsBack) {
    // Paging down first keeps the thumb away from the top, so a snap back to the start is told
    // apart from being held at 0.
    Press(Centre(kPartPageAfter));
    Release(Centre(kPartPageAfter));
    const int before = Top();
    const QPoint thumb = Centre(kPartThumb);
    Press(thumb);
    MoveHeld(thumb + QPoint(0, 40));
    const int dragged = Top();
    EXPECT_GT(dragged, before);
    MoveHeld(thumb + QPoint(150, 40));
    EXPECT_EQ(Top(), before);
    MoveHeld(thumb + QPoint(0, 40));
    EXPECT_EQ(Top(), dragged);
    Release(thumb + QPoint(0, 40));
    EXPECT_EQ(Top(), dragged);
}

TEST_F(SkinScrollBarTest, TheWheelScrollsTheList) {
    const QPoint at = list_.viewport()->rect().center();
    // An angle delta of -120 is one wheel notch towards the end of the list.
    QWheelEvent wheel(at, list_.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list_.viewport(), &wheel);
    EXPECT_GT(Top(), 0);
}

// A picture of 144x40 is too short and one of 143x54 too narrow. A PNG of the right size is
// refused while a BMP named fits.Bmp is accepted, so a list keeps its system bars unless the
// picture passes.
TEST(SkinScrollBarPictureTest, ATooSmallOrForeignPictureKeepsTheSystemBars) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QSize size;
    } cases[] = {{"small.bmp", {144, 40}}, {"narrow.BMP", {143, 54}}, {"right.png", {144, 54}}};
    for (const auto& c : cases) {
        QImage picture(c.size, QImage::Format_RGB888);
        picture.fill(Qt::gray);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(picture.save(path, c.name[0] == 'r' ? "PNG" : "BMP"));
        SetScrollBarPicture(path);
        QListWidget list;
        EXPECT_FALSE(SkinListBoxScrollBars(&list)) << c.name;
        EXPECT_EQ(dynamic_cast<TSkinScrollBar*>(list.verticalScrollBar()), nullptr);
    }
    QImage fits(144, 54, QImage::Format_RGB888);
    fits.fill(Qt::gray);
    ASSERT_TRUE(fits.save(dir.filePath("fits.Bmp"), "BMP"));
    SetScrollBarPicture(dir.filePath("fits.Bmp"));
    QListWidget list;
    EXPECT_TRUE(SkinListBoxScrollBars(&list));
}

}  // namespace
}  // namespace z310
