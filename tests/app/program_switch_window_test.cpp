// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Automatic profile switching of the real program under an X server, without a window
// manager and under one that frames windows, and under sway: another program's window comes
// and goes.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstring>

#include "../support/sway_rig.h"
#include "base/utf16le.h"
#include "model/profile_record.h"
#include "platform/desktop_helper_watch.h"
#include "sim/keyboard_firmware.h"
#include "window_fixture.h"

namespace z310 {
namespace {

constexpr uint8_t kBrightnessOfProfile1 = 1;
constexpr uint8_t kBrightnessOfProfile3 = 3;

class ProgramSwitchWindowTest : public test::WindowTest {
protected:
    void SetUp() override {}
    // Like Start, for a program that shows no window; in a Wayland session without X11
    // when the variables name a Wayland display.
    void StartHidden(const std::map<QString, QString>& variables = {}) {
        const QString exe = folder_.filePath("z310-config");
        ASSERT_TRUE(test::InstallProgramCopy(folder_.path(), {"z310-config"}));
        QDir().mkpath(Config());
        test::WriteAll(folder_.path() + "/config/config_main.ini", "[Setting]\r\nLanguage=0\r\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        if (variables.count("WAYLAND_DISPLAY")) {
            env.remove("DISPLAY");
            // Its windows aside: it shows none, and watches the desktop's windows itself.
            env.insert("QT_QPA_PLATFORM", "offscreen");
        }
        for (const auto& [name, value] : variables) env.insert(name, value);
        env.insert("Z310_SIM_TRACE", Trace());
        env.insert("Z310_SIM_STATE", State());
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start(exe, {"Simulate", "Hide"});
        ASSERT_TRUE(program_.waitForStarted(5000));
        ASSERT_TRUE(test::WaitFor([&] { return QFileInfo(Trace()).size() > 0; }, 10000));
        ASSERT_TRUE(WaitForQuietTrace());
    }
    static ProfileRecord WriteProfile(const QString& path, int index, uint8_t brightness,
                                      const QString& program) {
        ProfileRecord record;
        BuildDefaultRecord(record, index);
        record.settingsBlock[settings_block::kBrightness] = brightness;
        WriteUtf16Le(record.programPath.data(), kPathUnits, program.toStdU16String());
        RefreshRecordBlockImages(record);
        SealRecord(record);
        test::WriteAll(path,
                       QByteArray(reinterpret_cast<const char*>(&record), ProfileRecord::kSize));
        return record;
    }
    // The keyboard starts out running profile 1.
    void WriteKeyboardMemory(const ProfileRecord& profile1) const {
        sim::KeyboardFirmware::Memory memory = sim::KeyboardFirmware::FactoryImage();
        std::memcpy(memory.data(), profile1.settingsBlock.data(), profile1.settingsBlock.size());
        test::WriteAll(State(), QByteArray(reinterpret_cast<const char*>(memory.data()),
                                           static_cast<qsizetype>(memory.size())));
    }
    // The brightness the keyboard's settings block holds, once it is the wanted one.
    bool KeyboardBrightnessBecomes(uint8_t wanted) const {
        return test::WaitFor(
            [&] {
                const QByteArray memory = test::ReadAll(State());
                return memory.size() == qsizetype(sim::KeyboardFirmware::Memory().size()) &&
                       uint8_t(memory[settings_block::kBrightness]) == wanted;
            },
            10000);
    }
    // A copy of PROGRAM as the game of profile 3, the keyboard on profile 1, and the program
    // started.
    QString SetUpGame(const QString& program, const std::map<QString, QString>& variables = {}) {
        const QString game = folder_.filePath("games/Racer");
        QDir().mkpath(folder_.filePath("games"));
        EXPECT_TRUE(QFile::copy(program, game));
        QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(Config());
        WriteKeyboardMemory(
            WriteProfile(Config() + "Default1.Z310", 0, kBrightnessOfProfile1, QString()));
        // Letter case differs from the real path: matching ignores it.
        WriteProfile(Config() + "Default3.Z310", 2, kBrightnessOfProfile3,
                     game.toUpper().replace(folder_.path().toUpper(), folder_.path()));
        StartHidden(variables);
        EXPECT_TRUE(KeyboardBrightnessBecomes(kBrightnessOfProfile1));
        return game;
    }
    // A copy of an ordinary X program that does not set _NET_WM_PID, tied to profile 3:
    // its window switches to profile 3, and closing it back to profile 1.
    void GameWindowSwitchesAndBack() {
        const QString game = SetUpGame(Z310_TEST_DIR "/typing_target");
        if (HasFailure()) return;

        QProcess target;
        target.start(game, {folder_.filePath("typed.txt")});
        ASSERT_TRUE(target.waitForStarted(5000));
        EXPECT_TRUE(KeyboardBrightnessBecomes(kBrightnessOfProfile3));
        target.kill();
        target.waitForFinished(5000);
        EXPECT_TRUE(KeyboardBrightnessBecomes(kBrightnessOfProfile1));
    }
};

TEST_F(ProgramSwitchWindowTest, AnotherProgramsWindowSwitchesToItsProfileAndBack) {
    GameWindowSwitchesAndBack();
}

// A window manager that reparents into frames and keeps no client list: the game's window
// is found inside its frame by its WM_STATE.
TEST_F(ProgramSwitchWindowTest, UnderAReparentingWindowManagerWithoutAClientList) {
    QProcess wm;
    wm.start(QStringLiteral(Z310_TEST_DIR "/frame_wm"), {});
    ASSERT_TRUE(wm.waitForStarted(5000));
    ASSERT_TRUE(wm.waitForReadyRead(5000));
    ASSERT_EQ(wm.readLine().trimmed(), "ready");
    GameWindowSwitchesAndBack();
    wm.kill();
    wm.waitForFinished(5000);
}

// sway lists its toplevels with their application ids: the game's "racer" names the file
// of profile 3's program.
TEST_F(ProgramSwitchWindowTest, UnderSwayThroughItsToplevelList) {
    test::Sway sway;
    if (!sway.WhyNot().isEmpty()) GTEST_SKIP() << sway.WhyNot().toStdString();
    const QString game =
        SetUpGame(Z310_TEST_DIR "/wayland_window", {{"WAYLAND_DISPLAY", sway.Socket()}});
    if (HasFailure()) return;
    {
        test::WaylandWindow window(game, sway.Socket(), "racer");
        ASSERT_TRUE(window.Mapped());
        EXPECT_TRUE(KeyboardBrightnessBecomes(kBrightnessOfProfile3));
    }
    EXPECT_TRUE(KeyboardBrightnessBecomes(kBrightnessOfProfile1));
}

// GNOME on Wayland: its Shell extension reports windows with their processes on the
// session bus; a stand-in sends what it sends.
TEST_F(ProgramSwitchWindowTest, OnGnomeThroughItsHelper) {
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(bus.waitForStarted(5000) && bus.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(bus.readLine().trimmed());
    const QString game = SetUpGame("/bin/sleep", {{"WAYLAND_DISPLAY", runtime_.filePath("none")},
                                                  {"XDG_CURRENT_DESKTOP", "GNOME"},
                                                  {"DBUS_SESSION_BUS_ADDRESS", address}});
    if (HasFailure()) return;
    QProcess target;
    target.start(game, {"60"});
    ASSERT_TRUE(target.waitForStarted(5000));
    {
        QDBusConnection shell = QDBusConnection::connectToBus(address, "gnome-shell stand-in");
        const auto call = [&](const QString& method, const QVariantList& args) {
            QDBusMessage m = QDBusMessage::createMethodCall(kHelperService, kHelperPath,
                                                            kHelperInterface, method);
            m.setArguments(args);
            return shell.call(m, QDBus::Block, 5000);
        };
        EXPECT_EQ(call("WindowOpened", {"7", uint(target.processId())}).type(),
                  QDBusMessage::ReplyMessage);
        EXPECT_TRUE(KeyboardBrightnessBecomes(kBrightnessOfProfile3));
        EXPECT_EQ(call("WindowClosed", {"7"}).type(), QDBusMessage::ReplyMessage);
        EXPECT_TRUE(KeyboardBrightnessBecomes(kBrightnessOfProfile1));
    }
    QDBusConnection::disconnectFromBus("gnome-shell stand-in");
    target.kill();
    target.waitForFinished(5000);
    program_.terminate();
    program_.waitForFinished(10000);
    bus.kill();
    bus.waitForFinished(5000);
}

}  // namespace
}  // namespace z310
