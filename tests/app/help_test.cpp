// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/help.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/paths.h"

namespace z310 {
namespace {

// The table covers the accepted cases, http and https with a host, and the rejected ones: the
// example.com, example.org and example.net hosts, the empty string, a bare host with no scheme,
// ftp and file schemes, and a scheme with no host. A host that only ends in "example.com", as
// "notexample.com", still counts as real.
TEST(Help, OnlyARealWebAddressCounts) {
    const struct {
        const char* address;
        bool real;
    } cases[] = {
        {"https://support.corvanta.test/z310", true},
        {"http://corvanta.test", true},
        {"https://example.com/", false},
        {"https://www.example.org/help", false},
        {"http://example.net", false},
        {"https://notexample.com/", true},
        {"", false},
        {"support.corvanta.test", false},
        {"ftp://corvanta.test/", false},
        {"file:///etc/passwd", false},
        {"https://", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsRealWebAddress(c.address), c.real) << c.address;
}

// Each test gets a program folder of its own, a temporary lib/z310/ with a config folder in it;
// TearDown points the program folder back at an empty string so later tests never read this one.
class HelpFiles : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(Program() + "config");
        SetProgramFolder(Program());
    }
    void TearDown() override { SetProgramFolder(QString()); }
    QString Program() const { return root_.path() + "/lib/z310/"; }
    QTemporaryDir root_;
};

// No help file is found until README.md exists beside the program, and the result is compared as a
// canonical path because that is the form LocalHelpFile returns.
TEST_F(HelpFiles, TheReadmeBesideABuiltProgram) {
    EXPECT_TRUE(LocalHelpFile().isEmpty());
    QFile readme(Program() + "README.md");
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();
    EXPECT_EQ(LocalHelpFile(), QFileInfo(readme).canonicalFilePath());
}

// Opening with WriteOnly truncates, so the second write replaces the first: an example.com address
// reads as no address at all, while a real one is returned without its surrounding spaces.
TEST_F(HelpFiles, TheAddressOfTheSettingsFile) {
    SetSettingsFolder(Program() + "config");
    EXPECT_TRUE(ConfiguredWebAddress().isEmpty());
    QFile ini(Program() + "config/config_main.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setting]\r\nLanguage=0\r\nWebAddress=https://example.com/\r\n");
    ini.close();
    EXPECT_TRUE(ConfiguredWebAddress().isEmpty());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setting]\r\nWebAddress= https://support.corvanta.test/z310 \r\n");
    ini.close();
    EXPECT_EQ(ConfiguredWebAddress(), "https://support.corvanta.test/z310");
    // The settings folder is reset so no later test reads this temporary config.
    SetSettingsFolder(QString());
}

}  // namespace
}  // namespace z310
