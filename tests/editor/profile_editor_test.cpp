// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "editor/profile_editor.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "editor_fixture.h"

namespace z310 {
namespace {

// The block holds "Name n" and "/games/gamen" for profiles 1 to kProfiles, with index 1 selected,
// which shows as element "Profile2". The host callbacks only record what they receive, and rebuild
// hands back rebuilt_.
class ProfileEditorTest : public test::EditorTest<TFormProfiles> {
protected:
    ProfileEditorTest() {
        for (int i = 0; i < ProfileBlock::kProfiles; ++i) {
            block_.SetName(i, QStringLiteral("Name %1").arg(i + 1));
            block_.SetPath(i, QStringLiteral("/games/game%1").arg(i + 1));
        }
        block_.selected = 1;
        ProfileEditorHost host;
        host.apply = [this](const ProfileBlock& b) { applied_.push_back(b); };
        host.importProfile = [this](int p) { imported_.push_back(p); };
        host.exportProfile = [this](int p) { exported_.push_back(p); };
        host.rebuild = [this] { return rebuilt_; };
        form_->SetHost(std::move(host));
        // The auto-switch hook records each call. The tests expect it to be turned off on opening
        // and on again on closing.
        form_->SetAutoSwitch([this](bool on) { autoSwitch_.push_back(on); });
    }

    int Open(const std::function<void(TSkin&)>& inside, QRect placement = {}) {
        return Run([&] { return form_->Open("skin_profile_manager.ini", block_, placement); },
                   inside);
    }
    // Focus and select-all make the typed text replace the edit's content.
    void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void Key(QLineEdit* edit, Qt::Key key) { QTest::keyClick(edit, key); }
    // The right button is pressed at the element's centre on the skin image, not on a child
    // widget.
    static void RightClick(TSkin& s, const QString& element) {
        QTest::mouseClick(s.Image(), Qt::RightButton, {}, CentreOf(s, element));
    }

    ProfileBlock block_;
    ProfileBlock rebuilt_;
    std::vector<ProfileBlock> applied_;
    std::vector<int> imported_, exported_;
    std::vector<bool> autoSwitch_;
};

// The form opens on index 1 with the name pre-selected. Clicking "Profile4" moves the selection to
// index 3. Clicking Ok commits the typed "Racing" to names[3] and hands the block back, while
// names[1] stays untouched.
TEST_F(ProfileEditorTest, OpensOnTheSelectedProfileAndOkHandsTheEditsBack) {
    QString name, path, radio;
    bool checked = false;
    const int answer = Open([&](TSkin& s) {
        name = form_->NameEdit()->text();
        path = form_->ExeEdit()->text();
        radio = CaptionOf(s, "Profile2");
        checked = s.IsChecked("Profile2");
        EXPECT_EQ(CaptionOf(s, "Profile4_1"), LanguageText(86) + "4");
        EXPECT_EQ(CaptionOf(s, "Caption Title"), LanguageText(198));
        EXPECT_TRUE(form_->NameEdit()->hasSelectedText());
        ClickElement(s, "Profile4");
        Type(form_->NameEdit(), "Racing");
        ClickElement(s, "Ok");
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(name, "Name 2");
    EXPECT_EQ(path, "/games/game2");
    EXPECT_EQ(radio, "Name 2");
    EXPECT_TRUE(checked);
    EXPECT_EQ(block_.selected, 3);
    // The click on "Ok" committed the typed name as Enter would.
    EXPECT_EQ(block_.names[3], "Racing");
    EXPECT_EQ(block_.names[1], "Name 2");
    EXPECT_EQ(autoSwitch_, (std::vector<bool>{false, true}));
    EXPECT_EQ(ModalWindowsOpen(), 0);
}

// Each row edits the selected profile and then closes with done(2). Working() still holds the
// form's block after closing, while block_ must keep "Name 2" because the answer was cancel.
TEST_F(ProfileEditorTest, EnterAndEscapeRules) {
    const QString longName = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
    const QString longPath = "/" + QString(600, QChar('p'));
    struct Case {
        const char* what;
        std::function<void(TFormProfiles&, TSkin&)> act;
        QString name, path, radio;
    };
    const Case cases[] = {
        {"25-character name is cut to 20",
         [&](TFormProfiles& f, TSkin&) {
             Type(f.NameEdit(), longName);
             Key(f.NameEdit(), Qt::Key_Return);
         },
         longName.left(20), "/games/game2", longName.left(20)},
        {"path cut to 520",
         [&](TFormProfiles& f, TSkin&) {
             f.ExeEdit()->setText(longPath);
             Key(f.ExeEdit(), Qt::Key_Enter);
         },
         "Name 2", longPath.left(520), "Name 2"},
        {"Escape in the path edit restores the stored path",
         [&](TFormProfiles& f, TSkin&) {
             Type(f.ExeEdit(), "/somewhere/else");
             Key(f.ExeEdit(), Qt::Key_Escape);
         },
         "Name 2", "/games/game2", "Name 2"},
        {"Escape after Enter keeps what Enter stored",
         [&](TFormProfiles& f, TSkin&) {
             Type(f.NameEdit(), "Stored");
             Key(f.NameEdit(), Qt::Key_Return);
             Type(f.NameEdit(), "Dropped");
             Key(f.NameEdit(), Qt::Key_Escape);
         },
         "Stored", "/games/game2", "Stored"},
        {"a right click restores both edits",
         [&](TFormProfiles& f, TSkin& s) {
             Type(f.NameEdit(), "Dropped");
             Type(f.ExeEdit(), "/dropped");
             RightClick(s, "Caption Profile List");
         },
         "Name 2", "/games/game2", "Name 2"},
        {"a left click elsewhere commits both edits",
         [&](TFormProfiles& f, TSkin& s) {
             Type(f.NameEdit(), "Kept");
             Type(f.ExeEdit(), "/kept");
             ClickElement(s, "Caption Profile List");
         },
         "Kept", "/kept", "Kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString name, path, radio;
        Open([&](TSkin& s) {
            c.act(*form_, s);
            name = form_->NameEdit()->text();
            path = form_->ExeEdit()->text();
            radio = CaptionOf(s, "Profile2");
            form_->done(2);
        });
        EXPECT_EQ(form_->Working().names[1], c.name);
        EXPECT_EQ(form_->Working().paths[1], c.path);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(radio, c.radio);
        EXPECT_EQ(block_.names[1], "Name 2") << "cancel leaves the caller's block";
    }
}

// Clicking "Profile5" or the "Profile3_1" label loads that profile's name and path. Cancel keeps
// block_.selected at 1.
TEST_F(ProfileEditorTest, SelectingAProfileShowsBothParts) {
    Open([&](TSkin& s) {
        ClickElement(s, "Profile5");
        EXPECT_EQ(form_->NameEdit()->text(), "Name 5");
        EXPECT_EQ(form_->ExeEdit()->text(), "/games/game5");
        EXPECT_TRUE(s.IsChecked("Profile5"));
        EXPECT_FALSE(s.IsChecked("Profile2"));
        // The "PROFILE n" label selects too.
        ClickElement(s, "Profile3_1");
        EXPECT_EQ(form_->NameEdit()->text(), "Name 3");
        ClickElement(s, "Cancel");
    });
    EXPECT_EQ(block_.selected, 1);
}

// "Profile Apply" passes the working block to the host once and keeps the form open. After "Exit"
// the caller's block has the applied name but not the later "Later" edit, even though that edit
// was committed with Return.
TEST_F(ProfileEditorTest, CancelAfterApplyKeepsTheAppliedButNotLaterEdits) {
    const int answer = Open([&](TSkin& s) {
        Type(form_->NameEdit(), "Applied");
        Key(form_->NameEdit(), Qt::Key_Return);
        ClickElement(s, "Profile Apply");
        EXPECT_TRUE(form_->isVisible());
        Type(form_->NameEdit(), "Later");
        Key(form_->NameEdit(), Qt::Key_Return);
        ClickElement(s, "Exit");
    });
    EXPECT_EQ(answer, 2);
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_EQ(applied_[0].names[1], "Applied");
    EXPECT_EQ(block_.names[1], "Applied");
}

// rebuilt_ selects index 0 and renames profile 1. After Import the form shows the rebuilt name and
// path yet keeps its own selection of 1. Both Import and Export are called with that index, and
// the host sees exactly one apply carrying "Imported" with selection 1.
TEST_F(ProfileEditorTest, ImportRebuildsFromTheDeviceKeepingTheSelectionAndExportNamesIt) {
    rebuilt_ = block_;
    rebuilt_.selected = 0;
    rebuilt_.SetName(1, "Imported");
    rebuilt_.SetPath(1, "/imported/game");
    Open([&](TSkin& s) {
        ClickElement(s, "Import");
        EXPECT_EQ(form_->NameEdit()->text(), "Imported");
        EXPECT_EQ(form_->ExeEdit()->text(), "/imported/game");
        EXPECT_EQ(CaptionOf(s, "Profile2"), "Imported");
        ClickElement(s, "Export");
        ClickElement(s, "Cancel");
    });
    EXPECT_EQ(imported_, std::vector<int>{1});
    EXPECT_EQ(exported_, std::vector<int>{1});
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_EQ(applied_[0].selected, 1);
    EXPECT_EQ(applied_[0].names[1], "Imported");
}

TEST_F(ProfileEditorTest, ChosenProgramIsCommitted) {
    QTemporaryDir dir;
    const QString program = dir.filePath("game");
    {
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The program file is given only owner read and execute permission, enough for the browser to
    // accept it.
    QFile(program).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // The chooser must start at the selected profile's stored path.
    form_->programChooser = [&](const QString& start) {
        EXPECT_EQ(start, "/games/game2");
        return program;
    };
    Open([&](TSkin& s) {
        ClickElement(s, "browser");
        ClickElement(s, "Cancel");
    });
    // The chosen program is committed to the working block as an absolute path even though the
    // dialog then answers Cancel.
    EXPECT_EQ(form_->Working().paths[1], QFileInfo(program).absoluteFilePath());
}

TEST_F(ProfileEditorTest, PlacementRectangleAndMissingSkin) {
    QPoint at;
    Open(
        [&](TSkin&) {
            at = form_->pos();
            form_->done(2);
        },
        QRect(10, 20, 500, 400));
    // The placement rectangle's top-left corner becomes the form's position.
    EXPECT_EQ(at, QPoint(10, 20));

    const ProfileBlock before = block_;
    // A missing skin answers 2 without running the callback. The caller's block is left as it was.
    EXPECT_EQ(Run([&] { return form_->Open("skin_missing.ini", block_, {}); }, [](TSkin&) {}), 2);
    EXPECT_FALSE(ranInside_);
    EXPECT_EQ(block_.names, before.names);
    EXPECT_EQ(ModalWindowsOpen(), 0);
}

}  // namespace
}  // namespace z310
