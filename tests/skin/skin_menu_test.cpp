// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "skin/skin_picture.h"
#include "skin/skin_types.h"

namespace z310 {
namespace {

// Each setting gets a colour that no other uses, so a sampled pixel shows which setting painted
// it.
constexpr uint32_t kFrame = 0x102030;
constexpr uint32_t kBack = 0x323232;
constexpr uint32_t kText = 0xC0C0C0;
constexpr uint32_t kDisabled = 0x707070;
constexpr uint32_t kDefault = 0xFFFFFF;
constexpr uint32_t kSelected = 0x0000FF;
constexpr uint32_t kSelectFrame = 0x00A000;
constexpr uint32_t kSelectFill = 0x646464;

MenuSkinSettings Distinct() {
    MenuSkinSettings s;
    s.frameColour = kFrame;
    s.backColour = kBack;
    s.textColour = kText;
    s.disabledTextColour = kDisabled;
    s.defaultTextColour = kDefault;
    s.selectedTextColour = kSelected;
    s.selectFrameColour = kSelectFrame;
    s.selectFillColour = kSelectFill;
    return s;
}

// A menu already shown by popup keeps its own geometry, and any other menu is sized to its hint.
// The black fill leaves unpainted pixels matching none of the setting colours.
QImage Render(QMenu& menu) {
    menu.ensurePolished();
    if (!menu.isVisible()) menu.resize(menu.sizeHint());
    QImage image(menu.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    menu.render(&image);
    return image;
}

// The results are compared directly with the k constants and with MakeColour values.
uint32_t At(const QImage& image, int x, int y) {
    return SampleColour(image, x, y);
}

bool HasColour(const QImage& image, const QRect& r, uint32_t colour) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (At(image, x, y) == colour) return true;
    return false;
}

// Leftmost and rightmost column that differs from the background.
std::pair<int, int> InkColumns(const QImage& image, const QRect& r, uint32_t back) {
    // Left starts past the right edge and right before the left edge, so a rectangle without ink
    // gives left > right.
    int left = r.right() + 1, right = r.left() - 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (At(image, x, y) != back) left = std::min(left, x), right = std::max(right, x);
    return {left, right};
}

class MenuSkinTest : public ::testing::Test {
protected:
    // Text without antialiasing has pixels of exactly the item colour.
    MenuSkinTest() {
        QFont font = saved_;
        // Without antialiasing, text pixels come out in exactly the item colour, so HasColour can
        // look for that colour.
        font.setStyleStrategy(QFont::NoAntialias);
        QApplication::setFont(font);
    }
    // Restores the application font, so later tests see the font they started with.
    ~MenuSkinTest() override { QApplication::setFont(saved_); }
    void Install(const MenuSkinSettings& s = Distinct()) { ASSERT_TRUE(InstallMenuSkin(s)); }
    // Removes the skin and clears the notify callback after each test, so neither is left set for
    // the next one.
    void TearDown() override {
        RemoveMenuSkin();
        SetMenuNotify({});
    }

    // This is captured when the fixture is built, before the constructor body replaces the
    // application font.
    const QFont saved_ = QApplication::font();
};

// A menu made before Install and one made after it both get the skin's background colour.
TEST_F(MenuSkinTest, InstallSkinsExistingAndNewMenusUntilRemoved) {
    QMenu before;
    before.addAction("Item");
    Install();
    EXPECT_TRUE(IsMenuSkinActive());
    QMenu after;
    after.addAction("Item");
    for (QMenu* menu : {&before, &after}) {
        const QImage image = Render(*menu);
        const QRect r = menu->actionGeometry(menu->actions().front());
        EXPECT_EQ(At(image, r.left() + 3, r.center().y()), kBack);
    }

    // After removal, a menu skinned while the skin was active goes back to the application style
    // and loses both the frame and the background colours, as does a menu made later.
    RemoveMenuSkin();
    EXPECT_FALSE(IsMenuSkinActive());
    EXPECT_EQ(after.style(), QApplication::style());
    QMenu later;
    later.addAction("Item");
    for (QMenu* menu : {&after, &later}) {
        const QImage image = Render(*menu);
        const QRect r = menu->actionGeometry(menu->actions().front());
        EXPECT_NE(At(image, r.left() + 3, r.center().y()), kBack);
        EXPECT_NE(At(image, 0, 0), kFrame);
    }
}

TEST_F(MenuSkinTest, ItemSizes) {
    Install();
    QMenu menu;
    QAction* shortItem = menu.addAction("A");
    QAction* separator = menu.addSeparator();
    const QString longText = "A rather long item &text";
    QAction* longItem = menu.addAction(longText);
    Render(menu);

    const QFontMetrics fm(QApplication::font("QMenu"));
    const QSize text = fm.size(Qt::TextSingleLine | Qt::TextShowMnemonic, longText);
    // Traced: a separator is 8 pixels tall, and an item is fm.height() + 4 tall but never under
    // 18. The long item is its mnemonic text width plus 47 − 13 + 12 = 46.
    EXPECT_EQ(menu.actionGeometry(separator).height(), 8);
    EXPECT_EQ(menu.actionGeometry(shortItem).height(), std::max(18, fm.height() + 4));
    EXPECT_GE(menu.actionGeometry(shortItem).height(), 18);
    // Text + 47 - check-mark width, plus the check-mark column less one that every item gets.
    EXPECT_EQ(menu.actionGeometry(longItem).width(), text.width() + 47 - 13 + 12);
    // Items fill the window inside its three-pixel border.
    EXPECT_EQ(menu.sizeHint().width(), menu.actionGeometry(longItem).width() + 6);
}

// The minimum width applies to one first-level popup. A second menu opened while the first is
// showing keeps its natural width, and reopening the first afterwards gives its natural width
// again.
TEST_F(MenuSkinTest, MinimumWidthWidensOnlyTheNextFirstLevel) {
    Install();
    QMenu first, second;
    first.addAction("One");
    second.addAction("Two");
    const int natural = first.sizeHint().width();
    // The natural width must be below 260, or the widened width could not be told apart from it.
    ASSERT_LT(natural, 260);

    SetMinimumMenuWidth(260);
    first.popup(QPoint(10, 10));
    EXPECT_EQ(first.width(), 260);
    second.popup(QPoint(300, 10));
    EXPECT_LT(second.width(), 260);
    second.hide();
    first.hide();

    first.popup(QPoint(10, 10));
    EXPECT_EQ(first.width(), natural);
    first.hide();
}

// The callback reports true once when the first menu of a chain opens and false once when the last
// one closes. Closing a submenu inside the chain reports nothing.
TEST_F(MenuSkinTest, NotifyBracketsTheWholeMenuChain) {
    Install();
    std::vector<bool> calls;
    SetMenuNotify([&calls](bool open) { calls.push_back(open); });
    QMenu top, sub;
    top.addAction("Top");
    sub.addAction("Sub");

    top.popup(QPoint(10, 10));
    sub.popup(QPoint(200, 10));
    sub.hide();
    EXPECT_EQ(calls, std::vector<bool>{true});
    top.hide();
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST_F(MenuSkinTest, FlatLook) {
    Install();
    // The state items all carry the same text, so their ink spans and colours can be compared
    // directly.
    QMenu menu, subMenu("Sub HHHH");
    subMenu.addAction("Inner");
    QAction* normal = menu.addAction("HHHH");
    QAction* disabled = menu.addAction("HHHH");
    disabled->setEnabled(false);
    QAction* deflt = menu.addAction("HHHH");
    menu.setDefaultAction(deflt);
    QAction* checked = menu.addAction("HHHH");
    checked->setCheckable(true);
    checked->setChecked(true);
    QAction* sep = menu.addSeparator();
    QAction* sub = menu.addMenu(&subMenu);
    const QImage image = Render(menu);
    const int w = image.width(), h = image.height();

    // One frame-coloured pixel, then the background down to the three-pixel border.
    EXPECT_EQ(At(image, 0, 0), kFrame);
    EXPECT_EQ(At(image, w - 1, h - 1), kFrame);
    EXPECT_EQ(At(image, 1, 1), kBack);
    EXPECT_EQ(At(image, 2, h - 3), kBack);

    // The separator is one frame-coloured line on its middle row, with one background pixel left
    // at each end and background above it.
    const QRect s = menu.actionGeometry(sep);
    const int line = s.top() + s.height() / 2;
    EXPECT_EQ(At(image, s.left(), line), kBack);
    EXPECT_EQ(At(image, s.left() + 1, line), kFrame);
    EXPECT_EQ(At(image, s.right() - 1, line), kFrame);
    EXPECT_EQ(At(image, s.right(), line), kBack);
    EXPECT_EQ(At(image, s.center().x(), line - 1), kBack);

    // The tick: (4, y) -> (6, y + 2) -> (11, y - 3), three pixels thick, end point left out.
    const QRect c = menu.actionGeometry(checked);
    // The tick sits in a 7-pixel box centred in the item, and y is two rows into that box. For a
    // 22-pixel item: (22 − 7) / 2 + 2 = 9 rows below the top.
    const int y = c.top() + (c.height() - 7) / 2 + 2;
    // Each sampled point is checked three rows down, covering the stroke's thickness on both legs.
    for (auto [dx, dy] : {std::pair{4, 0}, {5, 1}, {6, 2}, {8, 0}, {10, -2}})
        for (int down = 0; down < 3; ++down)
            EXPECT_EQ(At(image, c.left() + dx, y + dy + down), kText) << dx << "," << dy;
    EXPECT_EQ(At(image, c.left() + 11, y - 3), kBack);
    EXPECT_EQ(At(image, c.left() + 4, y + 3), kBack);
    EXPECT_EQ(At(image, c.left() + 3, y), kBack);

    // The submenu triangle: 3 wide, 6 tall, left edge 10 pixels from the right.
    const QRect t = menu.actionGeometry(sub);
    // The triangle's left column is lit on all six rows, and column tx + 2 starts at ty + 2. For a
    // 22-pixel item, ty = top + 8.
    const int tx = t.right() + 1 - 10, ty = t.top() + (t.height() - 6) / 2;
    for (int row = 0; row < 6; ++row) EXPECT_EQ(At(image, tx, ty + row), kText) << row;
    EXPECT_EQ(At(image, tx + 2, ty + 2), kText);
    EXPECT_EQ(At(image, tx + 2, ty + 1), kBack);
    EXPECT_EQ(At(image, tx + 3, ty + 2), kBack);
    EXPECT_EQ(At(image, tx - 1, ty + 2), kBack);
    EXPECT_EQ(At(image, tx, ty - 1), kBack);

    // Text 22 pixels in, in the colour of its state; the default item is bold.
    const QRect n = menu.actionGeometry(normal), d = menu.actionGeometry(deflt);
    const auto [normalLeft, normalRight] = InkColumns(image, n, kBack);
    const auto [defaultLeft, defaultRight] = InkColumns(image, d, kBack);
    EXPECT_GE(normalLeft - n.left(), 22);
    EXPECT_LE(normalLeft - n.left(), 24);
    // The same text drawn bold leaves a wider ink span, which is how the default item is told
    // apart.
    EXPECT_GT(defaultRight - defaultLeft, normalRight - normalLeft);
    EXPECT_TRUE(HasColour(image, n, kText));
    EXPECT_TRUE(HasColour(image, d, kDefault));
    EXPECT_TRUE(HasColour(image, menu.actionGeometry(disabled), kDisabled));
    EXPECT_FALSE(HasColour(image, menu.actionGeometry(disabled), kText));
}

// When the active item is disabled, its text takes the disabled colour rather than the selected
// one.
TEST_F(MenuSkinTest, SelectedItemColourGrayedWins) {
    Install();
    QMenu menu;
    QAction* enabled = menu.addAction("HHHH");
    QAction* grayed = menu.addAction("HHHH");
    grayed->setEnabled(false);
    for (auto [action, colour] : {std::pair{enabled, kSelected}, {grayed, kDisabled}}) {
        menu.setActiveAction(action);
        const QImage image = Render(menu);
        const QRect r = menu.actionGeometry(action);
        EXPECT_TRUE(HasColour(image, r, colour));
        EXPECT_FALSE(HasColour(image, r, kText));
    }
}

TEST_F(MenuSkinTest, SelectionBarBlendsByOpacity) {
    struct Case {
        int percent;
        uint32_t inside;
        uint32_t edge;
    };
    // (opacity * fill + (256 - opacity) * back) / 256 with 0x64 over 0x32; outline stays solid.
    const Case cases[] = {{100, kSelectFill, kSelectFrame},
                          {150, kSelectFill, kSelectFrame},
                          {50, 0x4B4B4B, kSelectFrame},
                          {30, 0x404040, kSelectFrame},
                          {0, kBack, kBack}};
    // The expected values fit opacity = percent × 256 / 100, truncated. At 50, 128 gives (128 ×
    // 100 + 128 × 50) / 256 = 75 = 0x4B. At 30, 76 gives (7600 + 9000) / 256 = 64 = 0x40. 150
    // draws like 100, and 0 leaves no outline.
    for (const Case& c : cases) {
        MenuSkinSettings s = Distinct();
        s.selectOpacity = c.percent;
        // Each case installs its own settings and removes them at the end of the loop body, so
        // each menu sees only one opacity.
        Install(s);
        QMenu menu;
        QAction* item = menu.addAction("Item");
        menu.setActiveAction(item);
        const QImage image = Render(menu);
        const QRect r = menu.actionGeometry(item);
        EXPECT_EQ(At(image, r.left() + 3, r.center().y()), c.inside) << c.percent;
        EXPECT_EQ(At(image, r.left(), r.center().y()), c.edge) << c.percent;
        EXPECT_EQ(At(image, r.center().x(), r.top()), c.edge) << c.percent;
        RemoveMenuSkin();
    }
}

TEST_F(MenuSkinTest, PicturesWithKeyColour) {
    QTemporaryDir dir;
    const QRgb key = qRgb(255, 0, 255);
    // Writes a square BMP of one colour whose bottom-left quarter is painted over, putting the key
    // colour in a known quadrant.
    auto save = [&dir](const QString& name, int size, QRgb colour, QRgb bottomLeft) {
        QImage picture(size, size, QImage::Format_RGB32);
        picture.fill(colour);
        for (int y = size / 2; y < size; ++y)
            for (int x = 0; x < size / 2; ++x) picture.setPixel(x, y, bottomLeft);
        const QString path = dir.filePath(name);
        picture.save(path, "BMP");
        return path;
    };
    MenuSkinSettings s = Distinct();
    // back.bmp is a single colour. select.bmp and check.bmp carry magenta in their bottom-left
    // quarter, and the background must show through it.
    s.backPicture = save("back.bmp", 4, qRgb(10, 90, 20), qRgb(10, 90, 20));
    s.selectPicture = save("select.bmp", 4, qRgb(0, 0, 255), key);
    s.checkPicture = save("check.bmp", 2, qRgb(0, 255, 0), key);
    Install(s);
    const uint32_t back = MakeColour(10, 90, 20), blue = MakeColour(0, 0, 255);

    QMenu menu;
    QAction* selected = menu.addAction("Selected");
    QAction* checked = menu.addAction("Checked");
    checked->setCheckable(true);
    checked->setChecked(true);
    menu.setActiveAction(selected);
    // The menu is popped up, so Render draws it at its shown geometry instead of resizing it.
    menu.popup(QPoint(20, 20));
    const QImage image = Render(menu);
    menu.hide();

    EXPECT_EQ(At(image, 0, 0), kFrame);
    EXPECT_EQ(At(image, 1, 1), back);
    const QRect r = menu.actionGeometry(selected);
    // The bar's top-right shows select.bmp's blue, and its bottom-left, the keyed quarter, shows
    // the background picture.
    EXPECT_EQ(At(image, r.right() - 2, r.top() + 1), blue);
    EXPECT_EQ(At(image, r.left() + 1, r.bottom() - 1), back);
    const QRect c = menu.actionGeometry(checked);
    // The expectations place check.bmp stretched over a 16-pixel box, two pixels in and centred
    // vertically. (12, 3) lies in its green quarter, (3, 12) in its keyed quarter, and x = 16 is
    // just past the box.
    const int top = c.top() + (c.height() - 16) / 2;
    EXPECT_EQ(At(image, c.left() + 2 + 12, top + 3), MakeColour(0, 255, 0));
    EXPECT_EQ(At(image, c.left() + 2 + 3, top + 12), back);
    EXPECT_EQ(At(image, c.left() + 2 + 16, top + 3), back);
}

// The menus open over a window of one colour, so the blurred screen is that colour.
TEST_F(MenuSkinTest, TranslucentMenuBlendsTheScreenBehind) {
    // An opaque orange window under the popup point gives the translucent menu a known colour to
    // blend with.
    QWidget behind;
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(200, 100, 0));
    behind.setPalette(palette);
    behind.setAutoFillBackground(true);
    behind.setGeometry(100, 100, 400, 400);
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));
    QCoreApplication::processEvents();

    struct Case {
        int percent;
        uint32_t expected;
    };
    // At 50 percent, kBack's (50, 50, 50) averaged with (200, 100, 0) gives (125, 75, 25). At 0
    // only the window shows through, and the frame pixel stays solid in every case.
    const Case cases[] = {
        {100, kBack}, {50, MakeColour(125, 75, 25)}, {0, MakeColour(200, 100, 0)}};
    for (const Case& c : cases) {
        MenuSkinSettings s = Distinct();
        s.menuOpacity = c.percent;
        Install(s);
        QMenu menu;
        QAction* item = menu.addAction("Item");
        menu.popup(QPoint(150, 150));
        const QImage image = Render(menu);
        menu.hide();
        const QRect r = menu.actionGeometry(item);
        EXPECT_EQ(At(image, r.left() + 3, r.center().y()), c.expected) << c.percent;
        EXPECT_EQ(At(image, 1, 1), c.expected) << c.percent;
        EXPECT_EQ(At(image, 0, 0), kFrame) << c.percent;
        RemoveMenuSkin();
    }
}

TEST_F(MenuSkinTest, LevelsBeyondTwentyAreDrawnFlat) {
    QWidget behind;
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(200, 100, 0));
    behind.setPalette(palette);
    behind.setAutoFillBackground(true);
    behind.setGeometry(100, 100, 400, 400);
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));
    QCoreApplication::processEvents();
    MenuSkinSettings s = Distinct();
    s.menuOpacity = 50;
    Install(s);

    // Twenty-one nested popups are opened at one point over the orange window.
    std::vector<std::unique_ptr<QMenu>> menus;
    for (int level = 1; level <= 21; ++level) {
        menus.push_back(std::make_unique<QMenu>());
        menus.back()->addAction("Item");
        menus.back()->popup(QPoint(150, 150));
    }
    auto inside = [](QMenu& menu) {
        const QRect r = menu.actionGeometry(menu.actions().front());
        return At(Render(menu), r.left() + 3, r.center().y());
    };
    // The twentieth menu (index 19) still blends with the window, while the twenty-first is
    // painted plain kBack.
    EXPECT_NE(inside(*menus[19]), kBack);
    EXPECT_EQ(inside(*menus[20]), kBack);
    // Closes the menus from the innermost out.
    for (auto it = menus.rbegin(); it != menus.rend(); ++it) (*it)->hide();
}

// The expectations fit a rule where each pixel becomes the mean of the window of the given radius
// around it, clipped to the picture. The centre is counted centreWeight extra times, and integer
// division truncates.
TEST(BlurPicture, BoxAverageOverClippedWindow) {
    struct Case {
        int width, height, radius, centreWeight;
        std::vector<int> in, out;  // red channel, row by row
    };
    const Case cases[] = {
        {3, 1, 1, 0, {0, 30, 90}, {15, 40, 60}},
        {3, 3, 1, 0, {0, 0, 0, 0, 90, 0, 0, 0, 0}, {22, 15, 22, 15, 10, 15, 22, 15, 22}},
        {3, 3, 1, 1, {0, 0, 0, 0, 90, 0, 0, 0, 0}, {18, 12, 18, 12, 18, 12, 18, 12, 18}},
        {4, 1, 0, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {2, 2, 5, 0, {10, 20, 30, 41}, {25, 25, 25, 25}},
    };
    // First case: pixel 0 averages 0 and 30 = 15. With a lone 90 at the centre, a corner sees 4
    // pixels (→ 22), an edge 6 (→ 15) and the centre 9 (→ 10). Weight 1 gives 90/5 = 18, 90/7 → 12
    // and 180/10 = 18. Radius 5 on the 2 × 2 picture gives 101/4 → 25.
    for (const Case& c : cases) {
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        for (int i = 0; i < c.width * c.height; ++i)
            picture.setPixel(i % c.width, i / c.width, qRgb(c.in[i], 0, 0));
        BlurPicture(picture, c.radius, c.centreWeight);
        for (int i = 0; i < c.width * c.height; ++i)
            EXPECT_EQ(qRed(picture.pixel(i % c.width, i / c.width)), c.out[i])
                << "radius " << c.radius << " weight " << c.centreWeight << " pixel " << i;
    }
}

}  // namespace
}  // namespace z310
