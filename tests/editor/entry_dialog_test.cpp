// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "editor/entry_dialog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "app/key_function_menu.h"
#include "device/class_device5294.h"
#include "editor_fixture.h"
#include "model/profile_store.h"

namespace z310 {
namespace {

using I = KeyFunctionItem;

class EntryDialogTest : public test::EditorTest<TFormEntry> {
protected:
    int Open(const QString& file, const QString& second, const std::function<void(TSkin&)>& in) {
        return Run([&] { return form_->Open(file, nullptr, &second, "Title", "Hint", "Hint two"); },
                   in);
    }
};

// Each row pairs a skin file with the element clicked. The table expects "Ok" to answer 1, and
// "Cancel" and "Exit" to answer 2. In every row the typed text still reaches SecondText(), even
// when the dialog is cancelled.
TEST_F(EntryDialogTest, AnswerAndTextFollowTheClickedElement) {
    const struct {
        const char* file;
        const char* element;
        int answer;
    } cases[] = {
        {"skin_lanuch_program.ini", "Ok", 1},   {"skin_lanuch_program.ini", "Cancel", 2},
        {"skin_lanuch_program.ini", "Exit", 2}, {"skin_send_string.ini", "Ok", 1},
        {"skin_send_string.ini", "Cancel", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.element);
        QString seenText;
        bool editShown = false;
        // The edit is read before anything is typed, so seenText captures the value handed in
        // through Open ("before"), not the typed one.
        const int answer = Open(c.file, "before", [&](TSkin& s) {
            editShown = form_->ExeEdit()->isVisible();
            seenText = form_->ExeEdit()->text();
            EXPECT_EQ(CaptionOf(s, "Caption Title"), "Title");
            EXPECT_EQ(CaptionOf(s, "Hint Caption"), "Hint");
            EXPECT_EQ(CaptionOf(s, "Hint1 Caption"), "Hint two");
            EXPECT_EQ(CaptionOf(s, "Ok"), LanguageText(80));
            // Selecting all first makes the typed "after" replace "before" instead of being
            // appended to it.
            form_->ExeEdit()->selectAll();
            QTest::keyClicks(form_->ExeEdit(), "after");
            ClickElement(s, c.element);
        });
        // After the dialog closes, the callback must have run exactly once inside one modal loop.
        // No modal window may stay open, and the form must have released its skin.
        EXPECT_TRUE(ranInside_);
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(editShown);
        EXPECT_EQ(seenText, "before");
        EXPECT_EQ(form_->SecondText(), "after");
        EXPECT_EQ(modalInside_, 1);
        EXPECT_EQ(ModalWindowsOpen(), 0);
        EXPECT_EQ(form_->Skin(), nullptr);
    }
}

// Enter in the edit answers as "Ok" does, Escape as "Cancel".
TEST_F(EntryDialogTest, EnterAndEscapeAnswerFromTheEdit) {
    const struct {
        const char* file;
        Qt::Key key;
        int answer;
    } cases[] = {
        {"skin_lanuch_program.ini", Qt::Key_Return, 1},
        {"skin_lanuch_program.ini", Qt::Key_Escape, 2},
        {"skin_send_string.ini", Qt::Key_Enter, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.key));
        // The key goes straight to the edit, not to a skin element, so these answers come from the
        // edit's own key handling.
        const int answer = Open(c.file, "before", [&](TSkin&) {
            form_->ExeEdit()->setFocus();
            form_->ExeEdit()->selectAll();
            QTest::keyClicks(form_->ExeEdit(), "after");
            QTest::keyClick(form_->ExeEdit(), c.key);
        });
        EXPECT_EQ(answer, c.answer);
        // Only the accepting keys have their stored text checked. For Escape the test asserts only
        // the answer.
        if (answer == 1) {
            EXPECT_EQ(form_->SecondText(), "after");
        }
    }
}

// With a skin file that does not exist, Open answers 2 without ever running the callback or
// leaving a window open.
TEST_F(EntryDialogTest, AMissingSkinAnswersCancelAtOnce) {
    EXPECT_EQ(Open("skin_nothing_here.ini", "x", [](TSkin&) {}), 2);
    EXPECT_FALSE(ranInside_);
    EXPECT_EQ(ModalWindowsOpen(), 0);
}

// The chooser is replaced by a lambda that records where it was started and returns a fixed path.
// The edit shows whether the dialog accepted that path.
TEST_F(EntryDialogTest, BrowserTakesExecutablesAndExeFilesOnly) {
    QTemporaryDir dir;
    const QString program = dir.filePath("game"), exe = dir.filePath("Game.EXE"),
                  text = dir.filePath("notes.txt");
    for (const QString& f : {program, exe, text}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Only "game" gets owner execute permission. Game.EXE must therefore be accepted through its
    // upper-case suffix, while notes.txt, a path that does not exist and an empty answer all leave
    // "before" in place.
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        QString chosen;
        QString expected;
    } cases[] = {
        {program, program},    {exe, exe}, {text, "before"}, {dir.filePath("missing"), "before"},
        {QString(), "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        QString startedAt;
        form_->programChooser = [&](const QString& start) {
            startedAt = start;
            return c.chosen;
        };
        QString inEdit;
        Open("skin_lanuch_program.ini", "before", [&](TSkin& s) {
            ClickElement(s, "browser");
            inEdit = form_->ExeEdit()->text();
            ClickElement(s, "Cancel");
        });
        // The chooser always starts at the edit's current text, which is "before" in every row.
        EXPECT_EQ(startedAt, "before");
        EXPECT_EQ(inEdit, c.expected);
    }
}

// The key-function menu with the real dialog: what reaches the key's record.
class EntryFromKeyMenuTest : public EntryDialogTest {
protected:
    // Every profile gets a default record before the menu is built. The menu's entry-dialog hook
    // is routed to RunEntryDialog on this fixture's form, so assigning a key function shows the
    // real dialog.
    void SetUp() override {
        for (int p = 0; p < kProfileCount; ++p) BuildDefaultRecord(TheProfileStore()[size_t(p)], p);
        ASSERT_TRUE(menu_.Build(widgets_.Controls(), main_.Widget()));
        menu_.SetEntryDialog([this](const QString& skin, const QString& title, int hint,
                                    int secondHint, QString& text) {
            return RunEntryDialog(*form_, skin, title, hint, secondHint, text);
        });
    }
    // Assigns the item to key 0, typing text and answering with element.
    bool Assign(I item, const QString& text, const char* element) {
        bool assigned = false;
        Run(
            [&] {
                assigned = menu_.AssignKeyFunction(keyboard_, item, 0, DefaultBlock(item));
                return 0;
            },
            [&](TSkin& s) {
                hintShown_ = CaptionOf(s, "Hint Caption");
                form_->ExeEdit()->setText(text);
                ClickElement(s, element);
            });
        return assigned;
    }
    // Launch items are read back through LaunchPathOf and every other item through SendTextOf,
    // both for key 0.
    QString Stored(I item) {
        const Utf16Field f = item == I::AssignLaunch ? keyboard_.LaunchPathOf(0, nullptr, -1)
                                                     : keyboard_.SendTextOf(0, nullptr, -1);
        return QString::fromStdU16String(f.Text());
    }

    TClassDevice5294 keyboard_;
    KeyFunctionMenu menu_;
    QString hintShown_;
};

// Each item is assigned three times. Ok stores "first value" and shows hint text 169 for launch or
// 170 for strings. Cancel makes Assign return false and keeps the earlier value. Ok with 600
// characters stores only the first 520.
TEST_F(EntryFromKeyMenuTest, OkStoresAtMost520CharactersAndCancelKeepsThePresentValue) {
    const QString longText(600, QChar('s'));
    for (I item : {I::AssignLaunch, I::AssignString}) {
        SCOPED_TRACE(int(item));
        ASSERT_TRUE(Assign(item, "first value", "Ok"));
        EXPECT_EQ(Stored(item), "first value");
        EXPECT_EQ(hintShown_, LanguageText(item == I::AssignLaunch ? 169 : 170));
        EXPECT_FALSE(Assign(item, "discarded", "Cancel"));
        EXPECT_EQ(Stored(item), "first value");
        ASSERT_TRUE(Assign(item, longText, "Ok"));
        EXPECT_EQ(Stored(item), longText.left(520));
    }
}

}  // namespace
}  // namespace z310
