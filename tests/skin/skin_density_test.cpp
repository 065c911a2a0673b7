// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Skins on a screen of device pixel ratio 2 (the test command runs this with
// QT_SCALE_FACTOR=2): "@2x" twins, pictures held at 2x, everything else in logical pixels.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QPainter>
#include <utility>
#include <vector>

#include "skin/skin_menu.h"
#include "skin/skin_picture.h"
#include "skin/skin_scroll_bar.h"
#include "skin_session.h"
#include "widgets/colour_picker.h"

namespace z310 {
namespace {

using namespace test;

// kW x kH is the logical size of the session's skin, and the "@2x" twins are 2kW x 2kH device
// pixels.
constexpr int kW = 60, kH = 40;
// The twins' flat colours, unlike the 1x ones, so a test tells which picture is shown.
constexpr QRgb kNormal2x = 0xFF505A64;
constexpr QRgb kOver2x = 0xFFA0AAB4;
// The same colour as "TransparentColor=255,0,254" in the window-shape test, so it is the key
// there.
constexpr QRgb kKey = 0xFFFF00FE;

QImage Flat(QSize size, QRgb fill) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// True when every 2 x 2 block of the picture's pixels in r (logical) is one colour.
bool InBlocks(const QImage& picture, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = picture.pixel(2 * x, 2 * y);
            if (picture.pixel(2 * x + 1, 2 * y) != c || picture.pixel(2 * x, 2 * y + 1) != c ||
                picture.pixel(2 * x + 1, 2 * y + 1) != c)
                return false;
        }
    return true;
}

// Every case once with "@2x.bmp" twins (third-party skins) and once with "@2x.png" twins (the
// drawn set).
class SkinDensityTest : public ::testing::TestWithParam<const char*> {
protected:
    // Only the normal and over twins are written. The down, disable and hide pictures have none,
    // so they fall back to their plain pictures made twice as large.
    void SetUp() override {
        ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2, as ctest does";
        session.dir.Picture(Twin("normal"), Flat(QSize(2 * kW, 2 * kH), kNormal2x));
        session.dir.Picture(Twin("over"), Flat(QSize(2 * kW, 2 * kH), kOver2x));
    }
    static QString Twin(const char* stem) {
        return QString::fromLatin1(stem) + "@2x." + QString::fromLatin1(GetParam());
    }
    TSkin& Create() { return session.Create(); }
    const QImage& Canvas() { return session.skin->CanvasPicture(); }

    // Element A spans (10,10) to (30,20) and B spans (30,20) to (50,30), both in logical pixels.
    SkinSession session{kW, kH, {"A, 10,10,20,10", "B, 30,20,20,10"}};
};

TEST(TwinFiles, TheTwinIsNamedBeforeTheExtension) {
    const struct {
        const char* path;
        int scale;
        const char* twin;
    } cases[] = {
        {"skins/a_normal.bmp", 2, "skins/a_normal@2x.bmp"},
        {"skins/Z310/Device.Image.JPG", 2, "skins/Z310/Device.Image@2x.JPG"},
        {"skins.d/noextension", 2, "skins.d/noextension@2x"},
        {"skins\\old.v1\\mask", 2, "skins\\old.v1\\mask@2x"},
        {"skins/a.bmp", 1, "skins/a.bmp"},
    };
    // "@2x" goes before the last extension of the file name only. Dots in folder names such as
    // "skins.d" or "old.v1" are not taken as extensions, the extension's letter case is kept, a
    // name with no extension simply gets the suffix, and scale 1 leaves the path unchanged.
    for (const auto& c : cases) EXPECT_EQ(TwinPath(c.path, c.scale), c.twin) << c.path;
}

TEST(TwinFiles, OnlyATwinOfTwiceTheSizeCountsAndAMissingOneIsMadeFromThePlainPicture) {
    SkinDir dir;
    QImage plain(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) plain.setPixel(x, y, qRgb(40 * x, 90 * y, 7));
    dir.Picture("a.bmp", plain);
    dir.Picture("a@2x.bmp", Flat(QSize(6, 4), kNormal2x));
    dir.Picture("b.bmp", plain);
    dir.Picture("b@2x.bmp", Flat(QSize(6, 5), kNormal2x));
    dir.Picture("c.bmp", plain);
    // A twin counts only at exactly twice the plain size. a@2x is 6 x 4 against 3 x 2, while b@2x
    // is 6 x 5 and does not count. c has no twin, and at scale 1 no twin is looked for.
    EXPECT_TRUE(HasTwin(dir.Folder() + "a.bmp", 2));
    EXPECT_FALSE(HasTwin(dir.Folder() + "b.bmp", 2));
    EXPECT_FALSE(HasTwin(dir.Folder() + "c.bmp", 2));
    EXPECT_FALSE(HasTwin(dir.Folder() + "a.bmp", 1));

    const QImage twin = LoadSkinPictureAt(dir.Folder() + "a.bmp", 2);
    EXPECT_EQ(twin.size(), QSize(6, 4));
    EXPECT_EQ(twin.devicePixelRatio(), 2.0);
    EXPECT_EQ(twin.pixel(5, 3), kNormal2x);
    // Without a valid twin, the plain picture is doubled. Device pixel (x,y) takes the plain pixel
    // (x/2, y/2), so (5,3) comes from (2,1), and the logical size stays 3 x 2.
    for (const char* name : {"b.bmp", "c.bmp"}) {
        const QImage made = LoadSkinPictureAt(dir.Folder() + name, 2);
        ASSERT_EQ(made.size(), QSize(6, 4)) << name;
        EXPECT_EQ(LogicalSize(made), QSize(3, 2));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(made.pixel(x, y), plain.pixel(x / 2, y / 2)) << name << x << y;
    }
    EXPECT_TRUE(LoadSkinPictureAt(dir.Folder() + "missing.bmp", 2).isNull());
}

TEST(TwinFiles, TheBitmapTwinIsTakenWhereItIsThereElseThePngOfTheSameName) {
    const QImage plain = Flat(QSize(3, 2), kNormalRgb);
    const QImage twin = Flat(QSize(6, 4), kNormal2x);
    const QImage wrong = Flat(QSize(6, 5), kNormal2x);
    const struct {
        const char* what;
        std::vector<std::pair<const char*, QImage>> files;
        const char* found;  // nullptr: no twin
        bool pngHoldsABitmap = false;
    } cases[] = {
        {"bitmap", {{"a@2x.bmp", twin}}, "a@2x.bmp"},
        {"png", {{"a@2x.png", twin}}, "a@2x.png"},
        {"both", {{"a@2x.bmp", twin}, {"a@2x.png", twin}}, "a@2x.bmp"},
        {"png of the wrong size", {{"a@2x.png", wrong}}, nullptr},
        // The bitmap is there, so it is the twin, and of the wrong size it is none.
        {"bitmap of the wrong size beside a png",
         {{"a@2x.bmp", wrong}, {"a@2x.png", twin}},
         nullptr},
        // Read as the name says: a bitmap named .png is no picture.
        {"bitmap named png", {}, nullptr, true},
        {"neither", {}, nullptr},
    };
    // Each case gets a fresh folder. Whether a twin is found or not, the loaded picture is always
    // 6 x 4 at ratio 2, holding either the twin's colour or the plain one doubled.
    for (const auto& c : cases) {
        SkinDir dir;
        dir.Picture("a.bmp", plain);
        for (const auto& [name, picture] : c.files) dir.Picture(name, picture);
        // A file with a .png name but BMP bytes, used to show that the twin is read by its name's
        // format.
        if (c.pngHoldsABitmap) {
            ASSERT_TRUE(twin.save(dir.Folder() + "a@2x.png", "BMP"));
        }
        const QString path = dir.Folder() + "a.bmp";
        EXPECT_EQ(TwinFile(path, 2), c.found ? dir.Folder() + c.found : QString()) << c.what;
        EXPECT_EQ(HasTwin(path, 2), c.found != nullptr) << c.what;
        EXPECT_TRUE(TwinFile(path, 1).isEmpty()) << c.what;
        const QImage held = LoadSkinPictureAt(path, 2);
        ASSERT_EQ(held.size(), QSize(6, 4)) << c.what;
        EXPECT_EQ(held.devicePixelRatio(), 2.0) << c.what;
        EXPECT_EQ(held.pixel(5, 3), c.found ? kNormal2x : kNormalRgb) << c.what;
    }
}

TEST(PixelWorkAt2x, RectanglesAndPointsAreLogicalPixels) {
    QImage canvas = Flat(QSize(16, 12), 0xFF000000);
    canvas.setDevicePixelRatio(2);
    // The logical rectangle (1,1) with size 3 x 2 covers device columns 2 to 5 and rows 2 to 3 of
    // the ratio-2 canvas.
    FillArea(canvas, {1, 1, 3, 2}, MakeColour(255, 0, 0));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(canvas.pixel(x, y) == 0xFFFF0000, x >= 2 && x < 6 && y >= 2 && y < 4)
                << x << "," << y;
    // Samples are taken at logical points. (2,1) lands on device pixel (4,2), which is red. (3,1)
    // lands on column 6, past the fill, and (8,0) is past the 8 logical columns, and both give 0.
    EXPECT_EQ(SampleColour(canvas, 2, 1), MakeColour(255, 0, 0));
    EXPECT_EQ(SampleColour(canvas, 3, 1), 0u);
    EXPECT_EQ(SampleColour(canvas, 8, 0), 0u);

    // A slanted copy steps by logical rows: each logical row is two equal pixel rows.
    QImage src = Flat(QSize(16, 12), 0xFF00FF00);
    src.setDevicePixelRatio(2);
    QImage dst = Flat(QSize(16, 12), 0xFF000000);
    dst.setDevicePixelRatio(2);
    // The source and destination are each 8 x 6 logical. Only the top and bottom rows are checked
    // below, and each logical row must fill both of its device rows alike.
    CopyArea(dst, src, {0, 0, 8, 6}, 6, 0);
    for (int y = 0; y < 12; y += 2)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(dst.pixel(x, y), dst.pixel(x, y + 1)) << x << y;
    // The top row starts six logical pixels in, the bottom one one.
    EXPECT_EQ(dst.pixel(11, 0), 0xFF000000);
    EXPECT_EQ(dst.pixel(12, 0), 0xFF00FF00);
    EXPECT_EQ(dst.pixel(1, 11), 0xFF000000);
    EXPECT_EQ(dst.pixel(2, 11), 0xFF00FF00);

    // Regions of a colour come out in logical pixels.
    QImage keyed = Flat(QSize(8, 8), 0xFF101010);
    keyed.setDevicePixelRatio(2);
    // On this 4 x 4 logical image, the left logical column is filled with the key. Both region
    // functions answer in logical pixels, not the 8 x 8 device ones.
    FillArea(keyed, {0, 0, 1, 4}, RgbToColour(kKey));
    EXPECT_EQ(RegionOfColour(keyed, RgbToColour(kKey)), QRegion(0, 0, 1, 4));
    EXPECT_EQ(RegionOutsideColour(keyed, RgbToColour(kKey)), QRegion(1, 0, 3, 4));
}

TEST_P(SkinDensityTest, AShownSkinHoldsTheTwinsWhileElementsStayInLogicalPixels) {
    TSkin& skin = Create();
    EXPECT_EQ(skin.Scale(), 2);
    EXPECT_EQ(Canvas().size(), QSize(2 * kW, 2 * kH));
    EXPECT_EQ(Canvas().devicePixelRatio(), 2.0);
    EXPECT_EQ(skin.Image()->size(), QSize(kW, kH));
    EXPECT_EQ(Canvas().pixel(0, 0), kNormal2x);
    // A logical point hits; the pressed element shows its state on its 2x pixels only.
    Press(skin, QPoint(35, 25));
    EXPECT_EQ(Canvas().pixel(2 * 30, 2 * 20), kDownRgb);
    EXPECT_EQ(Canvas().pixel(2 * 50 - 1, 2 * 30 - 1), kDownRgb);
    EXPECT_EQ(Canvas().pixel(2 * 50, 2 * 30 - 1), kNormal2x);
    EXPECT_EQ(Canvas().pixel(2 * 30 - 1, 2 * 20), kNormal2x);
    Release(skin, QPoint(35, 25));
    // (29,19) is the last logical pixel inside A, so this click reaches A. The log records B first
    // and then A.
    Press(skin, QPoint(29, 19));
    Release(skin, QPoint(29, 19));
    EXPECT_EQ(session.log.names, (std::vector<QString>{"B", "A"}));
}

TEST_P(SkinDensityTest, AStatePictureWithoutItsTwinIsThePlainOneInBlocks) {
    TSkin& skin = Create();
    skin.SetChecked("A", true);
    const QRect a(10, 10, 20, 10);
    // Down has no twin, so checking A shows the plain down picture doubled, which is why every 2 x
    // 2 block is one colour.
    EXPECT_EQ(Canvas().pixel(2 * a.left(), 2 * a.top()), kDownRgb);
    EXPECT_TRUE(InBlocks(Canvas(), a));
}

TEST_P(SkinDensityTest, ASkinWithoutTwinsStaysAt1x) {
    // Only the normal twin is removed, and the over twin remains. The skin still stays at scale 1,
    // so the normal twin decides the scale.
    ASSERT_TRUE(QFile::remove(session.dir.Folder() + Twin("normal")));
    TSkin& skin = Create();
    EXPECT_EQ(skin.Scale(), 1);
    EXPECT_EQ(Canvas().size(), QSize(kW, kH));
    EXPECT_EQ(Canvas().pixel(0, 0), kNormalRgb);
    EXPECT_EQ(skin.Image()->size(), QSize(kW, kH));
}

TEST_P(SkinDensityTest, TheTwinsAreReadOnlyWhenTheSkinIsFirstSeen) {
    // The owner is not shown yet, so the new skin is asleep at scale 1. A caption set in that
    // state is still accepted.
    session.skin = CreateSkin(session.dir.Folder(), "skin.ini", session.owner.Widget(),
                              session.log.Callback(), 0, 0);
    ASSERT_TRUE(session.skin);
    EXPECT_FALSE(session.skin->IsAwake());
    EXPECT_EQ(session.skin->Scale(), 1);
    session.skin->SetCaptionFont("A", "Hi", 0, 9, 0xFFFFFF, 0);
    // Read on another thread for the coming wake, at the scale it will show at.
    session.skin->ReadAhead(true);
    session.owner.ShowActive();
    EXPECT_TRUE(session.skin->IsAwake());
    EXPECT_EQ(session.skin->Scale(), 2);
    EXPECT_EQ(Canvas().pixel(0, 0), kNormal2x);
}

TEST_P(SkinDensityTest, CaptionsAreDrawnAtTheScreensResolution) {
    TSkin& skin = Create();
    skin.SetCaptionFont("B", "Wg", 0, 9, 0xFFFFFF, 0);
    const QRect b(30, 20, 20, 10);
    bool drawn = false;
    // QRect's bottom() and right() are inclusive, so these loops cover B's device pixels up to,
    // but not including, its last device row and column. Any pixel there that differs from the
    // flat twin colour means text was drawn.
    for (int y = 2 * b.top(); y < 2 * b.bottom(); ++y)
        for (int x = 2 * b.left(); x < 2 * b.right(); ++x)
            drawn |= Canvas().pixel(x, y) != kNormal2x;
    EXPECT_TRUE(drawn);
    // Text at 2x has detail finer than a logical pixel.
    EXPECT_FALSE(InBlocks(Canvas(), b));
}

TEST_P(SkinDensityTest, AWindowShapeIsCutInLogicalPixels) {
    QImage normal = Flat(QSize(2 * kW, 2 * kH), kNormal2x);
    // An 8 x 6 device-pixel corner of the twin is keyed, which is 4 x 3 logical pixels. The plain
    // picture has the same logical corner.
    QPainter(&normal).fillRect(QRect(0, 0, 8, 6), QColor::fromRgb(kKey));
    session.dir.Picture(Twin("normal"), normal);
    QImage plain = Flat(QSize(kW, kH), kNormalRgb);
    QPainter(&plain).fillRect(QRect(0, 0, 4, 3), QColor::fromRgb(kKey));
    session.dir.Picture("normal.bmp", plain);
    session.dir.Ini("skin.ini", SkinDir::StateScreen() + QStringList{"TransparentColor=255,0,254"},
                    {"A, 10,10,20,10"});
    TSkin& skin = Create();
    skin.PlaceWindow(0, 0, 800, 600, true, 0xFFFFFF);
    QCoreApplication::processEvents();
    EXPECT_EQ(skin.Scale(), 2);
    // The mask covers the skin's logical size, not the owner's 300 x 200, and leaves out only the
    // 4 x 3 keyed corner.
    EXPECT_EQ(session.owner.Widget()->mask(), QRegion(0, 0, kW, kH) - QRegion(0, 0, 4, 3));
}

TEST_P(SkinDensityTest, ASkinAsleepAndAwakeAgainShowsWhatItDrew) {
    session.dir.Picture("photo.bmp", Flat(QSize(10, 5), 0xFF123456));
    // The photo's twin is 20 x 10 against the plain 10 x 5, so the picture box at (2,25) shows the
    // twin's colour at device pixel (4,50).
    session.dir.Picture(Twin("photo"), Flat(QSize(20, 10), 0xFF654321));
    session.dir.Ini("skin.ini", SkinDir::StateScreen(),
                    {"A, 10,10,20,10", "B, 30,20,20,10", "Pic, 2,25,10,5", "Src, 40,2,10,5"});
    TSkin& skin = Create();
    skin.SetCaptionFont("B", "Wg", 0, 9, 0xFFFFFF, 0);
    skin.SetChecked("A", true);
    skin.MakePictureBox("Pic", "Src");
    skin.ShowPicture("Pic", session.dir.Folder(), "photo.bmp");
    const QImage before = Canvas().copy();
    EXPECT_EQ(before.pixel(2 * 2, 2 * 25), 0xFF654321);
    // Hiding the owner puts the skin to sleep. On the next show, the checked state, the caption
    // and the shown photo must all come back pixel for pixel, both on the canvas and in the image
    // control.
    session.owner.Widget()->hide();
    EXPECT_FALSE(skin.IsAwake());
    session.owner.ShowActive();
    EXPECT_EQ(Canvas(), before);
    EXPECT_EQ(skin.Image()->Picture(), before);
}

INSTANTIATE_TEST_SUITE_P(Twins, SkinDensityTest, ::testing::Values("bmp", "png"),
                         [](const auto& info) { return std::string(info.param); });

TEST(DensityOfTheSharedControls, MenusArePaintedAtTheDevicesResolution) {
    MenuSkinSettings settings;
    settings.frameColour = 0x102030;
    settings.backColour = 0x323232;
    // The menu colours are given with red in the low byte, so 0x102030 appears in the image as
    // 0xFF302010.
    ASSERT_TRUE(InstallMenuSkin(settings));
    QMenu menu;
    menu.addAction("Wg Macro manager");
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    QImage image(menu.size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    menu.render(&image);
    // The menu has already been rendered into the image, so removing the skin here does not change
    // what is checked below.
    RemoveMenuSkin();
    // The frame is one logical pixel: two of the image's.
    EXPECT_EQ(image.pixel(0, 0), 0xFF302010);
    EXPECT_EQ(image.pixel(1, 1), 0xFF302010);
    EXPECT_EQ(image.pixel(2, 2), 0xFF323232);
    const QRect item = menu.actionGeometry(menu.actions().front());
    bool text = false;
    for (int y = 2 * item.top(); y < 2 * item.bottom(); ++y)
        for (int x = 2 * item.left(); x < 2 * item.right(); ++x)
            text |= image.pixel(x, y) != 0xFF323232;
    EXPECT_TRUE(text);
    // The rectangle is shrunk by one so that InBlocks, which reads 2x+1 and 2y+1, stays inside the
    // item's device pixels.
    EXPECT_FALSE(InBlocks(image, item.adjusted(0, 0, -1, -1)));
}

TEST(DensityOfTheSharedControls, TheColourFieldHasAColourForEveryDevicePixel) {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2, as ctest does";
    TColourPanel panel;
    panel.resize(100, 50);
    const QImage field = panel.grab().toImage();
    ASSERT_EQ(field.size(), QSize(200, 100));
    int steps = 0;
    // If the field were drawn per logical pixel, row 60 could change colour at most 99 times
    // across 200 device pixels. More than 150 changes means the colour is worked out per device
    // pixel.
    for (int x = 0; x + 1 < field.width(); ++x)
        steps += field.pixel(x, 60) != field.pixel(x + 1, 60);
    EXPECT_GT(steps, 150);
}

TEST(DensityOfTheSharedControls, ScrollBarsDrawFromTheSheetsTwin) {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2, as ctest does";
    SkinDir dir;
    dir.Picture("ScrollBar.bmp", Flat(QSize(kScrollSpriteWidth, kScrollSpriteHeight), kNormalRgb));
    SetScrollBarPicture(dir.Folder() + "ScrollBar.bmp");
    // Only the plain sheet exists at first, so no twin is returned for scale 2.
    EXPECT_EQ(LoadScrollBarPicture(2), nullptr);
    for (const char* name : {"ScrollBar@2x.png", "ScrollBar@2x.bmp"}) {
        dir.Picture(name, Flat(QSize(kScrollSpriteWidth, kScrollSpriteHeight) * 2, kNormal2x));
        // The sheet is set again after each twin is written, so the twin is looked for anew. Each
        // twin is removed at the end of its round, so the next name is tried alone.
        SetScrollBarPicture(dir.Folder() + "ScrollBar.bmp");
        const auto twin = LoadScrollBarPicture(2);
        ASSERT_NE(twin, nullptr) << name;
        EXPECT_EQ(twin->devicePixelRatio(), 2.0);
        // A bar made with the default picture still draws from the twin when grabbed at ratio 2.
        TSkinScrollBar bar(Qt::Vertical, LoadScrollBarPicture());
        bar.resize(kScrollBarThickness, 100);
        const QImage shown = bar.grab().toImage();
        ASSERT_EQ(shown.size(), QSize(2 * kScrollBarThickness, 200));
        EXPECT_EQ(shown.pixel(10, 10) | 0xFF000000u, kNormal2x) << name;
        ASSERT_TRUE(QFile::remove(dir.Folder() + name));
    }
    // The shared sheet is cleared so that no later test draws from this temporary folder.
    SetScrollBarPicture(QString());
}

}  // namespace
}  // namespace z310
