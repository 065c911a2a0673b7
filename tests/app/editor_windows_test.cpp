// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The editor's windows as the main window opens them, on the virtual keyboard.
#include <QTimer>
#include <QtTest/QTest>

#include "../skin/skin_fixture.h"
#include "device/class_device.h"
#include "editor/light_sync_window.h"
#include "editor/profile_editor.h"
#include "lang/language.h"
#include "model/light_sync.h"
#include "program_fixture.h"
#include "shell/registry.h"

namespace z310 {
namespace {

class EditorWindowsTest : public test::ProgramWindowTest {
protected:
    // Clicks a main-window element; inside() runs in the dialog it opens and closes it.
    void ClickOpening(const char* element, TFormEdit* dialog, std::function<void(TSkin&)> inside) {
        bool ran = false;
        // The click reaches the skin only after moves that run the event loop: wait for the
        // dialog to be up.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, dialog, [&] {
            if (ran || !dialog->isVisible() || !dialog->Skin()) return;
            ran = true;
            poll.stop();
            QApplication::setActiveWindow(dialog);
            QCoreApplication::processEvents();
            inside(*dialog->Skin());
        });
        poll.start();
        QTimer::singleShot(5000, dialog, [dialog] {
            if (dialog->isVisible()) dialog->done(-1);
        });
        QApplication::setActiveWindow(&form_);
        if (firstClick_)
            test::Click(*form_.MainSkin(), Element(element)->body.rect.ToQRect().center());
        else  // the skin's own click path was shown by the first one
            form_.MainSkin()->FireEvent(element);
        firstClick_ = false;
        EXPECT_TRUE(ran) << element;
    }
    bool firstClick_ = true;
    static void ClickIn(TSkin& s, const char* element) {
        test::Click(s, s.FindButton(element)->body.rect.ToQRect().center());
        QCoreApplication::processEvents();
    }
};

TEST_F(EditorWindowsTest, RenamingProfile2AndOkSelectsItAndApplySavesTheName) {
    TClassDevice* d = Registry().Current();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->editProfile, 0);
    TFormProfiles* editor = form_.ProfileEditor();
    ClickOpening("Profile Management", editor, [&](TSkin& s) {
        ClickIn(s, "Profile2");
        editor->NameEdit()->setFocus();
        editor->NameEdit()->selectAll();
        QTest::keyClicks(editor->NameEdit(), "Rally");
        ClickIn(s, "Ok");
    });
    EXPECT_EQ(d->editProfile, 1);
    EXPECT_EQ(Element("Profile Select")->caption, LanguageText(86) + "2");
    form_.MainSkin()->FireEvent("Apply");
    QCoreApplication::processEvents();
    const QByteArray file = test::ReadAll(Config() + "Default2.Z310");
    EXPECT_TRUE(file.contains(QByteArray("R\0a\0l\0l\0y\0\0\0", 12)));
}

TEST_F(EditorWindowsTest, LightSyncSaveWritesTheRecordAndCancelLeavesTheFile) {
    const QString path = Config() + "lightSyncData.bin";
    const QByteArray before = test::ReadAll(path);
    ASSERT_EQ(before.size(), light_sync::kFileBytes);
    TFormLightSync* window = form_.LightSyncWindow();
    ClickOpening("Light Sync", window, [&](TSkin& s) {
        ClickIn(s, "Led RGB Mode");
        ClickIn(s, "Cancel");
    });
    EXPECT_EQ(test::ReadAll(path), before);
    ClickOpening("Light Sync", window, [&](TSkin& s) {
        ClickIn(s, "Led RGB Mode");
        ClickIn(s, "Ok");
    });
    const QByteArray after = test::ReadAll(path);
    ASSERT_TRUE(LightSyncValid(
        {reinterpret_cast<const uint8_t*>(after.data()), static_cast<size_t>(after.size())}));
    EXPECT_EQ(after[light_sync::kLedMode], 1);
    EXPECT_EQ(TheLightSync().saved[light_sync::kLedMode], 1);
}

}  // namespace
}  // namespace z310
