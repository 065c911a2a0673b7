// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// What a save killed half-way left in the settings folder is gone once the program started.
#include <gtest/gtest.h>

#include <QDir>

#include "../app/program_fixture.h"

namespace z310 {
namespace {

class StaleTemporariesTest : public test::ProgramWindowTest {
protected:
    void SetUp() override {
        QDir().mkpath(Config());
        for (const char* name : kLeftOver) test::WriteAll(Config() + name, "half");
        test::WriteAll(Config() + "notes.txt", "the user's own");
        ProgramWindowTest::SetUp();
    }
    static constexpr const char* kLeftOver[] = {
        "macro.kuv.saving-a1B2c3", "Default2.Z310.saving-XYZ789", "config_main.ini.saving-000000"};
};

TEST_F(StaleTemporariesTest, TheStartRemovesThemAndNothingElse) {
    for (const char* name : kLeftOver) EXPECT_FALSE(QFile::exists(Config() + name)) << name;
    EXPECT_TRUE(QFile::exists(Config() + "notes.txt"));
    EXPECT_TRUE(QDir(Config()).entryList({"*.saving-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
}  // namespace z310
