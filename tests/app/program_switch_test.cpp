// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "shell/program_switch.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "../support/test_env.h"
#include "device/class_device.h"
#include "program_fixture.h"
#include "shell/registry.h"
#include "shell/shell_state.h"

namespace z310 {
namespace {

// Fake process ids that the lookup in SetUp resolves to program paths; no real process has to
// exist.
constexpr pid_t kGamePid = 4242;
constexpr pid_t kOtherPid = 4343;

// A window known only by its process, with an empty application id, as under X11; the Wayland test
// below passes pid 0 and an id instead.
WindowOwner Process(pid_t pid) {
    return WindowOwner{pid, QString()};
}

// The whole program with the virtual keyboard; windows and processes are told by the test.
class ProgramSwitchTest : public test::ProgramWindowTest {
protected:
    void SetUp() override {
        test::ProgramWindowTest::SetUp();
        device_ = Registry().Current();
        ASSERT_NE(device_, nullptr);
        ASSERT_TRUE(device_->IsUsable(false));
        // The lookup reads programs_ when it is called, not when it is built, so filling the map
        // after this is enough; a pid missing from the map returns false, as a process that cannot
        // be read would.
        switch_ =
            std::make_unique<ProgramSwitch>(Registry(), [this](pid_t pid, ProgramIdentity& id) {
                const auto it = programs_.find(pid);
                if (it == programs_.end()) return false;
                id = it->second;
                return true;
            });
        programs_[kGamePid] = ProgramIdentity{"/opt/games/Racer", {}, {}};
        programs_[kOtherPid] = ProgramIdentity{"/usr/bin/other", {}, {}};
        // Our own process gets a path too, so that the "our own window" case is refused for being
        // ours, not for being unknown.
        programs_[getpid()] = ProgramIdentity{"/usr/bin/self", {}, {}};
    }
    void TearDown() override {
        // The switch goes first, while the registry, shell state and form it was built against are
        // still as SetUp left them.
        switch_.reset();
        test::ProgramWindowTest::TearDown();
    }
    void Settle() {
        // Several passes of the event loop, so that work left queued by WindowCreated or
        // WindowDestroyed has run before the profile is checked.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    TClassDevice* device_ = nullptr;
    std::unique_ptr<ProgramSwitch> switch_;
    std::map<pid_t, ProgramIdentity> programs_;
};

TEST_F(ProgramSwitchTest, WhichWindowsSwitch) {
    const struct {
        const char* what;
        QString path3;  // profile 3's program path
        pid_t pid;
        bool wanted;
        int expected;  // active profile afterwards
    } cases[] = {
        {"matching program", "/opt/games/Racer", kGamePid, true, 2},
        {"letter case differs", "/OPT/games/racer", kGamePid, true, 2},
        {"another program", "/opt/games/Racer", kOtherPid, true, 0},
        {"empty path", "", kOtherPid, true, 0},
        {"our own window", "/usr/bin/self", getpid(), true, 0},
        {"no usable device: hook not wanted", "/opt/games/Racer", kGamePid, false, 0},
        {"process that cannot be read", "/opt/games/Racer", 999999, true, 0},
    };
    // Each case opens a fresh window id from 101 up; earlier windows are never destroyed here.
    unsigned long window = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from profile 0, applied to the device, so a switch left by the
        // previous case cannot pass for this one.
        Registry().SwitchProfile(0, Registry().currentDevice);
        device_->ApplyProfile(true);
        // Index 2 is profile 3: indices count from 0, so expected 2 means profile 3 became active.
        device_->SetProgramPath(2, c.path3);
        Shell().ShellHookWanted = c.wanted;
        switch_->WindowCreated(++window, Process(c.pid));
        Settle();
        EXPECT_EQ(device_->activeProfile, c.expected);
        EXPECT_EQ(device_->homeProfile, 0) << "a switch leaves the home profile";
    }
}

// Indices 1 and 3 both name the game; the window ends on index 3, the higher one.
TEST_F(ProgramSwitchTest, TwoProfilesNamingOneProgramEndOnTheHigherOne) {
    device_->SetProgramPath(1, "/opt/games/Racer");
    device_->SetProgramPath(3, "/opt/games/Racer");
    switch_->WindowCreated(7, Process(kGamePid));
    Settle();
    EXPECT_EQ(device_->activeProfile, 3);
}

// Windows 7 and 8 are the game's and 9 another program's. Closing 9 and 7 leaves 8, so index 2
// stays active; closing 8 returns to the home profile, index 0.
TEST_F(ProgramSwitchTest, TheHomeProfileComesBackWithTheLastWindowOfTheProgram) {
    device_->SetProgramPath(2, "/opt/games/Racer");
    switch_->WindowCreated(7, Process(kGamePid));
    switch_->WindowCreated(8, Process(kGamePid));
    switch_->WindowCreated(9, Process(kOtherPid));
    Settle();
    ASSERT_EQ(device_->activeProfile, 2);
    switch_->WindowDestroyed(9);
    switch_->WindowDestroyed(7);
    Settle();
    EXPECT_EQ(device_->activeProfile, 2) << "a window of the program is still there";
    switch_->WindowDestroyed(8);
    Settle();
    EXPECT_EQ(device_->activeProfile, 0);
}

// Wayland compositors name a window's application, not its process.
TEST_F(ProgramSwitchTest, WindowsKnownByTheirApplicationId) {
    // A data folder of its own holds the desktop entries; XDG_DATA_DIRS points at a folder that
    // does not exist, so no system entry can match.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString apps = data.filePath("applications");
    QDir().mkpath(apps);
    test::WriteAll(apps + "/com.example.Racer.desktop",
                   "[Desktop Entry]\nType=Application\nName=Racer\nExec=/opt/games/Racer %U\n");
    test::WriteAll(apps + "/com.example.Wrapped.desktop",
                   "[Desktop Entry]\nExec=env SDL_VIDEODRIVER=wayland \"/opt/games/Racer\"\n");
    test::WriteAll(apps + "/com.example.Other.desktop", "[Desktop Entry]\nExec=/usr/bin/other\n");
    test::WriteAll(apps + "/com.example.Action.desktop",
                   "[Desktop Action x]\nExec=/opt/games/Racer\n[Desktop Entry]\nExec=true\n");
    test::WriteAll(apps + "/com.example.Self.desktop", "[Desktop Entry]\nExec=self --hide\n");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("XDG_DATA_DIRS", data.filePath("none").toLocal8Bit());
    const struct {
        const char* appId;
        int expected;
    } cases[] = {
        {"racer", 2},                // the executable's name, letter case aside
        {"com.example.Racer", 2},    // the desktop entry's command
        {"com.example.Wrapped", 2},  // through env, quoted
        {"com.example.Other", 0},
        {"com.example.Action", 0},  // only the entry's own Exec counts
        {"self", 0},                // our own windows
        {"com.example.Self", 0},
        {"../applications/com.example.Racer", 0},
        {"", 0},
    };
    WindowId window = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appId);
        Registry().SwitchProfile(0, Registry().currentDevice);
        device_->ApplyProfile(true);
        device_->SetProgramPath(2, "/opt/games/Racer");
        // Pid 0 and an application id: the program is found from the id alone, by executable name
        // or through a desktop entry's Exec.
        switch_->WindowCreated(++window, WindowOwner{0, QString::fromLatin1(c.appId)});
        Settle();
        EXPECT_EQ(device_->activeProfile, c.expected);
        switch_->WindowDestroyed(window);
        Settle();
        EXPECT_EQ(device_->activeProfile, 0) << "back when the window goes";
    }
    // These lines are skipped if an ASSERT above fails, which leaves the variables set for later
    // tests in the process.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

// Pauses are counted: two pauses and one resume still leave it inactive, so window 7 switches
// nothing until the second resume.
TEST_F(ProgramSwitchTest, PausesNestAndRememberedStateWins) {
    device_->SetProgramPath(2, "/opt/games/Racer");
    switch_->SetShellHookActive(false, false);
    switch_->SetShellHookActive(false, false);
    switch_->SetShellHookActive(true, false);
    EXPECT_FALSE(switch_->Active());
    switch_->WindowCreated(7, Process(kGamePid));
    Settle();
    EXPECT_EQ(device_->activeProfile, 0) << "paused by a dialog";
    switch_->SetShellHookActive(true, false);
    EXPECT_TRUE(switch_->Active());
    // Calls with the second argument true then turn it off and on again once the count is back at
    // zero.
    switch_->SetShellHookActive(false, true);
    EXPECT_FALSE(switch_->Active());
    switch_->SetShellHookActive(true, true);
    EXPECT_TRUE(switch_->Active());
}

TEST_F(ProgramSwitchTest, StaleSwitchMessagesAreIgnored) {
    // None of 5, 0x101 or 0xFF moves the device off profile 0; 4 is applied as the profile index
    // itself, with no offset.
    for (uint32_t message : {5u, 0x0100u | 1u, 0xFFu}) {
        switch_->OnShellProfile(message);
        EXPECT_EQ(device_->activeProfile, 0) << message;
    }
    switch_->OnShellProfile(4);
    EXPECT_EQ(device_->activeProfile, 4);
}

}  // namespace
}  // namespace z310
