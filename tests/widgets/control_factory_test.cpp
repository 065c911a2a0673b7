// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/control_factory.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "../skin/skin_fixture.h"
#include "../support/test_env.h"
#include "skin/skin.h"

namespace z310 {
namespace {

// Packs a QColor's red, green and blue with MakeColour, dropping alpha, so palette colours compare
// directly with the colour values passed to the factory.
uint32_t ColourOf(const QColor& c) {
    return MakeColour(c.red(), c.green(), c.blue());
}

// Controls created with a null parent end up as children of main_, as the tests below check.
// factory_ is declared last, so it is destroyed before main_ and after the clock scope has been
// installed.
class ControlFactoryTest : public ::testing::Test {
protected:
    ControlFactoryTest() : factory_(&main_) { main_.resize(400, 300); }

    test::FakeClockScope clock_;
    QWidget main_;
    ControlFactory factory_;
};

// Each control table has kMaxEntries slots. Once they are full, a request for a new control
// returns false and leaves the pointer null. A pointer that is already set answers true without
// making a control, because that check comes before the capacity check.
TEST_F(ControlFactoryTest, TablesHoldAtMost256Entries) {
    std::vector<QMenu*> menus(ControlFactory::kMaxEntries + 1, nullptr);
    for (int i = 0; i < ControlFactory::kMaxEntries; ++i)
        ASSERT_TRUE(factory_.CreatePopupMenu(menus[static_cast<size_t>(i)]));
    EXPECT_FALSE(factory_.CreatePopupMenu(menus.back()));
    EXPECT_EQ(menus.back(), nullptr);
    // A filled slot still answers true and makes nothing.
    EXPECT_TRUE(factory_.CreatePopupMenu(menus.front()));
    EXPECT_EQ(factory_.PopupMenuCount(), ControlFactory::kMaxEntries);
}

// A call with an already-set pointer keeps the first edit as it was. The read-only flag passed the
// second time is ignored, so the edit stays editable.
TEST_F(ControlFactoryTest, FilledSlotIsKept) {
    QLineEdit* edit = nullptr;
    ASSERT_TRUE(factory_.CreateTextEdit(edit, false));
    QLineEdit* first = edit;
    EXPECT_TRUE(factory_.CreateTextEdit(edit, true));
    EXPECT_EQ(edit, first);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(factory_.TextEditCount(), 1);
}

// The arguments are the pointer, read-only flag, parent, change callback, key callback and maximum
// length. Both edits are hidden and frameless with no context menu; only the centred kind is
// horizontally centred, and it does not select its text on entry.
TEST_F(ControlFactoryTest, EditsAreHiddenFlatAndAsAsked) {
    QWidget form;
    QLineEdit* text = nullptr;
    TCenterEdit* centred = nullptr;
    ASSERT_TRUE(factory_.CreateTextEdit(text, true, nullptr, {}, {}, 12));
    ASSERT_TRUE(factory_.CreateCentredEdit(centred, false, &form, {}, {}, 5));
    const struct {
        QLineEdit* edit;
        QWidget* parent;
        bool readOnly;
        int maxLength;
        bool centre;
    } cases[] = {{text, &main_, true, 12, false}, {centred, &form, false, 5, true}};
    for (const auto& c : cases) {
        EXPECT_TRUE(c.edit->isHidden());
        EXPECT_FALSE(c.edit->hasFrame());
        EXPECT_EQ(c.edit->parentWidget(), c.parent);
        EXPECT_EQ(c.edit->isReadOnly(), c.readOnly);
        EXPECT_EQ(c.edit->maxLength(), c.maxLength);
        EXPECT_EQ(c.edit->contextMenuPolicy(), Qt::NoContextMenu);
        EXPECT_EQ(c.edit->alignment().testFlag(Qt::AlignHCenter), c.centre);
    }
    EXPECT_FALSE(centred->AutoSelect());
}

// The key callback receives the edit and the key by reference. Setting the key to a null QChar
// drops it, so "axb" leaves "ab". The change callback then fires only for the two real changes.
TEST_F(ControlFactoryTest, CallbacksGetTheEditAndTheKey) {
    QLineEdit* edit = nullptr;
    std::vector<QString> changes;
    QString keys;
    ASSERT_TRUE(factory_.CreateTextEdit(
        edit, false, nullptr, [&](QLineEdit* e) { changes.push_back(e->text()); },
        [&](QLineEdit* e, QChar& key) {
            EXPECT_EQ(e, edit);
            keys += key;
            if (key == 'x') key = QChar();  // dropped
        }));
    edit->show();
    QTest::keyClicks(edit, "axb");
    EXPECT_EQ(keys, "axb");
    EXPECT_EQ(edit->text(), "ab");
    EXPECT_EQ(changes, (std::vector<QString>{"a", "ab"}));
}

// Of "1a2-b3", only the digits are taken, and Backspace still works. That makes four changes:
// three digits and one deletion.
TEST_F(ControlFactoryTest, NumberEditTakesDigitsAndBackspaceOnly) {
    TCenterEdit* edit = nullptr;
    int changes = 0;
    ASSERT_TRUE(factory_.CreateNumberEdit(edit, false, nullptr, [&](QLineEdit*) { ++changes; }));
    edit->show();
    QTest::keyClicks(edit, "1a2-b3");
    EXPECT_EQ(edit->text(), "123");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(changes, 4);
}

// Advancing 250 ms fires the enabled 100 ms timer at 100 and 200. The disabled one starts at 250,
// so the next 100 ms fires the first at 300 and the second at 350, four ticks in all.
TEST_F(ControlFactoryTest, TimerTicksOnTheClockWhenEnabled) {
    Timer* on = nullptr;
    Timer* off = nullptr;
    std::vector<Timer*> ticks;
    auto record = [&](Timer* t) { ticks.push_back(t); };
    ASSERT_TRUE(factory_.CreateTimer(on, 100, nullptr, record, true));
    ASSERT_TRUE(factory_.CreateTimer(off, 100, nullptr, record, false));
    EXPECT_EQ(on->Interval(), 100);
    EXPECT_FALSE(off->IsActive());
    clock_.clock().Advance(250);
    EXPECT_EQ(ticks, (std::vector<Timer*>{on, on}));
    off->Start();
    clock_.clock().Advance(100);
    EXPECT_EQ(ticks.size(), 4u);
}

// The colour callback receives whichever widget changed the colour, and the edit callback receives
// the edit whose text changed.
class ColourPickerTest : public ControlFactoryTest {
protected:
    ColourPickerTest() {
        EXPECT_TRUE(factory_.CreateColourPicker(
            picker_, [this](QWidget* sender) { colourSenders_.push_back(sender); }, nullptr,
            [this](QLineEdit* e) { editChanges_.push_back(e); }));
    }
    ColourPickerControls picker_;
    std::vector<QWidget*> colourSenders_;
    std::vector<QLineEdit*> editChanges_;
};

// All five controls are hidden children of main_. The three colour edits take at most three
// characters, the panel is linked to the bar, and the panel's background is black.
TEST_F(ColourPickerTest, ControlsAreHiddenAndConfigured) {
    for (QWidget* w : std::initializer_list<QWidget*>{picker_.panel, picker_.bar, picker_.red,
                                                      picker_.green, picker_.blue}) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isHidden());
        EXPECT_EQ(w->parentWidget(), &main_);
    }
    for (QLineEdit* e : {picker_.red, picker_.green, picker_.blue}) EXPECT_EQ(e->maxLength(), 3);
    EXPECT_EQ(picker_.panel->TrackBar(), picker_.bar);
    EXPECT_EQ(picker_.panel->CrossHairColour(), 0xFFFFFFu);
    EXPECT_EQ(picker_.bar->ArrowColour(), 0xFFFFFFu);
    EXPECT_EQ(picker_.bar->ArrowWidth(), 5);
    EXPECT_EQ(picker_.panel->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(picker_.panel->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(ColourOf(picker_.panel->palette().color(QPalette::Window)), 0u);
}

// Text above 255 becomes 255, and text that is empty or not a number becomes 0. Each case first
// sets "7" so every assignment is a real change; the change is then reported once, even when
// clamping rewrites the text.
TEST_F(ColourPickerTest, EditTextIsClampedAndReportedOnce) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {{"300", "255"}, {"-", "0"}, {"", "0"}, {"128", "128"}, {"255", "255"}};
    for (const auto& c : cases) {
        picker_.green->setText("7");
        editChanges_.clear();
        picker_.green->setText(c.text);
        EXPECT_EQ(picker_.green->text(), c.shown) << c.text;
        EXPECT_EQ(editChanges_, (std::vector<QLineEdit*>{picker_.green})) << c.text;
    }
    // Typed: the third digit makes it too large.
    picker_.red->setText("30");
    picker_.red->show();
    editChanges_.clear();
    QTest::keyClick(picker_.red, '0');
    EXPECT_EQ(picker_.red->text(), "255");
    EXPECT_EQ(editChanges_.size(), 1u);
}

// SkinRect holds left, top, right and bottom, so the panel is 120×100 and the bar 20×100. A click
// at (119, 0) gives pure red, and one on the bottom row gives white. The bar's bottom row gives
// brightness 0, which turns the panel's colour black.
TEST_F(ColourPickerTest, FieldPicksHueAndSaturationAndBarTheBrightness) {
    factory_.PlaceControl({0, 0, 120, 100}, picker_.panel, false, kNoColour, 0);
    factory_.PlaceControl({130, 0, 150, 100}, picker_.bar, false, kNoColour, 0);
    // Both axes reversed: hue 0 on the right, full saturation at the top.
    QTest::mouseClick(picker_.panel, Qt::LeftButton, {}, QPoint(119, 0));
    EXPECT_EQ(picker_.panel->Colour(), MakeColour(255, 0, 0));
    QTest::mouseClick(picker_.panel, Qt::LeftButton, {}, QPoint(60, 99));
    EXPECT_EQ(picker_.panel->Colour(), MakeColour(255, 255, 255));
    QTest::mouseClick(picker_.bar, Qt::LeftButton, {}, QPoint(5, 99));
    EXPECT_EQ(picker_.bar->Brightness(), 0);
    EXPECT_EQ(picker_.panel->Colour(), 0u);
    EXPECT_EQ(colourSenders_, (std::vector<QWidget*>{picker_.panel, picker_.panel, picker_.bar}));
}

// The bar is vertical only when its rectangle is taller than wide; a square one stays horizontal.
// PlaceControl also shows the control.
TEST_F(ControlFactoryTest, PlaceControlSetsBoundsColoursAndBarOrientation) {
    TColourTrackBar* bar = nullptr;
    ColourPickerControls picker;
    ASSERT_TRUE(factory_.CreateColourPicker(picker));
    bar = picker.bar;
    const struct {
        SkinRect rect;
        Qt::Orientation orientation;
    } cases[] = {{{0, 0, 50, 20}, Qt::Horizontal},
                 {{0, 0, 20, 20}, Qt::Horizontal},
                 {{0, 0, 20, 50}, Qt::Vertical}};
    for (const auto& c : cases) {
        factory_.PlaceControl(c.rect, bar, false, kNoColour, 0x102030);
        EXPECT_EQ(bar->Orientation(), c.orientation);
        EXPECT_EQ(bar->geometry(), c.rect.ToQRect());
        EXPECT_FALSE(bar->isHidden());
    }
    QLineEdit* edit = nullptr;
    ASSERT_TRUE(factory_.CreateTextEdit(edit, false));
    // The right and bottom edges become a width and height, so {5, 6, 105, 26} is a 100×20 widget.
    // The two colours set its text and base colours.
    factory_.PlaceControl({5, 6, 105, 26}, edit, false, 0x0000FF, 0x203040);
    EXPECT_EQ(ColourOf(edit->palette().color(QPalette::Text)), 0x0000FFu);
    EXPECT_EQ(ColourOf(edit->palette().color(QPalette::Base)), 0x203040u);
    EXPECT_EQ(edit->geometry(), QRect(5, 6, 100, 20));
}

// The line's top is the rectangle's top plus half the spare height, rounded down. A height of 31
// with a 16-pixel line gives 40 + 7 = 47. A line taller than the rectangle overhangs both edges:
// 10 + (10 − 16) / 2 = 7.
TEST(CentreTextLine, CentresTheLineInTheRectangle) {
    const struct {
        int top, height, line, expectedTop;
    } cases[] = {{40, 30, 16, 47}, {40, 31, 16, 47}, {0, 16, 16, 0}, {10, 10, 16, 7}};
    for (const auto& c : cases) {
        const SkinRect r = CentreTextLine({3, c.top, 53, c.top + c.height}, c.line);
        EXPECT_EQ(r, (SkinRect{3, c.expectedTop, 53, c.expectedTop + c.line})) << c.height;
    }
}

// The one differing pixel sits 3 right and 2 down from the Field element's corner at (10, 20),
// which the sampled test reads. The skin is created at offset (25, 15), which is why placed
// controls are expected to be moved by that much.
class PlaceOnElementTest : public ControlFactoryTest {
protected:
    PlaceOnElementTest() {
        QImage normal(200, 100, QImage::Format_RGB32);
        normal.fill(test::kNormalRgb);
        normal.setPixel(10 + 3, 20 + 2, qRgb(0x11, 0x22, 0x33));
        dir_.Picture("normal.bmp", normal);
        dir_.Ini("skin.ini", {"Normal=normal.bmp"}, {"Field, 10,20,120,30"});
        skin_ = CreateSkin(dir_.Folder(), "skin.ini", &main_, {}, 25, 15);
        EXPECT_NE(skin_, nullptr);
        skin_->FindButton("Field")->normalFont = {9, kFontBold, 0x00C0FF};
        factory_.SetFontFace("DejaVu Sans");
    }
    test::SkinDir dir_;
    std::unique_ptr<TSkin> skin_;
};

// Placing the edit disables the skin element and takes the font face, point size, boldness and
// colour from the element. The background comes from the element's back colour. The edit takes one
// line's height, centred in the text rectangle as CentreTextLine does, and moved by the skin's
// offset.
TEST_F(PlaceOnElementTest, EditSitsCentredOnTheTextRectangle) {
    QLineEdit* edit = nullptr;
    ASSERT_TRUE(factory_.CreateTextEdit(edit, false));
    const TSkinButton* b = skin_->FindButton("Field");
    ASSERT_TRUE(factory_.PlaceOnElement(skin_.get(), "Field", edit, false));
    EXPECT_FALSE(b->enabled);
    EXPECT_EQ(edit->font().family(), "DejaVu Sans");
    EXPECT_EQ(edit->font().pixelSize(), PointsToPixels(9));
    EXPECT_TRUE(edit->font().bold());
    const int line = QFontMetrics(edit->font()).height();
    const SkinRect text = b->textRect;
    EXPECT_EQ(edit->geometry(), QRect(text.left + 25, text.top + 15 + (text.Height() - line) / 2,
                                      text.Width(), line));
    EXPECT_EQ(ColourOf(edit->palette().color(QPalette::Text)), 0x00C0FFu);
    EXPECT_EQ(ColourOf(edit->palette().color(QPalette::Base)), b->backColor);
    EXPECT_FALSE(edit->isHidden());
}

// The offsets (3, 2) pick the marked pixel from the composed picture as the base colour.
TEST_F(PlaceOnElementTest, SampledBackgroundComesFromTheComposedPicture) {
    QListWidget list(&main_);
    ASSERT_TRUE(factory_.PlaceOnElementSampled(skin_.get(), "Field", &list, 3, 2, false));
    EXPECT_EQ(ColourOf(list.palette().color(QPalette::Base)), MakeColour(0x11, 0x22, 0x33));
    // Not an edit: the whole text rectangle, moved by the picture's position.
    EXPECT_EQ(list.geometry(), skin_->FindButton("Field")->textRect.ToQRect().translated(25, 15));
}

// An unknown element or a null skin makes the call return false and hides a control that was
// shown.
TEST_F(PlaceOnElementTest, MissingSkinOrElementHidesTheControl) {
    QLineEdit* edit = nullptr;
    ASSERT_TRUE(factory_.CreateTextEdit(edit, false));
    edit->show();
    EXPECT_FALSE(factory_.PlaceOnElement(skin_.get(), "Nothing", edit, false));
    EXPECT_TRUE(edit->isHidden());
    edit->show();
    EXPECT_FALSE(factory_.PlaceOnElement(nullptr, "Field", edit, false));
    EXPECT_TRUE(edit->isHidden());
}

// Only edits, colour panels, colour bars and list widgets are hidden. Push buttons, spin boxes and
// even the spin box's own inner line edit stay visible.
TEST_F(ControlFactoryTest, HideOverlayControlsHidesOnlyOverlayKinds) {
    QLineEdit* edit = nullptr;
    ColourPickerControls picker;
    ASSERT_TRUE(factory_.CreateTextEdit(edit, false));
    ASSERT_TRUE(factory_.CreateColourPicker(picker));
    QListWidget list(&main_);
    QPushButton button(&main_);
    QSpinBox spin(&main_);
    for (QWidget* w :
         std::initializer_list<QWidget*>{edit, picker.panel, picker.bar, &list, &button, &spin})
        w->show();
    HideOverlayControls(&main_);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, picker.panel, picker.bar, &list})
        EXPECT_TRUE(w->isHidden());
    EXPECT_FALSE(button.isHidden());
    EXPECT_FALSE(spin.isHidden());
    EXPECT_FALSE(spin.findChild<QLineEdit*>()->isHidden());
}

// Each item's number is stored in its action data. Captions are set by zero-based position, and
// positions 2 and -1 are out of range and ignored. Passing true makes the item the default.
// Passing false on another item leaves the default alone, while false on the default item clears
// it.
TEST(MenuItems, AddAndRename) {
    QMenu menu;
    AddMenuItem(&menu, "One", 7);
    AddMenuItem(&menu, "Two", 9);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[1]->data().toInt(), 9);
    SetMenuItemCaption(&menu, 1, "Second", true);
    SetMenuItemCaption(&menu, 2, "Nothing", true);
    SetMenuItemCaption(&menu, -1, "Nothing", true);
    EXPECT_EQ(menu.actions()[1]->text(), "Second");
    EXPECT_EQ(menu.defaultAction(), menu.actions()[1]);
    SetMenuItemCaption(&menu, 0, "First", false);
    EXPECT_EQ(menu.defaultAction(), menu.actions()[1]);
    SetMenuItemCaption(&menu, 1, "Second", false);
    EXPECT_EQ(menu.defaultAction(), nullptr);
}

}  // namespace
}  // namespace z310
