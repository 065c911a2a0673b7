// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Where the main window comes up on desktops without a tray host, and what the status line
// says there.

#include <gtest/gtest.h>

#include "base/wait.h"
#include "device/class_device.h"
#include "device/hid_link.h"
#include "lang/own_texts.h"
#include "program_fixture.h"
#include "shell/registry.h"
#include "sim/sim_transport.h"
#include "sim/virtual_keyboard.h"

namespace z310 {
namespace {

// The program started with "Simulate" and the given words on a fake clock; trayHost is what
// the desktop answers when asked for a tray host.
class StartWindowTest : public test::FakeClockFirst, public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        form_.SetTrayHostProbe([this] { return trayHost_; });
    }
    // plugged: whether the virtual keyboard is there when the devices start.
    void Start(QStringList words, bool plugged = true) {
        words << "Simulate";
        ASSERT_TRUE(form_.Construct(channel_, words));
        if (!plugged) Keyboard().Unplug();
        form_.PostCreateStart();
        ASSERT_TRUE(form_.HasMainSkin());
    }
    static sim::VirtualKeyboard& Keyboard() {
        return dynamic_cast<sim::SimTransport*>(TheHidTransport())->Keyboard();
    }
    void Replug(bool plugged) {
        if (plugged)
            Keyboard().Plug();
        else
            Keyboard().Unplug();
        Registry().HandleDeviceChange();
    }
    void SecondStart() { form_.HandleShellMessage(WM_SHELL_SHOW, ShellCodeNormal, ShellMarker); }
    QString Caption(const char* element) const {
        return form_.MainSkin()->FindButton(element)->caption;
    }
    bool Enabled(const char* element) const { return form_.MainSkin()->IsEnabled(element); }
    void ExpectWithoutKeyboard() {
        EXPECT_TRUE(form_.isVisible());
        EXPECT_TRUE(form_.ShownWithoutKeyboard());
        EXPECT_EQ(Caption("Device Caption"), OwnLanguageText(OwnText::NoKeyboard));
        EXPECT_EQ(Caption("Not Support Caption"), OwnLanguageText(OwnText::NoKeyboardHowTo));
        for (const char* off : {"Page1", "Page2", "Page3", "Ok", "Apply", "Import", "Light Sync",
                                "Profile Management"})
            EXPECT_FALSE(Enabled(off)) << off;
        for (const char* on : {"Exit", "Min", "Help", "Language"}) EXPECT_TRUE(Enabled(on)) << on;
    }
    void ExpectWithKeyboard() {
        EXPECT_TRUE(form_.isVisible());
        EXPECT_FALSE(form_.ShownWithoutKeyboard());
        EXPECT_EQ(Caption("Device Caption"), Registry().Current()->ModelName());
        for (const char* on : {"Page1", "Page2", "Page3", "Ok", "Apply", "Import", "Light Sync"})
            EXPECT_TRUE(Enabled(on)) << on;
    }

    bool trayHost_ = false;
};

TEST_F(StartWindowTest, NoTrayNoKeyboardShowsTheWindowUntilOneConnects) {
    Start({}, false);
    ExpectWithoutKeyboard();
    Replug(true);
    ExpectWithKeyboard();
    EXPECT_EQ(Caption("Not Support Caption"), "");
}

TEST_F(StartWindowTest, NoTraySecondStartShowsTheWindowWithoutKeyboard) {
    Start({});
    ExpectWithKeyboard();
    Replug(false);
    EXPECT_FALSE(form_.isVisible());  // as with a tray: the window goes with the keyboard
    SecondStart();
    ExpectWithoutKeyboard();
    form_.close();  // the skin's Exit: hidden, and a start shows it again
    EXPECT_FALSE(form_.isVisible());
    SecondStart();
    ExpectWithoutKeyboard();
}

TEST_F(StartWindowTest, WithATrayHostNothingShowsWithoutKeyboard) {
    trayHost_ = true;
    Start({}, false);
    EXPECT_FALSE(form_.isVisible());
    SecondStart();
    EXPECT_FALSE(form_.isVisible());
    Replug(true);
    ExpectWithKeyboard();  // the first connection opens it, as ever
}

// "Hide" waits for a tray host that may come up after the program.
struct HideCase {
    const char* name;
    bool plugged;
    double trayAfterMs;  // < 0: never
    bool shown;
};

class HideWaitTest : public StartWindowTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HideWaitTest, WaitsTenSecondsForATrayHost) {
    const HideCase& c = GetParam();
    Start({"Hide"}, c.plugged);
    FakeClock& fake = clock.clock();
    const double start = fake.NowMs();
    auto until = [&](double ms) {
        while (fake.NowMs() - start < ms) {
            trayHost_ = c.trayAfterMs >= 0 && fake.NowMs() - start >= c.trayAfterMs;
            fake.Advance(50);
        }
    };
    until(9900);
    EXPECT_FALSE(form_.isVisible());
    until(10600);
    EXPECT_EQ(form_.isVisible(), c.shown);
    EXPECT_EQ(form_.ShownWithoutKeyboard(), c.shown && !c.plugged);
}

INSTANTIATE_TEST_SUITE_P(Desktops, HideWaitTest,
                         ::testing::Values(HideCase{"TrayComesKeyboardThere", true, 4000, false},
                                           HideCase{"TrayComesNoKeyboard", false, 9000, false},
                                           HideCase{"NoTrayKeyboardThere", true, -1, true},
                                           HideCase{"NoTrayNoKeyboard", false, -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a session without X11 lacks stands in the status line where no balloon can say it,
// below what the keyboard itself has to say.
TEST_F(StartWindowTest, NoTrayTellsTheSessionLimitsInTheStatusLine) {
    form_.SetSessionWithoutX11(true);
    Start({});
    ExpectWithKeyboard();
    const QString told = Caption("Not Support Caption");
    EXPECT_TRUE(told == OwnLanguageText(OwnText::WithoutX11) ||
                told == OwnLanguageText(OwnText::WithoutX11SwitchingWorks))
        << told.toStdString();
    Replug(false);
    SecondStart();
    EXPECT_EQ(Caption("Not Support Caption"), OwnLanguageText(OwnText::NoKeyboardHowTo));
    Replug(true);
    EXPECT_EQ(Caption("Not Support Caption"), told);
}

// With a tray host a balloon says it; the status line stays as the keyboard has it.
TEST_F(StartWindowTest, WithATrayHostTheStatusLineKeepsToTheKeyboard) {
    trayHost_ = true;
    form_.SetSessionWithoutX11(true);
    Start({});
    ExpectWithKeyboard();
    EXPECT_EQ(Caption("Not Support Caption"), "");
}

}  // namespace
}  // namespace z310
