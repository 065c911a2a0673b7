// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/file_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "base/ini.h"
#include "base/paths.h"

namespace z310 {
namespace {

// A program folder with its settings folder and a home of their own.
class FileDialogTest : public ::testing::Test {
protected:
    // SetUp builds program/config and home/elsewhere under the temporary root and points the
    // program and settings folders there. It saves HOME and XDG_CONFIG_HOME for TearDown, then
    // points both into the root, so the home and Documents folders the dialog finds are the test's
    // own.
    void SetUp() override {
        QDir().mkpath(Program() + "config");
        QDir().mkpath(Home() + "elsewhere");
        SetProgramFolder(Program());
        SetSettingsFolder(Program() + "config");
        home_ = qgetenv("HOME");
        config_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(QDir(root_.path()).absoluteFilePath("home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home() + ".config"));
    }
    // TearDown clears both folders and puts back the saved environment values, so later tests see
    // the real home again.
    void TearDown() override {
        SetProgramFolder(QString());
        SetSettingsFolder(QString());
        qputenv("HOME", home_);
        qputenv("XDG_CONFIG_HOME", config_);
    }
    // Both helpers end in a slash, so callers append names directly, as in Program() + "config".
    QString Program() const { return root_.path() + "/program/"; }
    QString Home() const { return root_.path() + "/home/"; }
    // Reads the value straight from config_main.ini on disk, so the checks see what was actually
    // saved rather than anything held in memory.
    QString Remembered() const {
        IniFile ini;
        ini.Load(Program() + "config/config_main.ini");
        return ini.Value("Setting", "FileDialogFolder");
    }
    // Loads before setting, so a save rewrites the file with its other keys still present.
    void Remember(const QString& folder) {
        IniFile ini;
        ini.Load(Program() + "config/config_main.ini");
        ini.SetValue("Setting", "FileDialogFolder", folder);
        ini.Save(Program() + "config/config_main.ini");
    }

    QTemporaryDir root_;
    QByteArray home_, config_;
};

// One row of the start-folder table; paths are joined to the root with a slash only when
// remembered is not empty.
struct StartCase {
    const char* name;
    const char* remembered;  // relative to the test's root; empty for none
    bool documents;
    const char* expected;  // relative to the test's root
};

TEST_F(FileDialogTest, StartsInTheFolderLastUsedElseDocumentsElseHome) {
    // The rows follow one order of preference. A remembered folder is used if it exists and is
    // neither the program folder nor the settings folder nor inside it. Otherwise home/Documents
    // is used if it exists, else home. For example, "program" with no Documents falls through to
    // home.
    const StartCase cases[] = {
        {"nothing remembered", "", true, "home/Documents"},
        {"no documents folder", "", false, "home"},
        {"a folder remembered", "home/elsewhere", true, "home/elsewhere"},
        {"a remembered folder gone", "home/gone", true, "home/Documents"},
        {"the settings folder", "program/config", true, "home/Documents"},
        {"inside the settings folder", "program/config/sub", true, "home/Documents"},
        {"the program folder", "program", false, "home"},
    };
    // config/sub must exist so that its row fails for lying inside the settings folder, not for
    // being missing.
    QDir().mkpath(Program() + "config/sub");
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Documents is removed and, where the row asks for it, remade on each pass, so one row's
        // folder never leaks into the next.
        QDir(Home() + "Documents").removeRecursively();
        if (c.documents) QDir().mkpath(Home() + "Documents");
        Remember(*c.remembered ? root_.path() + "/" + c.remembered : QString());
        // cleanPath drops the doubled or trailing separators that plain joining can leave, so both
        // sides compare as normal paths.
        EXPECT_EQ(FileDialogStartFolder(), QDir::cleanPath(root_.path() + "/" + c.expected));
    }
}

TEST_F(FileDialogTest, RemembersTheFolderOfAChosenFileButNotTheProgramsOwn) {
    RememberFileDialogFolder(Home() + "elsewhere/a.Z310");
    EXPECT_EQ(Remembered(), QDir::cleanPath(Home() + "elsewhere"));
    // A file in the settings folder, the program folder itself and an empty path must all leave
    // the stored folder as it was.
    RememberFileDialogFolder(Program() + "config/Default1.Z310");
    RememberFileDialogFolder(Program() + "z310-config");
    RememberFileDialogFolder(QString());
    EXPECT_EQ(Remembered(), QDir::cleanPath(Home() + "elsewhere"));
    // The setting beside it stays.
    IniFile ini;
    ini.Load(Program() + "config/config_main.ini");
    // A second key in the same section checks that writing FileDialogFolder keeps its neighbours.
    ini.SetValue("Setting", "Language", "3");
    ini.Save(Program() + "config/config_main.ini");
    RememberFileDialogFolder(Home() + "b.Z310");
    EXPECT_EQ(Remembered(), QDir::cleanPath(Home()));
    ini.Load(Program() + "config/config_main.ini");
    EXPECT_EQ(ini.Value("Setting", "Language"), "3");
}

TEST_F(FileDialogTest, QtsOwnDialogIsDarkAndItsColumnsFitTheirTexts) {
    QFile file(Home() + "elsewhere/a profile with a long name.Z310");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A long name and a non-empty size give the detail columns real texts to measure.
    file.write(QByteArray(11800, 'x'));
    file.close();
    QFileDialog dialog(nullptr, "Import", Home() + "elsewhere");
    // The offscreen platform has no desktop dialog, so Qt draws its own.
    DressFileDialog(dialog);
    auto* details = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(details, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(details->model());
    ASSERT_NE(model, nullptr);
    // The spy waits for directoryLoaded, so the column widths are checked only after the listing
    // has filled the model. The count test covers a load that finished before the wait began.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.show();
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
    QTest::qWait(50);

    // qGray below 80 for the window and above 150 for the text means a dark background with light
    // text.
    EXPECT_LT(qGray(dialog.palette().color(QPalette::Window).rgb()), 80);
    EXPECT_GT(qGray(dialog.palette().color(QPalette::Text).rgb()), 150);
    EXPECT_EQ(details->style()->name().toLower(), "fusion");
    EXPECT_GE(dialog.width(), 800);
    QHeaderView* header = details->header();
    // Column 0 is skipped. The cast to QAbstractItemView reaches sizeHintForColumn, which
    // QTreeView declares protected. The column number is printed on failure.
    for (int column = 1; column < header->count(); ++column)
        EXPECT_GE(header->sectionSize(column),
                  static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column))
            << column;
}

}  // namespace
}  // namespace z310
