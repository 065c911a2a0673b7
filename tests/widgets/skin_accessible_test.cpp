// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Skin elements as a screen reader's objects, in the process: what Qt's bridge would read
// from them and send for them.
#include "widgets/skin_accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <vector>

#include "../skin/skin_fixture.h"
#include "../support/test_env.h"
#include "lang/language.h"
#include "skin/skin.h"
#include "skin/skin_accessible.h"
#include "skin/skin_button.h"

namespace z310 {
namespace {

// Installs the skin accessibility bridge and the English table for each test. Load's click
// callback records each clicked element's name in clicked_, so tests can see which click an
// accessible action ran.
class SkinAccessibleTest : public ::testing::Test {
protected:
    SkinAccessibleTest() {
        InstallSkinAccessibility();
        SetActiveTable(kLanguageEnglish);
    }
    // Resets the table that OurOwnNamesFollowTheLanguage changes.
    ~SkinAccessibleTest() override { SetActiveTable(-1); }
    void Load(const QString& file) {
        skin_ = CreateSkin(
            test::BuiltProgramFolder() + "skins/", file, owner_.Widget(),
            [this](TSkin*, TSkinButton* b) { clicked_.push_back(b->name); }, 0, 0);
        // An ASSERT here ends only Load itself, not the calling test.
        ASSERT_NE(skin_, nullptr);
        owner_.ShowActive();
    }
    // The accessible object of the skin's image widget; the elements are its children.
    QAccessibleInterface* Image() const {
        return QAccessible::queryAccessibleInterface(skin_->Image());
    }
    // Returns the child at the element's SkinElementIndex, or nullptr when the image has no
    // interface or the index is negative.
    QAccessibleInterface* Element(const QString& name) const {
        QAccessibleInterface* image = Image();
        const int index = SkinElementIndex(*skin_, skin_->FindButton(name));
        return image && index >= 0 ? image->child(index) : nullptr;
    }

    test::FakeClockScope clock_;
    test::OwnerWindow owner_;
    std::unique_ptr<TSkin> skin_;
    std::vector<QString> clicked_;
};

TEST_F(SkinAccessibleTest, EveryElementIsAChildWithNameRoleAndTheActionsOfItsClick) {
    Load("skin_message.ini");
    skin_->SetCaptionFont("Caption Message", "Reset everything?", -1, 12, 0xFFFFFF, 0);
    skin_->SetCaptionFont("Ok", "OK", 0, 10, 0xFFFFFF, 0);
    // There is one accessible child per skin element.
    ASSERT_EQ(Image()->childCount(), static_cast<int>(skin_->Buttons().size()));

    const struct {
        const char* element;
        const char* name;
        QAccessible::Role role;
    } cases[] = {
        {"Exit", "Close", QAccessible::Button},  // no caption: our own name
        {"Ok", "OK", QAccessible::Button},
        {"Caption Message", "Reset everything?", QAccessible::StaticText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        QAccessibleInterface* e = Element(c.element);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(QAccessible::Name), c.name);
        EXPECT_EQ(e->role(), c.role);
        EXPECT_EQ(e->parent(), Image());
        // The index must round-trip, so a screen reader walking the children reaches each element
        // at its own index.
        EXPECT_EQ(Image()->indexOfChild(e), SkinElementIndex(*skin_, skin_->FindButton(c.element)));
        EXPECT_FALSE(e->state().invisible);
    }
    EXPECT_TRUE(Element("Ok")->state().focusable);
    EXPECT_TRUE(Element("Caption Message")->state().readOnly);

    // Press runs the click from the event loop, not inside the screen reader's call.
    QAccessibleActionInterface* press = Element("Ok")->actionInterface();
    ASSERT_NE(press, nullptr);
    ASSERT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
    press->doAction(QAccessibleActionInterface::pressAction());
    // The action is queued, so nothing has been clicked yet at this point.
    EXPECT_TRUE(clicked_.empty());
    QCoreApplication::processEvents();
    // Exactly one click, from Ok.
    EXPECT_EQ(clicked_, std::vector<QString>{"Ok"});
    // A label has nothing to do.
    EXPECT_TRUE(Element("Caption Message")->actionInterface()->actionNames().isEmpty());

    // Disabled and hidden elements say so, and take no action.
    skin_->SetEnabled("Ok", false);
    EXPECT_TRUE(Element("Ok")->state().disabled);
    EXPECT_TRUE(Element("Ok")->actionInterface()->actionNames().isEmpty());
    skin_->SetVisible("Exit", false);
    EXPECT_TRUE(Element("Exit")->state().invisible);
}

// Exit has no caption, so its name comes from the program's table. The table is switched after
// Load, so the name must be looked up each time it is read, not stored when the skin is loaded.
TEST_F(SkinAccessibleTest, OurOwnNamesFollowTheLanguage) {
    Load("skin_message.ini");
    SetActiveTable(kLanguageSimplifiedChinese);
    EXPECT_EQ(Element("Exit")->text(QAccessible::Name), QString::fromUtf8("关闭"));
    SetActiveTable(kLanguageBrazilianPortuguese);
    EXPECT_EQ(Element("Exit")->text(QAccessible::Name), "Fechar");
}

TEST_F(SkinAccessibleTest, ASliderHasAValueAndStepsByItsActions) {
    Load("Z310/skin_backlight.ini");
    skin_->MakeSlider("Brightness", 0, 5, 2, false, true, false, 0, 0, 0, 0, false);
    skin_->SetCaptionFont("Brightness Caption", "Brightness", 0, 12, 0xFFFFFF, 0);
    QAccessibleInterface* slider = Element("Brightness");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    // The slider's name is taken from its caption element, "Brightness Caption".
    EXPECT_EQ(slider->text(QAccessible::Name), "Brightness");  // the label beside it
    QAccessibleValueInterface* value = slider->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 2);
    EXPECT_EQ(value->maximumValue().toInt(), 5);

    // One increase step moves the value from 2 to 3. It also runs the slider's click callback,
    // which clicked_ records.
    slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(value->currentValue().toInt(), 3);
    EXPECT_EQ(clicked_, std::vector<QString>{"Brightness"});
    // Set above the maximum of 5, so the value is clamped.
    value->setCurrentValue(9);  // kept in the range
    QCoreApplication::processEvents();
    EXPECT_EQ(value->currentValue().toInt(), 5);

    // The set-focus action: the element is the image's focused child.
    slider->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(skin_->FocusedElement(), skin_->FindButton("Brightness"));
    ASSERT_TRUE(skin_->Image()->hasFocus());
    EXPECT_TRUE(slider->state().focused);
    EXPECT_EQ(Image()->focusChild(), slider);
}

TEST_F(SkinAccessibleTest, TheKeyboardPictureIsATableOfKeysWithTheirColours) {
    Load("Z310/skin_keyboard.ini");
    for (const auto& b : skin_->Buttons())
        if (b->name != "KEY_ENTER_EXT") skin_->MakeTint(b->name, 100);
    // The swatch is given as 0x0000FF and reads back as "colour #FF0000", so the lowest byte of
    // the value passed is read as red.
    skin_->SetSwatchColor("KEY_ESC", 0x0000FF, 100, false);
    QAccessibleInterface* image = Image();
    EXPECT_EQ(image->role(), QAccessible::Table);
    QAccessibleTableInterface* table = image->tableInterface();
    ASSERT_NE(table, nullptr);
    // Lower bounds only; they hold for any layout of at least six rows of fifteen keys.
    EXPECT_GE(table->rowCount(), 6);
    EXPECT_GE(table->columnCount(), 15);
    QAccessibleInterface* esc = Element("KEY_ESC");
    EXPECT_EQ(esc->role(), QAccessible::Cell);
    EXPECT_EQ(esc->text(QAccessible::Name), "Esc");
    EXPECT_EQ(esc->text(QAccessible::Description), "colour #FF0000");
    QAccessibleTableCellInterface* cell = esc->tableCellInterface();
    ASSERT_NE(cell, nullptr);
    // The cell's own row and column must lead back to the same cell through the table.
    EXPECT_EQ(table->cellAt(cell->rowIndex(), cell->columnIndex()), esc);
    // F1 lies in Esc's row, right of it.
    QAccessibleTableCellInterface* f1 = Element("KEY_F1")->tableCellInterface();
    EXPECT_EQ(f1->rowIndex(), cell->rowIndex());
    EXPECT_GT(f1->columnIndex(), cell->columnIndex());
    EXPECT_EQ(Element("KEY_A")->text(QAccessible::Name), "A");
    EXPECT_EQ(Element("KEY_N7")->text(QAccessible::Name), "Numpad 7");

    // Checking a key makes it the table's one selected cell.
    skin_->SetChecked("KEY_ESC", true);
    EXPECT_TRUE(esc->state().selected);
    EXPECT_EQ(table->selectedCellCount(), 1);
}

}  // namespace
}  // namespace z310
