// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/key_function_menu.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include "../support/test_env.h"
#include "base/clock.h"
#include "device/class_device5294.h"
#include "lang/language.h"
#include "model/profile_store.h"
#include "platform/x11/text_typer.h"
#include "widgets/control_factory.h"

namespace z310 {
namespace {

using I = KeyFunctionItem;

// Records each text in typed instead of typing it, and reports itself available and successful on
// every call.
class FakeTyper final : public TextTyper {
public:
    bool Available() const override { return true; }
    bool Type(const QString& text) override {
        typed << text;
        return true;
    }
    QStringList typed;
};

class KeyFunctionMenuTest : public ::testing::Test {
protected:
    // English captions are needed by the caption checks; every profile gets its default record
    // before the menu is built and shown for the keyboard.
    void SetUp() override {
        SetActiveTable(kLanguageEnglish);
        for (int p = 0; p < kProfileCount; ++p) BuildDefaultRecord(TheProfileStore()[size_t(p)], p);
        ASSERT_TRUE(menu_.Build(factory_, &owner_));
        menu_.SetVisibility(keyboard_);
        // The entry dialog logs "skin|title|hint|secondHint|text", hands back entered as the text
        // and returns entryResult, so a test sets these two before Assign to steer the outcome.
        menu_.SetEntryDialog([this](const QString& skin, const QString& title, int hint,
                                    int secondHint, QString& text) {
            dialogs << QStringLiteral("%1|%2|%3|%4|%5")
                           .arg(skin, title)
                           .arg(hint)
                           .arg(secondHint)
                           .arg(text);
            text = entered;
            return entryResult;
        });
        // The setup dialog logs "skin|mode", keeps a copy of the record it was given in seen,
        // renames the working record "edited" and returns setupResult.
        menu_.SetSetupDialog([this](const QString& skin, int mode, MacroRecord& working) {
            dialogs << QStringLiteral("%1|%2").arg(skin).arg(mode);
            seen = working;
            working.SetName(u"edited");
            return setupResult;
        });
    }
    // A test's typer lives on its stack, so the global pointer is cleared before the typer goes
    // away.
    void TearDown() override { SetTextTyper(nullptr); }
    MacroRecord& Key(int k) { return *keyboard_.MacroKeyRecord(k, -1); }
    KeyActionLimits limits_;
    // Assigns item to key with the item's own default block.
    bool Assign(I item, int key) {
        return menu_.AssignKeyFunction(keyboard_, item, key, DefaultBlock(item));
    }

    QWidget owner_;
    ControlFactory factory_{&owner_};
    TClassDevice5294 keyboard_;
    KeyFunctionMenu menu_;
    QStringList dialogs;
    QString entered;
    int entryResult = 1;
    int setupResult = 1;
    MacroRecord seen{};
};

TEST_F(KeyFunctionMenuTest, AKeyboardSeesNoMouseEntries) {
    for (I item :
         {I::MouseBtnLeft, I::MouseBtnRight, I::MouseBtnMid, I::MouseBtn4B, I::MouseBtn5F,
          I::MouseBtnLDBClick, I::FireButton, I::MouseBtnRepeat, I::DpiCycle, I::ReportRateInc,
          I::Shift, I::MacroSelect, I::ProfileUp, I::Execute, I::Print, I::ScrollUp, I::OpenDriver})
        EXPECT_FALSE(menu_.Visible(item)) << int(item);
    for (I item : {I::MacroManagement, I::AssignLaunch, I::AssignString, I::Mute, I::Calculator,
                   I::Desktop, I::Copy, I::Open, I::KeyboardRepeat, I::HotKey, I::KeyDisabled})
        EXPECT_TRUE(menu_.Visible(item)) << int(item);
    EXPECT_EQ(menu_.Caption(I::Copy), "Copy");
    // 28 counts every top-level row, the hidden mouse rows as well, so hiding a row does not
    // remove its action.
    EXPECT_EQ(menu_.Menu()->actions().size(), 28);  // top-level rows, hidden ones included
}

// Direct entries open no dialog, so dialogs stays empty after both calls.
TEST_F(KeyFunctionMenuTest, DirectEntriesStoreTheirBlock) {
    EXPECT_TRUE(Assign(I::Copy, 2));
    EXPECT_EQ(Key(2).block, DefaultBlock(I::Copy));
    EXPECT_FALSE(Assign(I::Copy, 6));  // the picture's extra buttons have no record
    EXPECT_TRUE(dialogs.isEmpty());
}

// An empty entered text makes the assignment fail and leaves the key's block as it was, even
// though the dialog did open once.
TEST_F(KeyFunctionMenuTest, LaunchAndTextGoThroughTheirDialog) {
    const MacroRecord before = Key(2);
    entered.clear();  // an empty path stores nothing
    EXPECT_FALSE(Assign(I::AssignLaunch, 2));
    EXPECT_EQ(Key(2).block, before.block);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0], "skin_lanuch_program.ini|Launch Program|169|178|");

    // 600 characters go in and only the first 520 are stored as key 3's text.
    entered = QString(600, QLatin1Char('x'));
    EXPECT_TRUE(Assign(I::AssignString, 3));
    EXPECT_EQ(QString::fromStdU16String(keyboard_.SendTextOf(3, nullptr, -1).Text()),
              QString(520, QLatin1Char('x')));
    EXPECT_EQ(Key(3).block.Event(0), 0x30C3);
    EXPECT_EQ(Key(3).block.FunctionId(), 0x65);

    // A result of 2 fails the assignment even though a path was entered, so key 1 keeps an empty
    // launch path.
    entered = "/usr/bin/true";
    entryResult = 2;  // cancelled
    EXPECT_FALSE(Assign(I::AssignLaunch, 1));
    EXPECT_TRUE(keyboard_.LaunchPathOf(1, nullptr, -1).Text().empty());
}

// The fire dialog is given key 0's own fire block but an empty name, and the record that is saved
// takes the name the dialog gave it.
TEST_F(KeyFunctionMenuTest, FireDialogKeepsAFireKeysEventsButNotAMacros) {
    const KeyFunctionBlock fire =
        MakeKeyFunctionBlock(4, 0x11, 3, 4, {0x04, 0xC005, 0x4004, 0xC005});
    Key(0).block = fire;
    Key(0).SetName(u"name");
    ASSERT_TRUE(Assign(I::KeyboardRepeat, 0));
    EXPECT_EQ(seen.block, fire);
    EXPECT_TRUE(seen.Name().empty());  // fire dialogs get only the block
    EXPECT_EQ(Key(0).Name(), u"edited");

    // With a macro's default block, event count forced to 1, the dialog starts from the
    // KeyboardRepeat default block instead.
    Key(1).block = kMacroDefaultBlock;
    Key(1).block.bytes[KeyFunctionBlock::kEventCount] = 1;
    ASSERT_TRUE(Assign(I::KeyboardRepeat, 1));
    EXPECT_EQ(seen.block, DefaultBlock(I::KeyboardRepeat));

    // The macro manager opens in mode 3 with the whole record, and a result of 2 leaves the key's
    // name untouched.
    Key(2).SetName(u"macro");
    setupResult = 2;
    EXPECT_FALSE(Assign(I::MacroManagement, 2));
    EXPECT_EQ(seen.Name(), u"macro");  // the macro manager gets the whole record
    EXPECT_EQ(Key(2).Name(), u"macro");
    EXPECT_EQ(dialogs.last(), "skin_macro_manager.ini|3");
}

// A menu with no dialogs installed reports each entry's caption through SetUnavailable and fails,
// and key 0's block stays the same.
TEST_F(KeyFunctionMenuTest, WithoutItsDialogAnEntrySaysSoAndChangesNothing) {
    KeyFunctionMenu bare;
    ASSERT_TRUE(bare.Build(factory_, &owner_));
    QStringList told;
    bare.SetUnavailable([&told](const QString& caption) { told << caption; });
    const MacroRecord before = Key(0);
    EXPECT_FALSE(bare.AssignKeyFunction(keyboard_, I::HotKey, 0, DefaultBlock(I::HotKey)));
    EXPECT_FALSE(
        bare.AssignKeyFunction(keyboard_, I::AssignLaunch, 0, DefaultBlock(I::AssignLaunch)));
    EXPECT_EQ(told, (QStringList{"Combo Key", "Launch Program"}));
    EXPECT_EQ(Key(0).block, before.block);
}

// With active profile 2, 0xC1 types only key 1's profile-2 text, "ab"; profile 0's text and the
// other two actions type nothing.
TEST_F(KeyFunctionMenuTest, KeyActionsTypeTheTextOrLaunchTheProgram) {
    FakeTyper typer;
    SetTextTyper(&typer);
    keyboard_.activeProfile = 2;
    keyboard_.SendTextOf(1, nullptr, 2).SetText(u"ab");
    keyboard_.SendTextOf(1, nullptr, 0).SetText(u"edited, not running");
    RunKeyAction(keyboard_, 0xC1, limits_);
    RunKeyAction(keyboard_, 0x41, limits_);  // not a valid action
    RunKeyAction(keyboard_, 0xF1, limits_);
    EXPECT_EQ(typer.typed, QStringList{"ab"});

    // The script touches a marker file, so its existence shows that 0x80 started key 0's program
    // from profile 2.
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    const QString script = dir.filePath("game");
    test::WriteAll(script, QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    keyboard_.LaunchPathOf(0, nullptr, 2).SetText(script.toStdU16String());
    RunKeyAction(keyboard_, 0x80, limits_);
    EXPECT_TRUE(test::WaitFor([&] { return QFile::exists(marker); }, 5000));
}

// A flood of key actions starts a key's program once a second and does not type its text
// again while the reports that came during the typing are still being handled.
TEST_F(KeyFunctionMenuTest, KeyActionFloodsAreLimited) {
    // The fake clock moves only through Advance, so the one-second limit is tested without
    // waiting.
    FakeClock clock;
    SetClock(&clock);
    QTemporaryDir dir;
    const QString log = dir.filePath("started");
    const QString script = dir.filePath("game");
    test::WriteAll(script, QStringLiteral("#!/bin/sh\necho x >> '%1'\n").arg(log).toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    keyboard_.activeProfile = 0;
    keyboard_.LaunchPathOf(0, nullptr, 0).SetText(script.toStdU16String());
    keyboard_.LaunchPathOf(2, nullptr, 0).SetText(script.toStdU16String());
    // startedAfter is the running total of starts: 50 floods of 0x80 give 1, key 3's 0x82 adds its
    // own for 2, 999 ms later 0x80 is still limited at 2, and 1 ms more reaches the full second
    // for 3.
    const struct {
        double advanceMs;
        int reports;
        uint8_t action;
        int startedAfter;
    } steps[] = {
        {0, 50, 0x80, 1},    // key 1: one start for the flood
        {0, 50, 0x82, 2},    // key 3 has a limit of its own
        {999, 50, 0x80, 2},  // within the second
        {1, 50, 0x80, 3},    // a second after the first start
    };
    for (const auto& step : steps) {
        clock.Advance(step.advanceMs);
        for (int i = 0; i < step.reports; ++i) RunKeyAction(keyboard_, step.action, limits_);
        EXPECT_TRUE(test::WaitFor(
            [&] { return test::ReadAll(log).count('x') >= step.startedAfter; }, 5000));
    }
    // After all the waits an exact count of 3 shows that no flood started the script more than
    // once.
    EXPECT_EQ(test::ReadAll(log).count('x'), 3);

    // Calls RunKeyAction from inside Type, as reports arriving in the middle of typing would.
    class SlowTyper final : public TextTyper {
    public:
        SlowTyper(TClassDevice& device, KeyActionLimits& limits)
            : device_(device), limits_(limits) {}
        bool Available() const override { return true; }
        bool Type(const QString& text) override {
            typed << text;
            // Reports handled while typing, as a typer that waited on the event loop would.
            RunKeyAction(device_, 0xC1, limits_);
            return true;
        }
        QStringList typed;

    private:
        TClassDevice& device_;
        KeyActionLimits& limits_;
    } typer(keyboard_, limits_);
    SetTextTyper(&typer);
    keyboard_.SendTextOf(1, nullptr, 0).SetText(u"ab");
    keyboard_.SendTextOf(3, nullptr, 0).SetText(u"cd");
    // Key 1's "ab" is typed once; the nested call and the 50 queued 0xC1 type nothing more, while
    // key 4's 0xC3 still types "cd".
    RunKeyAction(keyboard_, 0xC1, limits_);
    for (int i = 0; i < 50; ++i) RunKeyAction(keyboard_, 0xC1, limits_);  // queued meanwhile
    RunKeyAction(keyboard_, 0xC3, limits_);
    EXPECT_EQ(typer.typed, (QStringList{"ab", "cd"}));
    QCoreApplication::processEvents();
    RunKeyAction(keyboard_, 0xC1, limits_);  // a new press once the flood was handled
    EXPECT_EQ(typer.typed, (QStringList{"ab", "cd", "ab"}));
    // Later tests must go back to the real clock.
    SetClock(nullptr);
}

}  // namespace
}  // namespace z310
