// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The setup window in the test process: its skin elements clicked, its edits typed into and
// its key-capture edit fed with key events as the X server delivers them.
#include "macro_ui/setup_window.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "../skin/skin_fixture.h"
#include "../support/test_env.h"
#include "../widgets/plain_widgets.h"
#include "lang/language.h"
#include "macro/key_function_text.h"
#include "platform/key_codes.h"
#include "skin/skin.h"

namespace z310 {
namespace {

// X keycodes of a standard keyboard: "q" and "a".
constexpr int kX11KeyQ = 24;
constexpr int kX11KeyA = 38;

// Each dialog runs with English texts, and any menu it opens is answered with entry 1.
class SetupWindowTest : public ::testing::Test {
protected:
    SetupWindowTest() : window_(nullptr, widgets_) {
        widgets_.menuChoice = 1;
        SetActiveTable(kLanguageEnglish);
    }
    ~SetupWindowTest() override { SetActiveTable(-1); }

    // Opens the dialog; inside() runs once it is up and should close it.
    int Run(const char* file, int mode, MacroRecord& record, std::function<void(TSkin&)> inside) {
        // Runs inside() once the dialog's modal loop is up, after making the dialog active so that
        // focusWidget() points into it.
        QTimer::singleShot(0, &window_, [&] {
            QApplication::setActiveWindow(&window_);
            QCoreApplication::processEvents();
            inside(*window_.Skin());
        });
        // Closes the dialog with -1 after five seconds if inside() did not, so a failed step
        // cannot hang the test.
        QTimer::singleShot(5000, &window_, [&] {
            if (window_.isVisible()) window_.done(-1);
        });
        return window_.RunSetupDialog(file, mode, record);
    }
    static void ClickElement(TSkin& skin, const QString& name) {
        const TSkinButton* b = skin.FindButton(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        test::Click(skin, b->body.rect.ToQRect().center());
        QCoreApplication::processEvents();
    }
    // A key event as xcb delivers it, sent to the focused widget.
    static bool SendKey(QEvent::Type type, int keycode, ulong time) {
        QWidget* target = QApplication::focusWidget();
        // Returns false when nothing has focus, so the callers' ASSERT_TRUE proves the key reached
        // a widget.
        if (!target) return false;
        // Only the native scan code carries the key, as with real X input, and the time stamp is
        // the one the capture sees.
        QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, quint32(keycode), 0, 0);
        event.setTimestamp(time);
        QApplication::sendEvent(target, &event);
        return true;
    }
    // A record whose block holds the given type and id with one event word 0xC00A. It is the
    // starting point each dialog edits, and the keyboard test compares against a copy of it.
    static MacroRecord Default(uint8_t type, uint8_t id) {
        MacroRecord r{};
        r.block = MakeKeyFunctionBlock(type, id, 0, 0, {0xC00A});
        return r;
    }

    // The window is declared last so that widgets_ exists before the window is built from it.
    test::FakeClockScope clock_;
    test::PlainWidgets widgets_;
    TFormSetup window_;
};

// Typing, Shift+Tab, typing fills two fields, and Enter answers as "Ok" does.
TEST_F(SetupWindowTest, TabMovesBetweenTheFireFieldsAndEnterAnswers) {
    MacroRecord record = Default(2, 0x12);
    const auto type = [](const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QCoreApplication::processEvents();
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QCoreApplication::processEvents();
    };
    QString speed, times;
    const int result = Run("skin_fire_button.ini", kSetupMouseFire, record, [&](TSkin&) {
        // Focus starts on the times field; Shift+Tab must move it back to the speed field.
        window_.TimesEdit()->setFocus();
        window_.TimesEdit()->selectAll();
        type("5");
        key(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), window_.SpeedEdit());
        window_.SpeedEdit()->selectAll();
        type("7");
        speed = window_.SpeedEdit()->text();
        times = window_.TimesEdit()->text();
        // Return, pressed on the speed field, answers as Ok does. The times value "5" becomes
        // repeat count 5.
        key(Qt::Key_Return);
    });
    EXPECT_EQ(times, "5");
    EXPECT_EQ(speed, "7");
    EXPECT_EQ(result, TFormSetup::kResultOk);
    EXPECT_EQ(record.block.RepeatCount(), 5);
}

TEST_F(SetupWindowTest, MouseFireTakesTheMenuButtonAndClampedNumbers) {
    MacroRecord record = Default(2, 0x12);
    QString shown;
    const int result = Run("skin_fire_button.ini", kSetupMouseFire, record, [&](TSkin& s) {
        ClickElement(s, "btn");
        shown = s.FindButton("btn")->caption;
        // A speed over 255 is clamped as it is set, and an emptied times field shows 0.
        window_.SpeedEdit()->setText("300");
        EXPECT_EQ(window_.SpeedEdit()->text(), "255");
        window_.SpeedEdit()->setText("30");
        window_.TimesEdit()->clear();
        EXPECT_EQ(window_.TimesEdit()->text(), "0");
        EXPECT_FALSE(window_.KeyEdit()->isVisible());
        ClickElement(s, "Ok");
    });
    EXPECT_EQ(result, TFormSetup::kResultOk);
    EXPECT_EQ(shown, LanguageText(103));
    // Speed 30 gives the delay word 0xC01E (30 is 0x1E) after each of the two button words. Times
    // 0 leaves repeat count 0.
    EXPECT_EQ(record.block.EventCount(), 4);
    EXPECT_EQ(record.block.Event(0), 0x2002);
    EXPECT_EQ(record.block.Event(1), 0xC01E);
    EXPECT_EQ(record.block.Event(2), 0x6002);
    EXPECT_EQ(record.block.Event(3), 0xC01E);
    EXPECT_EQ(record.block.RepeatCount(), 0);
}

TEST_F(SetupWindowTest, KeyboardFireCapturesKeysAndRefusesNone) {
    MacroRecord record = Default(4, 0x11);
    const MacroRecord before = record;
    // Ok with no key captured is refused: the dialog answers cancel and the record stays equal to
    // its copy.
    EXPECT_EQ(Run("skin_fire_keyboard.ini", kSetupKeyboardFire, record,
                  [&](TSkin& s) { ClickElement(s, "Ok"); }),
              TFormSetup::kResultCancel);
    EXPECT_EQ(record, before);

    const NamedKeyCode a = KeyFromX11Keycode(kX11KeyA);
    ASSERT_NE(a.code, 0);
    QString captured;
    const int result = Run("skin_fire_keyboard.ini", kSetupKeyboardFire, record, [&](TSkin& s) {
        window_.KeyEdit()->setFocus();
        QCoreApplication::processEvents();
        // A press at 10 and a release at 20 fill the key edit with the key's name.
        ASSERT_TRUE(SendKey(QEvent::KeyPress, kX11KeyA, 10));
        ASSERT_TRUE(SendKey(QEvent::KeyRelease, kX11KeyA, 20));
        captured = window_.KeyEdit()->text();
        window_.SpeedEdit()->setText("5");
        ClickElement(s, "Ok");
    });
    EXPECT_EQ(result, TFormSetup::kResultOk);
    EXPECT_EQ(captured, a.name);
    EXPECT_EQ(record.block.Event(0), KeyEventWord(a.code, false));
    EXPECT_EQ(record.block.Event(2), KeyEventWord(a.code, true));
    // The typed speed 5 is stored as 0xC005 at event 1, between the key's press at event 0 and its
    // release at event 2.
    EXPECT_EQ(record.block.Event(1), 0xC005);
    EXPECT_EQ(KeyFunctionText(kSetupKeyboardFire, record), a.name);
    // Keyboard capture must be over once the dialog has closed.
    EXPECT_FALSE(window_.Recorder().KeyboardCapture());
}

// The key field keeps Tab as the shortcut's key; Ctrl+Tab leaves it.
TEST_F(SetupWindowTest, TheShortcutKeyFieldKeepsTabAndCtrlTabLeavesIt) {
    constexpr int kX11Tab = 23;
    const NamedKeyCode tab = KeyFromX11Keycode(kX11Tab);
    ASSERT_NE(tab.code, 0);
    MacroRecord record = Default(3, 0x13);
    bool stayed = false, left = false;
    const int result = Run("skin_shortcut.ini", kSetupShortcut, record, [&](TSkin& s) {
        window_.KeyEdit()->setFocus();
        QCoreApplication::processEvents();
        // The native keycode goes with Key_Tab so that both the capture and the focus handling see
        // a Tab key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, kX11Tab, 0, 0);
        QApplication::sendEvent(window_.KeyEdit(), &press);
        stayed = window_.KeyEdit()->hasFocus();
        // With Ctrl held, Tab moves the focus on and is not taken as the key; the shortcut text
        // stays the plain Tab name.
        QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier, kX11Tab, 0, 0);
        QApplication::sendEvent(window_.KeyEdit(), &ctrlTab);
        left = !window_.KeyEdit()->hasFocus();
        ClickElement(s, "Ok");
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(left);
    EXPECT_EQ(result, TFormSetup::kResultOk);
    EXPECT_EQ(KeyFunctionText(kSetupShortcut, record), tab.name);
}

TEST_F(SetupWindowTest, ShortcutTogglesAndNone) {
    const NamedKeyCode q = KeyFromX11Keycode(kX11KeyQ);
    ASSERT_NE(q.code, 0);
    MacroRecord record = Default(3, 0x13);
    bool disabledUnderNone = false;
    int result = Run("skin_shortcut.ini", kSetupShortcut, record, [&](TSkin& s) {
        // The Ctrl and Shift toggles fill events 0 and 1 with their words, and q's press word
        // lands at event 4.
        ClickElement(s, "Ctrl");
        ClickElement(s, "Shift");
        window_.KeyEdit()->setFocus();
        QCoreApplication::processEvents();
        // Only a press is sent; it is enough for the key field to take q.
        ASSERT_TRUE(SendKey(QEvent::KeyPress, kX11KeyQ, 10));
        ClickElement(s, "Ok");
    });
    EXPECT_EQ(result, TFormSetup::kResultOk);
    EXPECT_EQ(KeyFunctionText(kSetupShortcut, record), "Ctrl+Shift+" + q.name);
    EXPECT_EQ(record.block.Event(0), 0x0100);
    EXPECT_EQ(record.block.Event(1), 0x0200);
    EXPECT_EQ(record.block.Event(4), KeyEventWord(q.code, false));

    // "None" clears and disables the toggles; turning it off brings their states back.
    bool restored = false;
    result = Run("skin_shortcut.ini", kSetupShortcut, record, [&](TSkin& s) {
        ClickElement(s, "None");
        // Captured on this run but checked only after the following run, since the lambdas share
        // these locals.
        disabledUnderNone = !s.IsEnabled("Ctrl") && !s.IsChecked("Ctrl");
        ClickElement(s, "None");
        restored = s.IsChecked("Ctrl") && s.IsChecked("Shift") && !s.IsChecked("Alt");
        ClickElement(s, "Cancel");
    });
    EXPECT_EQ(result, TFormSetup::kResultCancel);
    result = Run("skin_shortcut.ini", kSetupShortcut, record, [&](TSkin& s) {
        // Ok under None keeps q but drops the modifiers: event 0 becomes 0 and the record's
        // kNoModifier head byte becomes 1.
        ClickElement(s, "None");
        ClickElement(s, "Ok");
    });
    EXPECT_TRUE(disabledUnderNone);
    EXPECT_TRUE(restored);
    EXPECT_EQ(result, TFormSetup::kResultOk);
    EXPECT_EQ(KeyFunctionText(kSetupShortcut, record), q.name);
    EXPECT_EQ(record.block.Event(0), 0);
    EXPECT_EQ(record.head[MacroRecord::kNoModifier], 1);

    // Cancel leaves the record as it was.
    const MacroRecord before = record;
    // None is clicked before Cancel, so this checks that Cancel undoes a change, not only that it
    // leaves an untouched record alone.
    EXPECT_EQ(Run("skin_shortcut.ini", kSetupShortcut, record,
                  [&](TSkin& s) {
                      ClickElement(s, "None");
                      ClickElement(s, "Cancel");
                  }),
              TFormSetup::kResultCancel);
    EXPECT_EQ(record, before);
}

}  // namespace
}  // namespace z310
