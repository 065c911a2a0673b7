// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QFile>

#include "../support/test_env.h"
#include "device/class_device5294.h"
#include "model/profile_store.h"

namespace z310 {
namespace {

using test::ReadAll;
using test::WriteAll;

// Tests TClassDevice5294 against profiles on disk inside a temporary program folder. It checks
// reading the active profile and page from the settings file at construction, exporting and
// importing a profile file through the TClassDevice interface, and reaching parts of the edited
// profile's record. SetUp builds the default profiles with -1 before each test.
class KeyboardProfileTest : public ::testing::Test {
protected:
    void SetUp() override { BuildDefaultProfile(-1); }
    test::ProgramFolderScope folder;
};

TEST_F(KeyboardProfileTest, ConstructionReadsTheSettingsFile) {
    // The file asks for profile 7 and page 3, but the keyboard comes up with profile 0 and page 2.
    WriteAll(ProfileSettingsPath(), "[Setting]\r\nActiveProfile=7\r\nActivePage=3\r\n");
    {
        TClassDevice5294 keyboard;
        EXPECT_EQ(keyboard.activeProfile, 0);
        EXPECT_EQ(keyboard.activePage, 2);
    }
    // With profile 3 and page 1 in the file, both values are taken as they are, and the edited and
    // home profiles follow the active one.
    WriteAll(ProfileSettingsPath(), "[Setting]\r\nActiveProfile=3\r\nActivePage=1\r\n");
    TClassDevice5294 keyboard;
    EXPECT_EQ(keyboard.activeProfile, 3);
    EXPECT_EQ(keyboard.editProfile, 3);
    EXPECT_EQ(keyboard.homeProfile, 3);
    EXPECT_EQ(keyboard.activePage, 1);
}

TEST_F(KeyboardProfileTest, ExportAndImportThroughTheDevice) {
    TClassDevice5294 keyboard;
    TClassDevice& device = keyboard;
    keyboard.editProfile = 1;
    // With editProfile set to 1, index -1 names the same profile as index 1, so the export with -1
    // carries the name and path set here.
    device.ProfileNameOf(-1, nullptr).SetText(u"Racing");
    Utf16Field path;
    device.ProfileNameOf(1, &path);
    path.SetText(u"/games/race");

    const QString file = folder.Path() + "race.Z310";
    EXPECT_TRUE(device.IsForeignProfileFile(file));
    // The device's own profile file does not count as foreign.
    EXPECT_FALSE(device.IsForeignProfileFile(TClassDevice5294::ProfileFile(1)));
    ASSERT_TRUE(device.TransferProfileFile(false, -1, file));
    // Exporting into a missing folder fails, and importing a missing file fails.
    EXPECT_FALSE(device.TransferProfileFile(false, 1, folder.Path() + "none/x.Z310"));

    ASSERT_TRUE(device.TransferProfileFile(true, 4, file));
    EXPECT_EQ(device.ProfileNameOf(4, nullptr).Text(), u"Racing");
    EXPECT_EQ(device.ProgramPath(4), "/games/race");
    EXPECT_FALSE(device.TransferProfileFile(true, 4, folder.Path() + "missing.Z310"));
}

TEST_F(KeyboardProfileTest, RecordPartsOfTheEditedProfile) {
    TClassDevice5294 keyboard;
    TClassDevice& device = keyboard;
    keyboard.editProfile = 2;
    EXPECT_EQ(device.MacroKeyRecord(1, -1), &TheProfileStore()[2].macroKeys[1]);
    // Key 4 has no record, so the call returns nullptr.
    EXPECT_EQ(device.MacroKeyRecord(4, -1), nullptr);
    int key = -5;
    // SendTextOf reports the key through key. Index -1 reaches the same field as profile 2, so the
    // text reads back there.
    device.SendTextOf(3, &key, -1).SetText(u"hello");
    EXPECT_EQ(key, 3);
    EXPECT_EQ(device.SendTextOf(3, nullptr, 2).Text(), u"hello");
    // Profile 7 gives an empty field and sets key to -1.
    EXPECT_FALSE(device.LaunchPathOf(0, &key, 7));
    EXPECT_EQ(key, -1);
}

}  // namespace
}  // namespace z310
