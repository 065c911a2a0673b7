// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <functional>

#include "skin_session.h"

namespace z310 {
namespace {

using namespace test;

constexpr int kWidth = 200, kHeight = 100;

// A normal picture that differs from pixel to pixel, so that any read of the wrong base
// picture shows, and flat state pictures.
QImage Gradient(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x, y * 2, (x + y) % 256));
    return img;
}

// Each element is a name and x, y, width and height in the 200x100 picture. L1 and L2 are the
// strips along the bottom.
const QStringList kElements = {"K1, 10,10,40,20",    "K2, 60,10,40,20",  "K3, 110,10,40,20",
                               "Pic, 10,50,40,30",   "Src, 60,50,40,30", "Sw, 110,50,40,30",
                               "Tail, 150,50,40,30", "L1, 10,82,40,16",  "L2, 60,82,40,16"};

using Step = std::function<void(TSkin&, const QString& folder)>;

// Each phase runs on the sleeping skin while its window is hidden, or on the awake one while
// it is shown; the reference skin stays awake throughout.
const std::vector<Step> kAsleepFromStart = {
    [](TSkin& s, const QString&) { s.SetCaptionFont("K1", "Hello", 0, 8, 0xFFFFFF, 0); },
    [](TSkin& s, const QString&) { s.SetChecked("K2", true); },
    [](TSkin& s, const QString&) { s.SetEnabled("K3", false); },
    [](TSkin& s, const QString& f) {
        // Pic is made a picture box taking Src, then shows the 40x30 photo.
        s.MakePictureBox("Pic", "Src");
        s.ShowPicture("Pic", f, "photo.bmp");
    },
    [](TSkin& s, const QString& f) {
        // K1 gets its own normal and second picture; the empty names leave the other two unset.
        s.SetButtonPictures("K1", f, "b.bmp", "b2.bmp", "", "", false);
    },
};
const std::vector<Step> kAwake = {
    [](TSkin& s, const QString&) { s.SetVisible("K2", false); },
    [](TSkin& s, const QString&) { s.SetCaptionFont("K3", "Off", 0, 9, 0x00FFFF, 1); },
    // L2 becomes hidden without a draw: the canvas shows the normal picture there.
    [](TSkin& s, const QString&) { s.LinkArea("L1", "L2", false, false, false); },
};
const std::vector<Step> kAsleepAgain = {
    [](TSkin& s, const QString&) { s.SetVisible("K2", true); },
    [](TSkin& s, const QString&) { s.SetVisible("Tail", false); },
    // New normal pictures under hidden elements: the canvas keeps what it showed there.
    [](TSkin& s, const QString& f) { s.SetButtonPictures("Tail", f, "c.bmp", "", "", "", false); },
    [](TSkin& s, const QString& f) { s.SetButtonPictures("L2", f, "c.bmp", "", "", "", false); },
    [](TSkin& s, const QString& f) {
        // c.bmp is Gradient mirrored, so it differs from the area of normal.bmp it replaces.
        s.SetButtonPictures("K1", f, "c.bmp", "b.bmp", "", "", false);
    },
    [](TSkin& s, const QString&) {
        s.MakeSwatch("Sw", false);
        s.SetSwatchColor("Sw", 0x00FF00, 0, true);
    },
    [](TSkin& s, const QString&) { s.SetCaptionFont("K1", "Again", 0, 8, 0xFFFF00, 0); },
};
// Once awake again, elements draw from the state pictures with the laid pictures in them.
const std::vector<Step> kAfterWake = {
    [](TSkin& s, const QString&) { s.SetChecked("K1", true); },
    [](TSkin& s, const QString&) { s.SetVisible("Tail", true); },
    [](TSkin& s, const QString&) { s.SetEnabled("K3", true); },
};

class SkinSleepTest : public ::testing::Test {
protected:
    SkinSleepTest() {
        dir.Picture("normal.bmp", Gradient(kWidth, kHeight));
        dir.Picture("over.bmp", kWidth, kHeight, kOverRgb);
        dir.Picture("down.bmp", kWidth, kHeight, kDownRgb);
        dir.Picture("disable.bmp", kWidth, kHeight, kDisableRgb);
        dir.Picture("hide.bmp", kWidth, kHeight, kHideRgb);
        dir.Picture("photo.bmp", 40, 30, 0xFF123456);
        dir.Picture("b.bmp", 40, 20, 0xFFAA5500);
        dir.Picture("b2.bmp", 40, 20, 0xFF55AA00);
        dir.Picture("c.bmp", Gradient(40, 30).mirrored());
        dir.Ini("skin.ini", SkinDir::StateScreen(), kElements);
        // The reference owner is shown before its skin is created, so that skin starts awake. The
        // sleeper's owner at (100,400) is never shown here, so the sleeper starts asleep.
        referenceOwner.ShowActive();
        reference = CreateSkin(dir.Folder(), "skin.ini", referenceOwner.Widget(), nullptr, 0, 0);
        sleeper = CreateSkin(dir.Folder(), "skin.ini", sleeperOwner.Widget(), nullptr, 0, 0);
    }

    // Every step runs on the reference first and the sleeper second, so both go through the same
    // calls in the same order.
    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            step(*reference, dir.Folder());
            step(*sleeper, dir.Folder());
        }
    }
    void Show() {
        sleeperOwner.ShowActive();
        EXPECT_TRUE(sleeper->IsAwake());
    }
    void Hide() {
        sleeperOwner.Widget()->hide();
        EXPECT_FALSE(sleeper->IsAwake());
    }

    FakeClockScope clock;
    SkinDir dir;
    OwnerWindow referenceOwner, sleeperOwner{QPoint(100, 400)};
    std::unique_ptr<TSkin> reference, sleeper;
};

TEST_F(SkinSleepTest, ASleepingSkinDrawsWhenShownWhatAnAwakeOneDrewAllAlong) {
    ASSERT_TRUE(reference && sleeper);
    EXPECT_TRUE(reference->IsAwake());
    EXPECT_FALSE(sleeper->IsAwake());
    Run(kAsleepFromStart);
    EXPECT_FALSE(sleeper->IsAwake());
    Show();
    EXPECT_EQ(sleeper->CanvasPicture(), reference->CanvasPicture());
    // What the sleeper's image shows after waking must equal the reference's canvas, not just its
    // own canvas.
    EXPECT_EQ(sleeper->Image()->Picture(), reference->CanvasPicture());

    Run(kAwake);
    Hide();
    Run(kAsleepAgain);
    EXPECT_FALSE(sleeper->IsAwake());
    Show();
    EXPECT_EQ(sleeper->CanvasPicture(), reference->CanvasPicture());
    // The normal picture must hold the same laid pictures, because later draws in kAfterWake take
    // from it.
    EXPECT_EQ(sleeper->NormalPicture(), reference->NormalPicture());

    Run(kAfterWake);
    EXPECT_EQ(sleeper->CanvasPicture(), reference->CanvasPicture());
    // The state pictures, converted to images, must also match once elements draw from them.
    EXPECT_EQ(sleeper->OverPicture().ToImage(), reference->OverPicture().ToImage());
    EXPECT_EQ(sleeper->DownPicture().ToImage(), reference->DownPicture().ToImage());
}

TEST_F(SkinSleepTest, AskingForAPictureWakesTheSkin) {
    Run(kAsleepFromStart);
    // Reading the canvas of a hidden skin wakes it, as the next check shows.
    EXPECT_EQ(sleeper->CanvasPicture(), reference->CanvasPicture());
    EXPECT_TRUE(sleeper->IsAwake());
}

TEST_F(SkinSleepTest, PicturesReadAheadDrawTheSame) {
    Run(kAsleepFromStart);
    sleeper->ReadAhead(true);
    Show();
    EXPECT_EQ(sleeper->CanvasPicture(), reference->CanvasPicture());
    Run(kAwake);
    Hide();
    Run(kAsleepAgain);
    // Let go again, and read again on the next wake.
    sleeper->ReadAhead(true);
    sleeper->ReadAhead(false);
    sleeper->ReadAhead(true);
    Show();
    Run(kAfterWake);
    EXPECT_EQ(sleeper->CanvasPicture(), reference->CanvasPicture());
    EXPECT_EQ(sleeper->OverPicture().ToImage(), reference->OverPicture().ToImage());
}

TEST_F(SkinSleepTest, APictureFileChangedWhileAsleepKeepsTheCanvasSize) {
    Show();
    Run(kAwake);
    Hide();
    // The sleeper's normal picture file is replaced by a 50x20 one while it sleeps. Only sizes are
    // checked, and the canvas, normal picture and shown image all keep 200x100.
    dir.Picture("normal.bmp", 50, 20, kNormalRgb);
    Run(kAsleepAgain);
    Show();
    EXPECT_EQ(sleeper->CanvasPicture().size(), QSize(kWidth, kHeight));
    EXPECT_EQ(sleeper->NormalPicture().size(), QSize(kWidth, kHeight));
    EXPECT_EQ(sleeper->Image()->size(), QSize(kWidth, kHeight));
}

}  // namespace
}  // namespace z310
