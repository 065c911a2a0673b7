// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QScreen>

#include "skin/skin.h"
#include "skin_session.h"

namespace z310 {
namespace {

using namespace test;

// Counts the window-moved notifications the owner receives.
class MovedCounter : public QObject {
public:
    // The filter returns false, so every event still reaches the widget after it is counted.
    explicit MovedCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == SkinWindowMovedEvent::EventType()) ++count;
        return false;
    }
    int count = 0;
};

// A press captures A and shows its Down look. Dragging onto B with the button held shows A as
// normal and leaves B cold, and releasing there fires nothing. Leaving A and coming back restores
// the Down look, and releasing on A fires it once.
TEST(MouseStep, OnlyAReleaseOverThePressedElementIsAClick) {
    SkinSession s(300, 100, {"A, 10,10,40,20", "B, 100,10,40,20"});
    TSkin& skin = s.Create();
    Move(skin, {20, 20});
    Press(skin, {20, 20});
    EXPECT_TRUE(skin.IsActive("A"));
    EXPECT_EQ(s.Shown(12, 12), kDownRgb);
    QTest::mouseMove(skin.Image(), QPoint(110, 20));  // onto B with the button held
    EXPECT_EQ(s.Shown(12, 12), kNormalRgb);
    EXPECT_FALSE(s.B("B").body.hot);
    EXPECT_TRUE(s.B("A").body.captured);
    Release(skin, {110, 20});
    EXPECT_TRUE(s.log.names.empty());
    EXPECT_EQ(skin.Captured(), nullptr);

    Move(skin, {20, 20});
    Press(skin, {20, 20});
    QTest::mouseMove(skin.Image(), QPoint(80, 20));
    QTest::mouseMove(skin.Image(), QPoint(25, 20));
    EXPECT_EQ(s.Shown(12, 12), kDownRgb);
    Release(skin, {25, 20});
    EXPECT_EQ(s.log.names, std::vector<QString>{"A"});
    EXPECT_EQ(s.log.countsInside, std::vector<int>{1});
    // No callback is left counted as running after the click returns.
    EXPECT_EQ(SkinCallbacksInProgress(), 0);
}

TEST(MouseStep, DraggingFreeSpaceMovesTheOwnerAndNotifiesOncePerMove) {
    SkinSession s(200, 100, {"A, 10,10,40,20"});
    TSkin& skin = s.Create();
    MovedCounter moved(s.owner.Widget());
    QWidget* owner = s.owner.Widget();
    const QPoint start = owner->pos();
    Move(skin, {150, 80});
    // A press on free space, outside A, starts a window drag instead of an element press.
    Press(skin, {150, 80});
    EXPECT_TRUE(skin.IsDragging());
    for (int k = 0; k < 2; ++k) {
        // The mouse moves 10 right and 5 down on the screen; the window follows it.
        QTest::mouseMove(skin.Image(), QPoint(160, 85));
        QCoreApplication::processEvents();
    }
    // Each move shifts the window by (10, 5), which is (20, 10) in total, with one notification
    // per move.
    EXPECT_EQ(owner->pos(), start + QPoint(20, 10));
    EXPECT_EQ(moved.count, 2);
    // Back at the press point in image coordinates, the window does not move and no notification
    // follows.
    QTest::mouseMove(skin.Image(), QPoint(150, 80));  // back where the last move left it
    EXPECT_EQ(moved.count, 2);
    Release(skin, {150, 80});
    EXPECT_FALSE(skin.IsDragging());
    EXPECT_TRUE(s.log.names.empty());

    // With moving turned off, a drag on free space leaves both the window and the count alone.
    skin.SetMovable(false);
    Move(skin, {151, 80});
    Press(skin, {151, 80});
    QTest::mouseMove(skin.Image(), QPoint(170, 90));
    Release(skin, {170, 90});
    EXPECT_EQ(moved.count, 2);
    EXPECT_EQ(owner->pos(), start + QPoint(20, 10));
}

// The callback leaves a press held in another window, so the skin ignores its next press. The
// following release clears the suppression without firing, and clicks work again once the other
// window's button is up.
TEST(MouseStep, APressBeforeTheButtonWasSeenUpAfterAClickIsIgnored) {
    // The callback's own window (a menu, say) takes a press that is still held when it returns.
    QWidget menu;
    menu.setGeometry(400, 100, 50, 50);
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    SkinSession s(200, 100, {"A, 10,10,40,20"});
    TSkin& skin = s.Create();
    s.log.then = [&](TSkin*, TSkinButton*) {
        QTest::mousePress(menu.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    };
    Click(skin, {20, 20});
    s.log.then = nullptr;
    EXPECT_TRUE(skin.SuppressPress());
    Press(skin, {20, 20});
    EXPECT_FALSE(s.B("A").body.pressed);
    EXPECT_FALSE(skin.IsDragging());
    Release(skin, {20, 20});
    EXPECT_FALSE(skin.SuppressPress());
    EXPECT_EQ(s.log.names.size(), 1u);
    QTest::mouseRelease(menu.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    Click(skin, {21, 20});
    EXPECT_EQ(s.log.names.size(), 2u);
}

// With no press held elsewhere, a second click at the same point fires again.
TEST(MouseStep, AClickAtTheSamePointWithNoMoveBetweenIsAnotherClick) {
    SkinSession s(200, 100, {"A, 10,10,40,20"});
    TSkin& skin = s.Create();
    Click(skin, {20, 20});
    EXPECT_FALSE(skin.SuppressPress());
    Press(skin, {20, 20});
    EXPECT_TRUE(s.B("A").body.pressed);
    Release(skin, {20, 20});
    EXPECT_EQ(s.log.names, (std::vector<QString>{"A", "A"}));
}

// The callback destroys the skin while the skin is still delivering the click. The click must
// finish and leave no callback counted.
TEST(MouseStep, ACallbackMayDestroyItsSkin) {
    SkinSession s(200, 100, {"A, 10,10,40,20", "B, 60,10,40,20"});
    TSkin& skin = s.Create();
    s.log.then = [&](TSkin*, TSkinButton*) { s.skin.reset(); };
    Click(skin, {20, 20});
    EXPECT_FALSE(s.skin);
    EXPECT_EQ(s.log.names.size(), 1u);
    EXPECT_EQ(SkinCallbacksInProgress(), 0);
}

class BoxSelection : public ::testing::Test {
protected:
    // Four tint elements sit in one row, with K1 and K4 checked and box selection switched on and
    // enabled.
    BoxSelection()
        : s(200, 100,
            {"K1, 10,10,20,20", "K2, 40,10,20,20", "K3, 70,10,20,20", "K4, 100,10,20,20"}) {
        TSkin& skin = s.Create();
        for (const char* k : {"K1", "K2", "K3", "K4"}) {
            skin.MakeTint(k, 100);
            skin.SetSwatchColor(k, kNoColour, 100, false);
        }
        skin.SetBoxSelect(true);
        skin.SetBoxSelectEnabled(true);
        skin.SetChecked("K1", true);
        skin.SetChecked("K4", true);
    }
    std::vector<bool> Checked() {
        std::vector<bool> v;
        for (const char* k : {"K1", "K2", "K3", "K4"}) v.push_back(s.skin->IsChecked(k));
        return v;
    }
    // Drags from the free point (5, 50) to (65, 5): the centres of K1 and K2 are covered.
    void Drag(Qt::KeyboardModifiers end) {
        // Traced: the box spans x 5..65 and y 5..50. It holds K1's centre (20,20) and K2's
        // (50,20), but not K3's (80,20) or K4's (110,20).
        TSkin& skin = *s.skin;
        Move(skin, {5, 50});
        Press(skin, {5, 50});
        QTest::mouseMove(skin.Image(), QPoint(65, 5));
        Release(skin, {65, 5}, end);
    }
    SkinSession s;
};

// While dragging, the white frame is drawn on the shown picture only. Covered elements show their
// hot look, and no check flag changes before release.
TEST_F(BoxSelection, ShowsTheBoxWhileDraggingWithoutChangingTheFlags) {
    TSkin& skin = *s.skin;
    Move(skin, {5, 50});
    Press(skin, {5, 50});
    QTest::mouseMove(skin.Image(), QPoint(65, 5));
    EXPECT_EQ(s.Shown(5, 20), 0xFFFFFFFF);  // the frame on the shown picture only
    EXPECT_EQ(s.Shown(30, 6), 0xFFFFFFFF);
    EXPECT_EQ(s.Canvas(5, 20), kNormalRgb);
    EXPECT_EQ(s.Shown(12, 12), kOverRgb);    // K1: covered, shown unchecked and hot
    EXPECT_EQ(s.Shown(72, 12), kNormalRgb);  // K3: not covered
    EXPECT_EQ(s.Shown(102, 12), kDownRgb);   // K4: checked, not covered
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false, true}));
    Release(skin, {65, 5});
    EXPECT_EQ(s.Shown(5, 20), kNormalRgb);
    EXPECT_EQ(s.Shown(12, 12), kDownRgb);
}

// Release without Control checks K1 and K2, clears K4, fires one "<box>" event and leaves no
// element hot.
TEST_F(BoxSelection, WithoutControlSelectsExactlyTheCoveredElements) {
    Drag(Qt::NoModifier);
    EXPECT_EQ(Checked(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(s.log.names, std::vector<QString>{"<box>"});
    EXPECT_EQ(s.log.countsInside, std::vector<int>{1});
    for (const auto& b : s.skin->Buttons()) EXPECT_FALSE(b->body.hot);
}

// With Control, the covered K1 and K2 flip (K1 off, K2 on), and K4 stays checked.
TEST_F(BoxSelection, WithControlTogglesTheCoveredAndKeepsTheOthers) {
    Drag(Qt::ControlModifier);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(s.log.names.size(), 1u);
}

TEST_F(BoxSelection, DoesNothingWhileNotEnabledAndSkipsDisabledElements) {
    // While box selection is not enabled, the drag changes nothing and fires nothing.
    s.skin->SetBoxSelectEnabled(false);
    Drag(Qt::NoModifier);
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false, true}));
    EXPECT_TRUE(s.log.names.empty());

    s.skin->SetBoxSelectEnabled(true);
    // The disabled K2 stays unchecked even though the box covers it, while K4 is still cleared.
    s.skin->SetEnabled("K2", false);
    Drag(Qt::NoModifier);
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false, false}));
}

// On the session's test clock, the hot look survives 100 ms with the cursor over the image. With
// the cursor moved off and no event sent, it survives 99 ms more and clears at the 100th, which
// also stops the timer and resets the cursor shape.
TEST(HoverTimer, ClearsTheHoverLookWhenTheMouseLeftWithoutAnEvent) {
    SkinSession s(200, 100, {"A, 10,10,40,20"});
    TSkin& skin = s.Create();
    Move(skin, {20, 20});
    ASSERT_TRUE(s.B("A").body.hot);
    EXPECT_TRUE(skin.HoverTimerRunning());
    EXPECT_EQ(skin.Image()->cursor().shape(), Qt::PointingHandCursor);
    s.clock.clock().Advance(100);
    EXPECT_TRUE(s.B("A").body.hot);  // still over the image

    QCursor::setPos(700, 500);  // off the window: the image hears nothing
    s.clock.clock().Advance(99);
    EXPECT_TRUE(s.B("A").body.hot);
    s.clock.clock().Advance(1);
    EXPECT_FALSE(s.B("A").body.hot);
    EXPECT_EQ(s.Shown(12, 12), kNormalRgb);
    EXPECT_FALSE(skin.HoverTimerRunning());
    EXPECT_NE(skin.Image()->cursor().shape(), Qt::PointingHandCursor);
}

// A pressed element keeps its state through 300 ms with the cursor away, and its release still
// fires.
TEST(HoverTimer, LeavesAHeldButtonAlone) {
    SkinSession s(200, 100, {"A, 10,10,40,20"});
    TSkin& skin = s.Create();
    Move(skin, {20, 20});
    Press(skin, {20, 20});
    QCursor::setPos(700, 500);
    s.clock.clock().Advance(300);
    EXPECT_TRUE(s.B("A").body.pressed);
    Release(skin, {20, 20});
    EXPECT_EQ(s.log.names.size(), 1u);
}

TEST(Swatch, SettingTheSameColourAndLevelDoesNotRecompose) {
    SkinSession s(200, 100, {"K, 10,10,40,20"});
    TSkin& skin = s.Create();
    skin.MakeTint("K", 100);
    skin.SetSwatchColor("K", MakeColour(255, 0, 0), 100, true);
    EXPECT_FALSE(skin.IsDirty());
    skin.CanvasPicture().setPixel(12, 12, qRgb(1, 2, 3));
    // The level 100 | 0x100 = 356 has a low byte of 100, so nothing changes, nothing recomposes,
    // and the hand-set canvas pixel survives.
    skin.SetSwatchColor("K", MakeColour(255, 0, 0), 100 | 0x100, false);  // level is the low byte
    EXPECT_EQ(s.Canvas(12, 12), qRgb(1, 2, 3));
    EXPECT_FALSE(skin.IsDirty());
    // A new colour recomposes the canvas and marks it dirty, but the shown picture changes only
    // after Flush.
    skin.SetSwatchColor("K", MakeColour(0, 0, 255), 100, false);
    EXPECT_EQ(s.Canvas(12, 12), kNormalRgb);
    EXPECT_TRUE(skin.IsDirty());
    EXPECT_NE(s.Shown(12, 12), qRgb(1, 2, 3));  // flushing was not asked for
    skin.Flush(false);
    EXPECT_EQ(s.Shown(12, 12), kNormalRgb);
}

TEST(PlaceWindow, KeepsTheWindowOnTheScreen) {
    SkinSession s(200, 100, {});
    TSkin& skin = s.Create();
    QWidget* owner = s.owner.Widget();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Traced: asked for screen.width() − 100, the 200-pixel-wide window would overhang by 100, so
    // it moves to screen.width() − 200. Negative coordinates clamp to (0, 0). Centring in the 400
    // × 300 rectangle at the origin gives (100, 100).
    skin.PlaceWindow(screen.width() - 100, 50, screen.width() + 100, 150, false, 0);
    EXPECT_EQ(owner->pos(), QPoint(screen.width() - 200, 50));
    EXPECT_EQ(owner->size(), QSize(200, 100));
    skin.PlaceWindow(-50, -20, 100, 100, false, 0);
    EXPECT_EQ(owner->pos(), QPoint(0, 0));
    skin.PlaceWindow(0, 0, 400, 300, true, 0);
    EXPECT_EQ(owner->pos(), QPoint(100, 100));
    const QPoint before = owner->pos();
    skin.PlaceWindow(10, 10, 10, 50, false, 0);  // empty rectangle: not moved
    EXPECT_EQ(owner->pos(), before);
}

TEST(PlaceWindow, CutsTheKeyColourOfTheMaskAway) {
    SkinSession s(60, 40, {}, {"Mask=mask.bmp"});
    QImage mask(60, 40, QImage::Format_RGB32);
    mask.fill(qRgb(255, 255, 255));
    // The black block covers x 5..54 and y 10..29. The white around it is the 0xFFFFFF key and is
    // cut away, and the four probes test the block's edges.
    for (int y = 10; y < 30; ++y)
        for (int x = 5; x < 55; ++x) mask.setPixel(x, y, qRgb(0, 0, 0));
    s.dir.Picture("mask.bmp", mask);
    TSkin& skin = s.Create();
    EXPECT_EQ(skin.MaskPath(), s.dir.Folder() + "mask.bmp");
    QWidget* owner = s.owner.Widget();
    skin.PlaceWindow(0, 0, 60, 40, false, 0xFFFFFF);
    EXPECT_TRUE(owner->mask().contains(QPoint(5, 10)));
    EXPECT_TRUE(owner->mask().contains(QPoint(54, 29)));
    EXPECT_FALSE(owner->mask().contains(QPoint(4, 10)));
    EXPECT_FALSE(owner->mask().contains(QPoint(30, 30)));
    // Once the mask picture is deleted, placing the window again leaves no mask.
    QFile::remove(s.dir.Folder() + "mask.bmp");
    skin.PlaceWindow(0, 0, 60, 40, false, 0xFFFFFF);
    EXPECT_TRUE(owner->mask().isEmpty());
}

TEST(SkinOperations, FireEventResetMouseAndPages) {
    SkinSession s(200, 100, {"A, 10,10,40,20"});
    TSkin& skin = s.Create();
    // An unknown name fires nothing.
    skin.FireEvent("A");
    skin.FireEvent("Nobody");
    EXPECT_EQ(s.log.names, std::vector<QString>{"A"});
    EXPECT_EQ(s.log.countsInside, std::vector<int>{1});

    skin.SetHint("A", "tip", true, false);
    Move(skin, {20, 20});
    EXPECT_TRUE(s.balloon.showing);
    // ResetMouse drops the hover look and hides the hint balloon.
    skin.ResetMouse();
    EXPECT_FALSE(s.B("A").body.hot);
    EXPECT_FALSE(s.balloon.showing);

    skin.HidePage();
    EXPECT_FALSE(skin.Image()->isVisible());
    skin.ShowPage();
    EXPECT_TRUE(skin.Image()->isVisible());
    // Queries and SetText on an unknown name all return false.
    EXPECT_FALSE(skin.IsChecked("Nobody"));
    EXPECT_FALSE(skin.IsEnabled("Nobody"));
    EXPECT_FALSE(skin.SetText("Nobody", "x"));
    const char* const names[] = {"B", "A"};
    // IndexOfName gives the position in the array, compares case-sensitively, and returns -1 when
    // the name is absent.
    EXPECT_EQ(IndexOfName("A", names, 2), 1);
    EXPECT_EQ(IndexOfName("a", names, 2), -1);
}

// The auto-sized caption takes its width from the skin font, and ten "i" glyphs are wider in the
// monospaced font. SetPageFont with false keeps the layout, while SetSkinFont with true lays the
// caption out again and stores the name and charset.
TEST(SkinOperations, SetSkinFontLaysAutoSizeCaptionsOutAgain) {
    SkinSession s(300, 100, {"Opt, 10,10,250,30"});
    TSkin& skin = s.Create();
    skin.SetSkinFont("DejaVu Sans", 1, true);
    skin.SetCaptionFont("Opt", "iiiiiiiiii", -1, 10, 0xFFFFFF, 0, false, false, true);
    const int proportional = s.B("Opt").body.rect.right;
    skin.SetPageFont("DejaVu Sans Mono", 1, false);
    EXPECT_EQ(s.B("Opt").body.rect.right, proportional);  // no relayout asked for
    skin.SetSkinFont("DejaVu Sans Mono", 134, true);
    EXPECT_EQ(skin.FontName(), "DejaVu Sans Mono");
    EXPECT_EQ(skin.Charset(), 134);
    EXPECT_GT(s.B("Opt").body.rect.right, proportional);
}

}  // namespace
}  // namespace z310
