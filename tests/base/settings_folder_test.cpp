// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "base/paths.h"

namespace z310 {
namespace {

// Sets or clears one environment variable for the lifetime of the object.
class EnvScope {
public:
    // Records whether the variable was set, and its value, before changing it. The destructor can
    // then restore an unset variable as unset rather than as empty.
    EnvScope(const char* name, const std::optional<QByteArray>& value)
        : name_(name),
          old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        Set(value);
    }
    ~EnvScope() { Set(old_); }

private:
    // nullopt unsets the variable, whereas an empty QByteArray would set it to an empty value.
    void Set(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the scope. Every caller here passes a
    // string literal.
    const char* name_;
    std::optional<QByteArray> old_;
};

// Relative stands for an XDG_CONFIG_HOME that is not an absolute path. The cases expect it to be
// treated like Unset.
enum class Xdg { Unset, Absolute, Relative };

struct FolderCase {
    const char* name;
    bool programWritable;
    Xdg xdg;
    bool named;            // --config-folder
    const char* expected;  // below the temporary root: program/, xdg/, home/ or named/
};

class SettingsFolderTest : public ::testing::TestWithParam<FolderCase> {
protected:
    // Owner permissions come back first so that QTemporaryDir can delete the folder. The two
    // folder overrides are cleared so that later tests start without them.
    void TearDown() override {
        QFile::setPermissions(Root() + "program",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetProgramFolder(QString());
        SetSettingsFolder(QString());
    }
    QString Root() const { return root_.path() + "/"; }
    QTemporaryDir root_;
};

TEST_P(SettingsFolderTest, FollowsTheFolderRule) {
    const FolderCase& c = GetParam();
    const QString program = Root() + "program";
    ASSERT_TRUE(QDir().mkpath(program));
    // Write permission is dropped for everyone. Read and search remain, so the folder can still be
    // listed.
    if (!c.programWritable) {
        ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner |
                                                       QFile::ReadGroup | QFile::ExeGroup |
                                                       QFile::ReadOther | QFile::ExeOther));
    }
    SetProgramFolder(program);
    // HOME always points below the root, so the per-user fallback lands at home/.config/z310/
    // inside the temporary directory.
    EnvScope home("HOME", QFile::encodeName(Root() + "home"));
    EnvScope xdg("XDG_CONFIG_HOME",
                 c.xdg == Xdg::Absolute   ? std::optional(QFile::encodeName(Root() + "xdg"))
                 : c.xdg == Xdg::Relative ? std::optional(QByteArray("relative/xdg"))
                                          : std::nullopt);
    // A named folder overrides every other rule, as the last two cases expect.
    if (c.named) SetSettingsFolder(Root() + "named");

    // The order tested is: a named folder, then the program folder's config/ if it is writable,
    // then an absolute XDG_CONFIG_HOME plus z310/, then HOME/.config/z310/.
    EXPECT_EQ(SettingsFolder(), Root() + QString::fromLatin1(c.expected));
    EXPECT_EQ(ExeFolder(), program + "/");  // pictures and skins stay in the program folder
}

// The lambda names each instance after its case, so a failure reports the rule it broke.
INSTANTIATE_TEST_SUITE_P(
    Rule, SettingsFolderTest,
    ::testing::Values(FolderCase{"WritableProgramFolderKeepsConfigBesideIt", true, Xdg::Absolute,
                                 false, "program/config/"},
                      FolderCase{"ReadOnlyProgramFolderUsesXdgConfigHome", false, Xdg::Absolute,
                                 false, "xdg/z310/"},
                      FolderCase{"ReadOnlyProgramFolderWithoutXdgUsesHomeConfig", false, Xdg::Unset,
                                 false, "home/.config/z310/"},
                      FolderCase{"RelativeXdgConfigHomeIsIgnored", false, Xdg::Relative, false,
                                 "home/.config/z310/"},
                      FolderCase{"NamedFolderWinsOverWritableProgramFolder", true, Xdg::Absolute,
                                 true, "named/"},
                      FolderCase{"NamedFolderWinsOverXdg", false, Xdg::Absolute, true, "named/"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// A program folder that does not exist is treated as read-only. With XDG_CONFIG_HOME unset, the
// settings fall back to HOME.
TEST(SettingsFolder, MissingProgramFolderCountsAsNotWritable) {
    QTemporaryDir root;
    const QString home = root.path() + "/home";
    EnvScope homeScope("HOME", QFile::encodeName(home));
    EnvScope xdg("XDG_CONFIG_HOME", std::nullopt);
    SetProgramFolder(root.path() + "/gone");
    EXPECT_EQ(SettingsFolder(), home + "/.config/z310/");
    SetProgramFolder(QString());
}

}  // namespace
}  // namespace z310
