// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_focus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_image.h"
#include "skin_fixture.h"

namespace z310 {
namespace {

using test::EventLog;
using test::OwnerWindow;
using test::SkinDir;

// A window with a label (no looks of its own), two buttons in one row, a radio group, an
// edit beside it, a slider and a hidden button.
class SkinFocusTest : public ::testing::Test {
protected:
    // The Over picture keeps the Normal colour inside the Label rectangle (10,10,60,20), so the
    // label looks the same in every state, and the tab order checked below leaves it out.
    void SetUp() override {
        QImage over(300, 200, QImage::Format_RGB32);
        over.fill(test::kOverRgb);
        QPainter(&over).fillRect(QRect(10, 10, 60, 20), QColor(test::kNormalRgb));
        dir_.Picture("n.bmp", 300, 200, test::kNormalRgb);
        dir_.Picture("o.bmp", over);
        dir_.Ini(
            "s.ini", {"Normal=n.bmp", "Over=o.bmp", "Down=o.bmp"},
            {"Label, 10,10,60,20", "B2, 150,12,40,20", "B1, 80,14,40,20", "Radio1, 10,60,30,20",
             "Radio2, 50,60,30,20", "Slider, 10,100,200,20", "Hidden, 10,150,30,20"});
        // The owner is shown active before the skin is made, because QApplication::focusWidget
        // only reports a widget inside the active window.
        owner_.ShowActive();
        skin_ = CreateSkin(dir_.Folder(), "s.ini", owner_.Widget(), log_.Callback(), 0, 0);
        ASSERT_NE(skin_, nullptr);
        // Radio1 and Radio2 form one check group. Radio2 is the checked member, which is where
        // focus lands when tabbing into the group.
        skin_->MakeCheckButtons({"Radio1", "Radio2"}, 1);
        skin_->SetChecked("Radio2", true);
        skin_->MakeSlider("Slider", 0, 100, 50, false, true, false, 0, 0, 0, 0, false);
        skin_->SetVisible("Hidden", false);
        edit_ = new QLineEdit(owner_.Widget());
        edit_->setGeometry(220, 60, 60, 20);
        // With ClickFocus, Qt's own Tab handling does not pick the edit, yet the edit still
        // appears in the order that MoveSkinFocus walks.
        edit_->setFocusPolicy(Qt::ClickFocus);
        edit_->show();
        QCoreApplication::processEvents();
    }
    // What has the focus: an element's name, "edit", or "none".
    QString Focused() const {
        QWidget* w = QApplication::focusWidget();
        if (w == edit_) return "edit";
        // An element name counts only while the skin image itself holds Qt focus. With focus
        // anywhere else the answer is "none".
        if (w == skin_->Image() && skin_->FocusedElement()) return skin_->FocusedElement()->name;
        return "none";
    }
    void Key(int key) {
        // Keys go to whichever widget holds focus now, so they reach either the edit or the skin
        // image, depending on the last move.
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
        QCoreApplication::processEvents();
    }

    SkinDir dir_;
    OwnerWindow owner_;
    EventLog log_;
    std::unique_ptr<TSkin> skin_;
    QLineEdit* edit_ = nullptr;
};

// B1 (left 80) comes before B2 (left 150) even though B2's top is two pixels higher, so the two
// count as one row. The edit at (220,60) follows the radio group on its row, and after the slider
// the walk wraps to B1. The hidden button is never visited.
TEST_F(SkinFocusTest, TabGoesOverTheElementsAndControlsInReadingOrderAndWraps) {
    QStringList forward, back;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(MoveSkinFocus(owner_.Widget(), true));
        forward << Focused();
    }
    // The radio group gives one stop, at its checked Radio2, and Radio1 is passed over.
    EXPECT_EQ(forward, QStringList({"B1", "B2", "Radio2", "edit", "Slider", "B1"}));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(MoveSkinFocus(owner_.Widget(), false));
        back << Focused();
    }
    EXPECT_EQ(back, QStringList({"Slider", "edit"}));
    // Moving focus on its own fires no element callbacks.
    EXPECT_TRUE(log_.names.empty());
}

TEST_F(SkinFocusTest, TheFocusedElementAnswersItsKeysAsTheMouseWould) {
    MoveSkinFocus(owner_.Widget(), true);  // B1
    // Space and Return each count as one click of B1.
    Key(Qt::Key_Space);
    Key(Qt::Key_Return);
    EXPECT_EQ(log_.names, (std::vector<QString>{"B1", "B1"}));

    MoveSkinFocus(owner_.Widget(), true);
    MoveSkinFocus(owner_.Widget(), true);  // the radio group, at its checked Radio2
    log_.names.clear();
    // Left moves both the focus and the check to Radio1, and it fires Radio1's callback.
    Key(Qt::Key_Left);
    EXPECT_EQ(Focused(), "Radio1");
    EXPECT_TRUE(skin_->IsChecked("Radio1"));
    EXPECT_FALSE(skin_->IsChecked("Radio2"));
    Key(Qt::Key_Left);  // wraps round the group
    EXPECT_TRUE(skin_->IsChecked("Radio2"));
    EXPECT_EQ(log_.names, (std::vector<QString>{"Radio1", "Radio2"}));

    MoveSkinFocus(owner_.Widget(), true);
    MoveSkinFocus(owner_.Widget(), true);  // the slider
    const TSkinButton* slider = skin_->FindButton("Slider");
    // Traced from 50: Right adds 1 (51), End jumps to the maximum (100), PageDown takes off 10
    // (90), Home goes to 0, Left at 0 stays at 0, and PageUp adds 10 (10).
    const struct {
        int key;
        int position;
    } steps[] = {{Qt::Key_Right, 51}, {Qt::Key_End, 100}, {Qt::Key_PageDown, 90},
                 {Qt::Key_Home, 0},   {Qt::Key_Left, 0},  {Qt::Key_PageUp, 10}};
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(slider->sliderPosition, s.position) << s.key;
    }
    // A key that moved nothing sent nothing.
    EXPECT_EQ(std::count(log_.names.begin(), log_.names.end(), "Slider"), 5);
}

}  // namespace
}  // namespace z310
