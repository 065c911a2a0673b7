// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include "skin/skin.h"
#include "skin_fixture.h"

namespace z310 {
namespace {

using namespace test;

// Four inputs must each make CreateSkin return an empty result. They are an ini file that is not
// there, a Normal picture that is not there, and a [SCREEN] section with no Normal key, where a
// readable Over picture does not make up for it. The last is a Normal file whose bytes do not
// match its name.
TEST(CreateSkin, NeedsTheFileAndItsNormalPicture) {
    SkinDir dir;
    EXPECT_FALSE(CreateSkin(dir.Folder(), "absent.ini", nullptr, nullptr, 0, 0));
    dir.Ini("nopic.ini", {"Normal=absent.bmp"}, {"A, 1,1,5,5"});
    EXPECT_FALSE(CreateSkin(dir.Folder(), "nopic.ini", nullptr, nullptr, 0, 0));
    dir.Ini("nokey.ini", {"Over=over.bmp"}, {});
    dir.Picture("over.bmp", 10, 10, kOverRgb);
    EXPECT_FALSE(CreateSkin(dir.Folder(), "nokey.ini", nullptr, nullptr, 0, 0));
    // A PNG named .bmp is not a Windows bitmap.
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::red);
    png.save(dir.Folder() + "fake.bmp", "PNG");
    dir.Ini("fake.ini", {"Normal=fake.bmp"}, {});
    EXPECT_FALSE(CreateSkin(dir.Folder(), "fake.ini", nullptr, nullptr, 0, 0));
}

TEST(CreateSkin, ReadsTheKeyboardFolderAndItsPictures) {
    SkinDir dir;
    dir.Picture("Z310/Keys.bmp", 120, 60, kNormalRgb);
    dir.Picture("Z310/keys_over.jpg", 120, 60, kOverRgb);
    dir.Ini("Z310/skin_keyboard.ini", {"normal=Keys.bmp", "OVER=keys_over.jpg"},
            {"KEY_A, 10,10,20,20", "KEY_B, 40,10,20,20", "KEY_C, 70,10,20,20"});
    // The ini path is given with a backslash, and the keys are written as "normal" and "OVER". The
    // skin is still found and read, and the picture names are taken relative to the ini file's own
    // folder Z310.
    auto skin = CreateSkin(dir.Folder(), "Z310\\skin_keyboard.ini", nullptr, nullptr, 0, 0);
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->NormalPicture().size(), QSize(120, 60));
    EXPECT_EQ(skin->NormalPicture().format(), QImage::Format_RGB32);
    ASSERT_FALSE(skin->OverPicture().isNull());
    // The Over picture is a JPEG, which is lossy, so its red channel is compared within 3 rather
    // than exactly.
    const QRgb over = PixelAt(skin->OverPicture(), 5, 5);
    EXPECT_NEAR(qRed(over), qRed(kOverRgb), 3);
    // No Down key is in the section, so the Down picture stays null instead of falling back to
    // another picture.
    EXPECT_TRUE(skin->DownPicture().isNull());
    ASSERT_EQ(skin->Buttons().size(), 3u);
    EXPECT_EQ(skin->Buttons()[0]->name, "KEY_A");
    EXPECT_EQ(skin->Buttons()[2]->name, "KEY_C");
    // FindButton returns the same object that Buttons() holds at that index. Its name match is
    // case-sensitive, so "key_b" finds nothing.
    EXPECT_EQ(skin->FindButton("KEY_B"), skin->Buttons()[1].get());
    EXPECT_EQ(skin->FindButton("key_b"), nullptr);
    // Right after creation, with no element in another state, the canvas is exactly the Normal
    // picture.
    EXPECT_EQ(skin->CanvasPicture(), skin->NormalPicture());
}

// An element's right edge is x + width and its bottom edge is y + height, each cut to the
// picture's last column or row. For example, "Wide" has 90 + 30 = 120, cut to 99, and 40 + 30 =
// 70, cut to 49. "Exact" has 0 + 100 = 100, which is also cut to 99.
TEST(CreateSkin, CutsElementsAtThePicturesLastColumnAndRow) {
    SkinDir dir;
    dir.Picture("n.bmp", 100, 50, kNormalRgb);
    dir.Ini("s.ini", {"Normal=n.bmp"}, {"Wide, 90,40,30,30", "Exact, 0,0,100,50"});
    auto skin = CreateSkin(dir.Folder(), "s.ini", nullptr, nullptr, 0, 0);
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->FindButton("Wide")->body.rect, (SkinRect{90, 40, 99, 49}));
    EXPECT_EQ(skin->FindButton("Exact")->body.rect, (SkinRect{0, 0, 99, 49}));
}

TEST(CreateSkin, MaximumSizesCutTheWindowPicturesButNotTheArrows) {
    SkinDir dir;
    dir.StatePictures(200, 100);
    dir.Picture("scroll_arrow_up.bmp", 30, 30, 0xFF123456);
    dir.Ini("s.ini", SkinDir::StateScreen(), {"Right, 100,10,90,20"});
    // The two trailing arguments 150 and 20 cut the five window pictures from 200 x 100 to 150 x
    // 20. The 30 x 30 arrow picture keeps its size. "Right" reaches 100 + 90 = 190, cut to 149,
    // and 10 + 20 = 30, cut to 19. The image control takes the cut size.
    auto skin = CreateSkin(dir.Folder(), "s.ini", nullptr, nullptr, 0, 0, 150, 20);
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->NormalPicture().size(), QSize(150, 20));
    EXPECT_EQ(skin->OverPicture().size(), QSize(150, 20));
    EXPECT_EQ(skin->HidePicture().size(), QSize(150, 20));
    EXPECT_EQ(skin->ArrowPicture(0).size(), QSize(30, 30));
    EXPECT_EQ(skin->FindButton("Right")->body.rect, (SkinRect{100, 10, 149, 19}));
    EXPECT_EQ(skin->Image()->size(), QSize(150, 20));
}

TEST(CreateSkin, WithoutButtonPosGivesNoElements) {
    SkinDir dir;
    dir.Picture("n.bmp", 10, 10, kNormalRgb);
    // Only a [SCREEN] section is written, with no [BUTTONPOS] section at all, and that is still a
    // valid skin.
    dir.Text("s.ini", "[SCREEN]\nNormal=n.bmp\n");
    auto skin = CreateSkin(dir.Folder(), "s.ini", nullptr, nullptr, 0, 0);
    ASSERT_TRUE(skin);
    EXPECT_TRUE(skin->Buttons().empty());
}

TEST(CreateSkin, SamplesBackColourAndInvertsItForCaptions) {
    SkinDir dir;
    QImage n(60, 40, QImage::Format_RGB32);
    n.fill(0xFF000000);
    // Element "A, 10,10,21,11" spans (10,10) to (31,21). Its sample point is ((10+31)/2,
    // (10+21)/2) = (20,15), so only that pixel carries the colour.
    n.setPixel(20, 15, qRgb(0x11, 0x22, 0x33));  // centre of (10,10)-(31,21)
    dir.Picture("n.bmp", n);
    dir.Ini("s.ini", {"Normal=n.bmp"}, {"A, 10,10,21,11"});
    auto skin = CreateSkin(dir.Folder(), "s.ini", nullptr, nullptr, 0, 0);
    ASSERT_TRUE(skin);
    const TSkinButton& b = *skin->FindButton("A");
    // The sampled qRgb(0x11,0x22,0x33) is stored with red in the low byte as 0x332211. The caption
    // colour is its complement, 0xFFFFFF - 0x332211 = 0xCCDDEE, and every font of the element gets
    // that colour at size 8.
    EXPECT_EQ(b.backColor, 0x332211u);
    EXPECT_EQ(b.textColor, 0xCCDDEEu);
    for (const SkinFontRecord* f : {&b.normalFont, &b.overFont, &b.downFont, &b.disabledFont}) {
        EXPECT_EQ(f->colour, 0xCCDDEEu);
        EXPECT_EQ(f->size, 8);
    }
}

TEST(CreateSkin, ArrowPicturesSampleTheirOwnTransparentColour) {
    SkinDir dir;
    dir.Picture("n.bmp", 10, 10, kNormalRgb);
    dir.Ini("s.ini", {"Normal=n.bmp"}, {});
    struct Arrow {
        const char* file;
        int index;
        QPoint sample;
    };
    // 9 x 7 pictures: integer halves are 4 and 3.
    const Arrow arrows[] = {{"scroll_arrow_up.bmp", 0, {0, 3}},
                            {"scroll_arrow_down_dis.bmp", 3, {8, 3}},
                            {"scroll_arrow_left.bmp", 4, {4, 0}},
                            {"scroll_arrow_right.bmp", 6, {4, 6}}};
    // Each arrow picture is black except for one pixel, placed where that file's transparent
    // colour is sampled. The blue value 3 + index tells the four results apart.
    for (const Arrow& a : arrows) {
        QImage img(9, 7, QImage::Format_RGB32);
        img.fill(0xFF000000);
        img.setPixel(a.sample, qRgb(1, 2, 3 + a.index));
        dir.Picture(a.file, img);
    }
    auto skin = CreateSkin(dir.Folder(), "s.ini", nullptr, nullptr, 0, 0);
    ASSERT_TRUE(skin);
    for (const Arrow& a : arrows)
        EXPECT_EQ(skin->ArrowKeyColour(a.index), MakeColour(1, 2, 3 + a.index)) << a.file;
    // No file is written for arrow index 1, so its picture is null and its transparent colour
    // reads as 0.
    EXPECT_TRUE(skin->ArrowPicture(1).isNull());
    EXPECT_EQ(skin->ArrowKeyColour(1), 0u);
}

TEST(CreateSkin, TransparentColourShapesTheOwnerOnlyWhenValid) {
    SkinDir dir;
    QImage n(40, 20, QImage::Format_RGB32);
    n.fill(kNormalRgb);
    for (int y = 0; y < 20; ++y) n.setPixel(0, y, qRgb(255, 0, 255));
    dir.Picture("n.bmp", n);
    dir.Ini("bad.ini", {"Normal=n.bmp", "TransparentColor=256,0,255"}, {});
    dir.Ini("good.ini", {"Normal=n.bmp", "TransparentColor=255,0,255"}, {});

    QWidget plain;
    // With "256" out of range, the value is rejected as a whole. The skin reports no transparent
    // colour, and the owner gets no mask.
    auto opaque = CreateSkin(dir.Folder(), "bad.ini", &plain, nullptr, 0, 0);
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->HasTransparentColor());
    EXPECT_TRUE(plain.mask().isEmpty());

    QWidget owner;
    owner.resize(40, 20);
    auto keyed = CreateSkin(dir.Folder(), "good.ini", &owner, nullptr, 0, 0);
    ASSERT_TRUE(keyed);
    EXPECT_TRUE(keyed->HasTransparentColor());
    // 255,0,255 is stored with red in the low byte as 0xFF00FF. Column 0 is painted in that
    // colour, so it falls outside the owner's mask while column 1 stays inside.
    EXPECT_EQ(keyed->TransparentColor(), 0xFF00FFu);
    // The shape comes with the picture, as the owner is shown.
    owner.show();
    EXPECT_FALSE(owner.mask().contains(QPoint(0, 5)));
    EXPECT_TRUE(owner.mask().contains(QPoint(1, 5)));

    // Without an owner the value is not read at all.
    auto ownerless = CreateSkin(dir.Folder(), "good.ini", nullptr, nullptr, 0, 0);
    EXPECT_FALSE(ownerless->HasTransparentColor());
}

TEST(CreateSkin, DestroyingFreesTheImageItMadeButNotAGivenOne) {
    SkinDir dir;
    dir.Picture("n.bmp", 10, 10, kNormalRgb);
    dir.Ini("s.ini", {"Normal=n.bmp"}, {});
    QWidget owner;
    // Given an owner and the position (3,4), CreateSkin makes its own image control as a child of
    // the owner, placed at that point.
    auto own = CreateSkin(dir.Folder(), "s.ini", &owner, nullptr, 3, 4);
    ASSERT_TRUE(own);
    QPointer<TSkinImage> made = own->Image();
    EXPECT_EQ(made->parentWidget(), &owner);
    EXPECT_EQ(made->pos(), QPoint(3, 4));
    // DestroySkin clears the caller's pointer and deletes the image control that the skin made.
    // The QPointer going null shows the deletion.
    DestroySkin(own);
    EXPECT_FALSE(own);
    EXPECT_TRUE(made.isNull());

    TSkinImage given(&owner);
    // With CreateSkinOnImage, the caller's control is used. Dropping the skin only unbinds the
    // control and leaves it alive.
    auto other = CreateSkinOnImage(dir.Folder(), "s.ini", &owner, &given, nullptr, 0, 0);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Image(), &given);
    other.reset();
    EXPECT_EQ(given.BoundSkin(), nullptr);
}

}  // namespace
}  // namespace z310
