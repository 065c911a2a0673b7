// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/hint_dialog.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "../skin/skin_fixture.h"
#include "../support/test_env.h"
#include "lang/language.h"
#include "skin/skin.h"
#include "skin/skin_button.h"

namespace z310 {
namespace {

using test::Click;

class HintDialogTest : public ::testing::Test {
protected:
    // Sets the English table before the dialog is built, so the captions the tests compare ("OK",
    // "CANCEL", "Warning!") come from the English texts.
    HintDialogTest() : main_(QPoint(100, 100)) {
        SetActiveTable(kLanguageEnglish);
        dialog_ = std::make_unique<TFormHint>(main_.Widget());
        dialog_->SetSkinFolder(test::BuiltProgramFolder() + "skins/");
    }
    // Resets the active table, so a language chosen by a test (the wrap test switches to Brazilian
    // Portuguese) does not carry into the next test.
    ~HintDialogTest() override { SetActiveTable(-1); }

    // Runs the dialog; inside() is called once it is up, and must answer it.
    int Run(const QString& file, const QString& title, std::function<void(TSkin&)> inside) {
        // Stays false unless the zero-delay timer fired while ShowHintDialog was still running;
        // checked after the dialog returns.
        bool ran = false;
        // A zero-delay timer only fires once an event loop runs, here the modal loop inside
        // ShowHintDialog, so inside() sees the dialog up. The captures are by reference, which
        // holds because Run waits for the dialog before returning.
        QTimer::singleShot(0, dialog_.get(), [&] {
            // Makes the dialog the active window and lets the activation settle, so the keys
            // PressKey sends land on the dialog's focus widget.
            QApplication::setActiveWindow(dialog_.get());
            QCoreApplication::processEvents();
            ran = true;
            // Records how many modal windows are open while the dialog is up;
            // AnswerFollowsTheClickedElement expects exactly 1 here.
            modalInside_ = ModalWindowsOpen();
            inside(*dialog_->Skin());
        });
        // A dialog the test failed to answer must not hang the run.
        QTimer::singleShot(5000, dialog_.get(), [&] {
            // Ends a dialog left open with -1, an answer that no case expects, so the test fails
            // instead of blocking.
            if (dialog_->isVisible()) dialog_->done(-1);
        });
        // Blocks until the dialog is answered. The message and the Enter behaviour come from
        // message_ and enter_, so a test sets those fields before calling Run.
        const int answer = dialog_->ShowHintDialog(file, message_, title, "Second line", enter_);
        EXPECT_TRUE(ran);
        return answer;
    }

    // Clicks the centre of the named element's body rectangle, then drains the events the click
    // queued. A failed ASSERT here returns only from this helper, not from the test.
    static void ClickElement(TSkin& skin, const QString& name) {
        const TSkinButton* b = skin.FindButton(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        Click(skin, b->body.rect.ToQRect().center());
        QCoreApplication::processEvents();
    }

    test::FakeClockScope clock_;
    // Declared before dialog_, so members are destroyed in reverse order and the dialog goes
    // before the window it was given as parent.
    test::OwnerWindow main_;
    std::unique_ptr<TFormHint> dialog_;
    // Stays -1 until a Run's timer fires.
    int modalInside_ = -1;
    QString message_ = "Message text";
    // The answer Enter gives when no button has the focus.
    EnterAnswer enter_ = EnterAnswer::Ok;
};

// A key pressed as the keyboard sends it: to the widget that has the focus.
void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // With no focus widget the key goes to the window itself.
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(to, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
}

// Enter answers OK (Cancel where OK destroys) unless a button has the focus, Escape answers
// Cancel, Tab goes over the buttons in reading order (the close cross first) and wraps.
TEST_F(HintDialogTest, TheKeyboardAnswersAsTheButtonsDo) {
    // Each case lists the Enter setting, the keys in order, the focused element's name after each
    // Tab while the dialog is still open, and the expected result. In the fourth case, Tab, Tab
    // reaches Ok, and Return then answers OK even though enter_ is Cancel, because a focused
    // button outranks enter_.
    const struct {
        EnterAnswer enter;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        QStringList focusedOnTheWay;
        int answer;
    } cases[] = {
        {EnterAnswer::Ok, {{Qt::Key_Escape, {}}}, {}, TFormHint::kResultCancel},
        {EnterAnswer::Ok, {{Qt::Key_Return, {}}}, {}, TFormHint::kResultOk},
        {EnterAnswer::Cancel, {{Qt::Key_Return, {}}}, {}, TFormHint::kResultCancel},
        {EnterAnswer::Cancel,
         {{Qt::Key_Tab, {}}, {Qt::Key_Tab, {}}, {Qt::Key_Return, {}}},
         {"Exit", "Ok"},
         TFormHint::kResultOk},
        {EnterAnswer::Ok,
         {{Qt::Key_Tab, Qt::ShiftModifier}, {Qt::Key_Space, {}}},
         {"Cancel"},
         TFormHint::kResultCancel},
        {EnterAnswer::Ok,
         {{Qt::Key_Tab, {}},
          {Qt::Key_Tab, {}},
          {Qt::Key_Tab, {}},
          {Qt::Key_Tab, {}},
          {Qt::Key_Space, {}}},
         {"Exit", "Ok", "Cancel", "Exit"},
         TFormHint::kResultCancel},
    };
    // The same dialog_ serves every case, so the cases also check that it can be shown again after
    // being answered.
    for (const auto& c : cases) {
        enter_ = c.enter;
        QStringList focused;
        const int answer = Run("skin_message.ini", "Title", [&](TSkin& s) {
            for (const auto& [key, modifiers] : c.keys) {
                const bool tab = key == Qt::Key_Tab;
                PressKey(dialog_.get(), key, modifiers);
                // Only Tabs are recorded, and only while the dialog is open. After an answer the
                // dialog hides, and its skin is released, as AnswerFollowsTheClickedElement
                // checks.
                if (tab && dialog_->isVisible())
                    focused << (s.FocusedElement() ? s.FocusedElement()->name : "none");
            }
        });
        EXPECT_EQ(focused, c.focusedOnTheWay);
        EXPECT_EQ(answer, c.answer) << focused.join(' ').toStdString();
    }
}

// The questions with a second line, or too long for one, are drawn whole over several lines.
TEST_F(HintDialogTest, TheMessageWrapsOverItsArea) {
    const QString name = "Caption Message";
    for (const int language : {kLanguageEnglish, kLanguageBrazilianPortuguese}) {
        SetActiveTable(language);
        for (const QString& message :
             {LanguageText(138), LanguageText(221) + QStringLiteral("\n\n(FW: 0.06)")}) {
            SCOPED_TRACE(message.toStdString());
            message_ = message;
            Run("skin_message.ini", "Title", [&](TSkin& s) {
                const TSkinButton* b = s.FindButton(name);
                ASSERT_NE(b, nullptr);
                EXPECT_FALSE(b->textTruncated);
                // The rows that carry the white text span more than one line.
                const QRect area = b->textRect.ToQRect();
                // Scans each row of the text area for its first pixel whose red and blue are both
                // above 200, which is where the white text lies. The break moves on to the next
                // row, so first and last end up as the top and bottom rows that carry text.
                int first = -1, last = -1;
                for (int y = area.top(); y < area.bottom(); ++y)
                    for (int x = area.left(); x < area.right(); ++x)
                        if (qRed(s.CanvasPicture().pixel(x, y)) > 200 &&
                            qBlue(s.CanvasPicture().pixel(x, y)) > 200) {
                            if (first < 0) first = y;
                            last = y;
                            break;
                        }
                const int lineHeight = QFontMetrics(s.MakeFont(b->normalFont)).lineSpacing();
                // A spread larger than one line spacing means at least two lines were drawn. For
                // example, with a spacing of 15, rows 40 to 70 give 30, which is greater than 15.
                EXPECT_GT(last - first, lineHeight);
                // Answers the dialog so that Run returns.
                ClickElement(s, "Cancel");
            });
        }
    }
}

// Ok answers 1, while Cancel and the close cross answer 2. After each answer, the test checks that
// no modal window remains, that the skin is released and that the dialog is hidden.
TEST_F(HintDialogTest, AnswerFollowsTheClickedElement) {
    const struct {
        const char* file;
        const char* element;
        int answer;
    } cases[] = {
        {"skin_message.ini", "Ok", 1},
        {"skin_message.ini", "Cancel", 2},
        {"skin_message.ini", "Exit", 2},
        {"skin_message_hint.ini", "Ok", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.element);
        EXPECT_EQ(Run(c.file, "Title", [&](TSkin& s) { ClickElement(s, c.element); }), c.answer);
        EXPECT_EQ(modalInside_, 1);
        EXPECT_EQ(ModalWindowsOpen(), 0);
        EXPECT_EQ(dialog_->Skin(), nullptr);
        EXPECT_FALSE(dialog_->isVisible());
    }
}

TEST_F(HintDialogTest, ElementsShowTheTextsAndEmptyTitleBecomesWarning) {
    QString title, message, second, ok, cancel;
    SkinFontRecord titleFont, messageFont, secondFont, okOver;
    // The starting value is non-negative on purpose, so the EXPECT_LT below only passes if the
    // element's own align was read.
    int messageAlign = 99;
    // An empty title is passed, so the title element must show the "Warning!" substitute.
    Run("skin_message.ini", "", [&](TSkin& s) {
        title = s.FindButton("Caption Title")->caption;
        titleFont = s.FindButton("Caption Title")->normalFont;
        message = s.FindButton("Caption Message")->caption;
        messageFont = s.FindButton("Caption Message")->normalFont;
        messageAlign = s.FindButton("Caption Message")->align;
        second = s.FindButton("Caption Message1")->caption;
        secondFont = s.FindButton("Caption Message1")->normalFont;
        ok = s.FindButton("Ok")->caption;
        okOver = s.FindButton("Ok")->overFont;
        cancel = s.FindButton("Cancel")->caption;
        ClickElement(s, "Ok");
    });
    EXPECT_EQ(title, "Warning!");
    EXPECT_EQ(titleFont, (SkinFontRecord{16, kFontBold, 0xFFFFFF}));
    EXPECT_EQ(message, "Message text");
    EXPECT_EQ(messageFont, (SkinFontRecord{12, kFontBold, 0xFFFFFF}));
    EXPECT_LT(messageAlign, 0);
    EXPECT_EQ(second, "Second line");
    EXPECT_EQ(secondFont, (SkinFontRecord{8, 0, 0xFFFFFF}));
    EXPECT_EQ(ok, "OK");
    EXPECT_EQ(okOver, (SkinFontRecord{10, kFontBold, 0xC0C0C0}));
    EXPECT_EQ(cancel, "CANCEL");
}

// No Run here: if the dialog did show, this timer closes it with -1, which makes the answer check
// fail.
TEST_F(HintDialogTest, MissingSkinAnswersCancelWithoutShowing) {
    bool shown = false;
    QTimer::singleShot(0, dialog_.get(), [&] {
        shown = dialog_->isVisible();
        if (shown) dialog_->done(-1);
    });
    // With no skin file, the answer is 2, the same as Cancel.
    EXPECT_EQ(dialog_->ShowHintDialog("no_such_skin.ini", "m", "t", ""), 2);
    EXPECT_EQ(ModalWindowsOpen(), 0);
    // Lets the zero-delay timer fire after ShowHintDialog returned, so shown reports whether the
    // dialog was visible even then.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
}

TEST_F(HintDialogTest, WithoutExitOnlyOkAndCancelClose) {
    // A temporary skin folder is built, so the dialog can get a layout with no Exit element and an
    // extra one named Other.
    test::SkinDir dir;
    dir.StatePictures(300, 150);
    dir.Ini("no_exit.ini", test::SkinDir::StateScreen(),
            {"Caption Title, 10,5,280,30", "Caption Message, 10,40,280,40",
             "Caption Message1, 10,85,280,15", "Ok, 60,110,80,30", "Cancel, 160,110,80,30",
             "Other, 250,5,40,30"});
    // Points the dialog at the temporary folder instead of the built skins.
    dialog_->SetSkinFolder(dir.Folder());
    bool openAfterOthers = false;
    const int answer = Run("no_exit.ini", "T", [&](TSkin& s) {
        ClickElement(s, "Caption Title");
        ClickElement(s, "Other");
        // Clicking a caption or an unknown element must leave the dialog open.
        openAfterOthers = dialog_->isVisible();
        ClickElement(s, "Cancel");
    });
    EXPECT_TRUE(openAfterOthers);
    EXPECT_EQ(answer, 2);
}

TEST_F(HintDialogTest, CentredOverTheMainWindowAndKeptOnTheScreen) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const int w = 500, h = 250;  // skin_message.ini
    const struct {
        QRect main;
        QPoint expected;
    } cases[] = {
        {QRect(100, 100, 600, 400), QPoint(150, 175)},
        {QRect(screen.width() - 300, screen.height() - 200, 300, 200),
         QPoint(screen.width() - w, screen.height() - h)},
        {QRect(0, 0, 200, 100), QPoint(0, 0)},
    };
    for (const auto& c : cases) {
        main_.Widget()->setGeometry(c.main);
        QRect placed;
        Run("skin_message.ini", "T", [&](TSkin& s) {
            // Read while the dialog is shown, before the click closes it.
            placed = dialog_->geometry();
            ClickElement(s, "Ok");
        });
        EXPECT_EQ(placed, QRect(c.expected, QSize(w, h))) << c.main.x() << "," << c.main.y();
    }
}

}  // namespace
}  // namespace z310
