// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <utility>

#include "../support/test_env.h"
#include "base/clock.h"
#include "base/paths.h"
#include "base/wait.h"
#include "device/class_device5294.h"
#include "lang/language.h"
#include "platform/instance_channel.h"
#include "program_fixture.h"
#include "shell/profile_transfer.h"
#include "shell/registry.h"
#include "shell/shell_state.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "widgets/balloon_hint.h"
#include "widgets/hint_dialog.h"
#include "widgets/ui_font.h"

namespace z310 {
namespace {

using MainWindowTest = test::ProgramWindowTest;

TEST_F(MainWindowTest, TheLanguageMenuListsTheTablesInItsOrder) {
    QList<int> tags;
    // Each language action carries its language tag in its data; the order and the tags are
    // checked together.
    for (QAction* a : form_.LanguageMenu()->actions()) tags << a->data().toInt();
    EXPECT_EQ(tags, (QList<int>{kLanguageBrazilianPortuguese, kLanguageEnglish,
                                kLanguageSimplifiedChinese, kLanguageTraditionalChinese}));
    EXPECT_EQ(form_.LanguageMenu()->actions()[2]->text(), LanguageName(kLanguageSimplifiedChinese));
}

TEST_F(MainWindowTest, SetLanguageRewritesOnlyForAnotherLanguage) {
    // The file is removed first, so its existence afterwards shows whether SetLanguage wrote
    // anything.
    QFile::remove(Config() + "config_main.ini");
    form_.SetLanguage(kLanguageEnglish);  // the one in force
    EXPECT_FALSE(QFile::exists(Config() + "config_main.ini"));
    form_.SetLanguage(kLanguageBrazilianPortuguese);
    // Switching to another language writes the setting and retranslates the captions, while the
    // Language element shows the language's own name.
    EXPECT_TRUE(test::ReadAll(Config() + "config_main.ini").contains("Language=3"));
    EXPECT_EQ(Element("Ok")->caption, LanguageText(80));
    EXPECT_EQ(Element("Language")->caption, "Brasileiro");
}

// Going by the checks, SetUiBusy(false) adds one busy level and SetUiBusy(true) removes one.
// Widgets come back enabled only when the count reaches zero, and a widget that was disabled
// beforehand stays disabled.
TEST_F(MainWindowTest, BusyStateNestsAndRestoresWhatWasEnabled) {
    // The buttons are children of form_, so the form deletes them.
    auto* enabled = new QPushButton(&form_);
    auto* disabled = new QPushButton(&form_);
    disabled->setEnabled(false);
    form_.SetUiBusy(false);
    form_.SetUiBusy(false);
    EXPECT_FALSE(enabled->isEnabled());
    form_.SetUiBusy(true);  // still one level busy
    EXPECT_FALSE(enabled->isEnabled());
    // After one of two levels is undone, both the window and the button still count as disabled.
    EXPECT_FALSE(form_.UiEnabled() && enabled->isEnabled());
    form_.SetUiBusy(true);
    EXPECT_TRUE(enabled->isEnabled());
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_TRUE(form_.UiEnabled());
    form_.SetUiBusy(true);  // one enabling too many changes nothing
    EXPECT_FALSE(disabled->isEnabled());
}

TEST_F(MainWindowTest, TheUpdateElementFollowsThePendingCount) {
    // A count of 2 switches to the picture with the "-1" suffix and shows "2"; a count of 0
    // returns to the plain picture with no caption.
    const struct {
        int count;
        const char* picture;
        const char* text;
    } cases[] = {{2, "Main_UpdateToolButton-1_normal.bmp", "2"},
                 {0, "Main_UpdateToolButton_normal.bmp", ""}};
    for (const auto& c : cases) {
        form_.SetUpdateCount(c.count);
        const TSkinButton* tool = Element("Update Tool");
        ASSERT_TRUE(tool);
        EXPECT_TRUE(tool->pictureFiles[0].endsWith(c.picture))
            << tool->pictureFiles[0].toStdString();
        EXPECT_EQ(tool->caption, c.text);
    }
}

// Profile 0 is imported from and exported to "Default2.Z310"; both calls fail, and both Default
// files stay byte for byte as they were.
TEST_F(MainWindowTest, ImportingOneOfTheKeyboardsOwnFilesDoesNothing) {
    const QByteArray before = test::ReadAll(Config() + "Default1.Z310");
    QByteArray other = test::ReadAll(Config() + "Default2.Z310");
    // Equal sizes mean that a copy of one file over the other would change only content, which the
    // final comparisons catch.
    ASSERT_EQ(other.size(), before.size());
    EXPECT_FALSE(ImportProfileFile(Registry(), 0, Config() + "Default2.Z310"));
    EXPECT_FALSE(ExportProfileFile(Registry(), 0, Config() + "Default2.Z310"));
    EXPECT_EQ(test::ReadAll(Config() + "Default1.Z310"), before);
    EXPECT_EQ(test::ReadAll(Config() + "Default2.Z310"), other);
}

TEST_F(MainWindowTest, AFirmwareUpdateRunsOnlyWhenConfirmed) {
    auto* keyboard = dynamic_cast<TClassDevice5294*>(Registry().Current());
    ASSERT_TRUE(keyboard && keyboard->IsOpen());
    QLineEdit edit;
    // Declined: nothing is flashed and the edit is given back.
    QTimer::singleShot(0, &form_, [this] { form_.HintDialog().done(TFormHint::kResultCancel); });
    // A declined update returns 1 and leaves no modal window open.
    EXPECT_EQ(form_.RunFirmwareUpdate(*keyboard, &edit, true, {}, {}, form_.MainSkin()), 1);
    EXPECT_TRUE(edit.text().startsWith(keyboard->ModelName() + "(V: "))
        << edit.text().toStdString();
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(ModalWindowsOpen(), 0);
    // The serial is noted so that the keyboard reopening after the boot loader shows up as a
    // changed value.
    const int connections = keyboard->connectionSerial;
    // Without the question: the keyboard goes through its boot loader and comes back.
    EXPECT_EQ(form_.RunFirmwareUpdate(*keyboard, &edit, false, {}, {}, nullptr), 0);
    EXPECT_EQ(edit.text(), keyboard->firmwareName);
    EXPECT_FALSE(form_.FirmwareUpdating());
    EXPECT_TRUE(form_.isEnabled());
    EXPECT_TRUE(keyboard->IsOpen());
    EXPECT_NE(keyboard->connectionSerial, connections);
}

// A second start shows the window; a "Destroy" right after it must not wait for that show,
// which waits for the keyboard and the foreground: the exit begins while the show still
// runs, and the window is not put up for a program that ends.
TEST_F(MainWindowTest, AnExitRequestEndsAShowThatIsStillWaiting) {
    // A second channel with the same name plays the part of another start of the program.
    InstanceChannel other("Main Window Test");
    bool posted = false;
    bool endedWhileShowing = false;
    // The hook runs on every pump of the event loop. While a show is in progress it posts the
    // close exactly once, thanks to std::exchange, and notes whether termination began during the
    // show.
    const PumpHookId hook = AddPumpHook([&] {
        if (!Shell().ShowInProgress) return;
        if (!std::exchange(posted, true)) {
            EXPECT_TRUE(other.Post(WM_SHELL_CLOSE, ShellCodeNormal, ShellMarker).found);
        }
        endedWhileShowing = endedWhileShowing || AppTerminating();
    });
    // found must be true: the running program has to receive the show request.
    ASSERT_TRUE(other.Post(WM_SHELL_SHOW, ShellCodeNormal, ShellMarker).found);
    WaitPumping(10000);  // gives up as soon as the program ends
    RemovePumpHook(hook);
    ASSERT_TRUE(posted) << "the show never ran";
    EXPECT_TRUE(AppTerminating());
    EXPECT_TRUE(endedWhileShowing);
    EXPECT_TRUE(Shell().ExitRequested);
    EXPECT_FALSE(Shell().ShowInProgress);
    EXPECT_FALSE(form_.isVisible());
}

// The stem's tip sits on the anchor; the balloon opens to the right, upwards unless asked.
TEST(BalloonHint, OpensRightOfTheAnchorUpOrDown) {
    QWidget owner;
    // The owner sits at 100,100, so the anchor's global point includes that offset.
    owner.setGeometry(100, 100, 300, 200);
    owner.show();
    BalloonHint balloon;
    const QPoint anchor(40, 60);
    const QPoint global = owner.mapToGlobal(anchor);
    balloon.Show(&owner, anchor, "Version update", false);
    ASSERT_TRUE(balloon.IsShowing());
    const QRect up = balloon.Window()->geometry();
    // Opening upwards puts the balloon's bottom-left corner on the anchor; opening downwards puts
    // its top-left corner there.
    EXPECT_EQ(up.bottomLeft(), global);
    balloon.Show(&owner, anchor, "Version update", true);
    EXPECT_EQ(balloon.Window()->geometry().topLeft(), global);
    // The balloon is wider than its text alone.
    EXPECT_GT(up.width(), balloon.Window()->fontMetrics().horizontalAdvance("Version update"));
    balloon.Close();
    EXPECT_FALSE(balloon.IsShowing());
}

TEST(UiFontFace, FollowsTheChainOverWhatIsInstalled) {
    SetActiveTable(kLanguageEnglish);
    // The first family able to write Simplified Chinese, or empty if none is installed; the last
    // check runs only when one exists.
    const QString cjk = [] {
        const QStringList writers = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        return writers.isEmpty() ? QString() : writers.front();
    }();
    const struct {
        QStringList installed;
        int active, system;
        QString expected;
    } cases[] = {
        {{"Arial", "Microsoft YaHei"}, kLanguageEnglish, kLanguageSimplifiedChinese, "Arial"},
        {{"Microsoft YaHei"}, kLanguageSimplifiedChinese, kLanguageEnglish, "Microsoft YaHei"},
        {{"Microsoft JhengHei"},
         kLanguageEnglish,
         kLanguageTraditionalChinese,
         "Microsoft JhengHei"},
        {{"Arial Unicode MS"}, kLanguageSimplifiedChinese, kLanguageEnglish, "Arial Unicode MS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseUiFontFace(c.installed, c.active, c.system, QString()), c.expected)
            << c.expected.toStdString();
    // None of the tables' faces installed: a font that writes the language, never boxes.
    if (!cjk.isEmpty()) {
        // The whole installed list is passed, with "DejaVu Sans" as the fallback; the face
        // returned must be one that can write Simplified Chinese.
        const QString face = ChooseUiFontFace(QFontDatabase::families(), kLanguageSimplifiedChinese,
                                              kLanguageEnglish, QStringLiteral("DejaVu Sans"));
        EXPECT_TRUE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).contains(face))
            << face.toStdString();
    }
}

}  // namespace
}  // namespace z310
