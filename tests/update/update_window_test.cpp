// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The update window of the real program under the test command's X server: a keyboard with
// older firmware is counted on the main window, listed, ticked and flashed by pointer clicks.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>

#include "../app/window_fixture.h"
#include "sim/trace_analysis.h"

namespace z310 {
namespace {

using test::SkinLayout;

constexpr int kBootData = 5;
constexpr int kBootCommand = 6;
constexpr int kWrite = 0x82;
constexpr int kVerify = 0x83;
constexpr int kRestart = 0x84;
constexpr int kImageChunks = 211;
// Where a row's tick box lies from the row's left edge.
constexpr int kTickBoxX = 12;
// White pixels a drawn digit has at least.
constexpr int kCountPixels = 5;

class UpdateWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        extraEnvironment_["Z310_SIM_VERSION"] = "5";
        extraEnvironment_["Z310_SIM_CONTROL"] = Control();
    }
    QString Control() const { return folder_.path() + "/control"; }
    void Send(const char* line) const {
        const int fd = ::open(QFile::encodeName(Control()).constData(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        const auto n = ::write(fd, line, std::strlen(line));
        ::close(fd);
        ASSERT_EQ(n, static_cast<ssize_t>(std::strlen(line)));
    }
    // The program's window of the update skins' size (the element hint is a window, too).
    QString UpdateWindow() const {
        const QSize size = list_.Normal().size();
        for (const QString& w : Windows())
            if (Geometry(w).size() == size) return w;
        return {};
    }
    // Whether the main window's "Update Tool" shows a count: its number is drawn in white in
    // the element's upper right quarter, where the plain picture has no white. The pointer is
    // moved off first.
    bool ShowsCount() const {
        test::Output("xdotool", {"mousemove", "0", "0"});
        QThread::msleep(300);
        const QImage shot = Grab(MainWindow());
        const QImage plain(test::BuiltProgramFolder() + "skins/Main_UpdateToolButton_normal.bmp");
        const QRect r = main_.Rect("Update Tool");
        auto white = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
        int inShot = 0, inPicture = 0;
        for (int y = 0; y < r.height() / 2; ++y)
            for (int x = r.width() / 2; x < r.width(); ++x) {
                inShot += white(shot.pixel(r.x() + x, r.y() + y));
                inPicture += white(plain.pixel(x, y));
            }
        return inShot > inPicture + kCountPixels;
    }
    // Starts the program and flashes its keyboard with the fault armed that keeps it away
    // after the restart. Returns the update window once the restart is sent (from then on the
    // flasher waits for a keyboard that never comes back), or nothing.
    QString StartFlashThatNeverReturns() {
        Start({"Simulate"});
        Send("fault no-return\n");
        Click(MainWindow(), main_.Centre("Update Tool"));
        if (!test::WaitFor([&] { return !UpdateWindow().isEmpty(); })) return {};
        const QString window = UpdateWindow();
        if (!TickRow(window) || !Clicked(window, list_, "Update")) return {};
        const bool restartSent = test::WaitFor(
            [&] {
                for (const auto& [report, command] : BootRequestsSince(0))
                    if (report == kBootData && command == kRestart) return true;
                return false;
            },
            30000);
        return restartSent ? window : QString();
    }
    // Boot loader requests after the first n trace lines: report id and command.
    std::vector<std::pair<int, int>> BootRequestsSince(size_t n) const {
        std::vector<std::pair<int, int>> out;
        const auto events = sim::ReadTrace(Trace());
        for (size_t i = n; i < events.size(); ++i) {
            const sim::TraceEvent& e = events[i];
            if (!e.toDevice || e.kind != "set-feature" || e.bytes.size() < 2) continue;
            if (e.bytes[0] == kBootCommand) out.emplace_back(kBootCommand, 0);
            if (e.bytes[0] == kBootData) out.emplace_back(kBootData, e.bytes[1]);
        }
        return out;
    }
    // The pointer comes onto the element before the button goes down, as a user's does: a
    // window that just came up has seen no pointer yet.
    static bool Clicked(const QString& window, const SkinLayout& skin, const char* element) {
        return ClickedAt(window, skin.Centre(element));
    }
    // A row takes the width of its text: it is clicked on its tick box.
    bool TickRow(const QString& window) const {
        const QRect row = list_.Rect("DeviceSel1");
        return ClickedAt(window, QPoint(row.left() + kTickBoxX, row.center().y()));
    }
    static bool ClickedAt(const QString& window, QPoint at) {
        if (at.x() < 0) return false;
        const QRect g = Geometry(window);
        for (const int step : {4, 0}) {
            test::Output("xdotool", {"mousemove", QString::number(g.x() + at.x() - step),
                                     QString::number(g.y() + at.y())});
            QThread::msleep(150);
        }
        test::Output("xdotool", {"click", "1"});
        QThread::msleep(400);
        return true;
    }

    SkinLayout list_{"skin_update_hint.ini"};
    SkinLayout firmware_{"skin_update_exe.ini"};
};

TEST_F(UpdateWindowTest, OlderKeyboardIsCountedListedAndFlashed) {
    Start({"Simulate"});
    ASSERT_TRUE(test::WaitFor([&] { return ShowsCount(); })) << "the update element shows no count";
    const size_t before = sim::ReadTrace(Trace()).size();

    Click(MainWindow(), main_.Centre("Update Tool"));
    ASSERT_TRUE(test::WaitFor([&] { return !UpdateWindow().isEmpty(); }));
    const QString window = UpdateWindow();
    ASSERT_TRUE(TickRow(window));
    ASSERT_TRUE(Clicked(window, list_, "Update"));

    // Handshake, start, erase, the image written and verified, restart; then back again.
    ASSERT_TRUE(test::WaitFor(
        [&] {
            const auto events = sim::ReadTrace(Trace());
            for (size_t i = before; i < events.size(); ++i)
                if (events[i].kind == "plug") return true;
            return false;
        },
        30000));
    ASSERT_TRUE(WaitForQuietTrace());
    const auto requests = BootRequestsSince(before);
    std::vector<std::pair<int, int>> expected(9, {kBootCommand, 0});
    expected.insert(expected.end(), {{kBootData, 0x80}, {kBootData, 0x81}});
    expected.insert(expected.end(), kImageChunks, {kBootData, kWrite});
    expected.insert(expected.end(), kImageChunks, {kBootData, kVerify});
    expected.push_back({kBootData, kRestart});
    EXPECT_EQ(requests, expected);

    // The page stays up with the last state; the keyboard is back with the new firmware, so
    // nothing is counted any more.
    EXPECT_EQ(UpdateWindow(), window);
    ASSERT_TRUE(Clicked(window, firmware_, "Close"));
    ASSERT_TRUE(test::WaitFor([&] { return UpdateWindow().isEmpty(); }));
    ASSERT_TRUE(test::WaitFor([&] { return !ShowsCount(); }))
        << "the update element still shows a count";
}

// The cases that wait out the flasher's 30 s for the keyboard to come back.
class UpdateWindowFlasherWaitTest : public UpdateWindowTest {};

TEST_F(UpdateWindowFlasherWaitTest,
       KeyboardThatNeverComesBackEndsWithTheFailureAndTheProgramGoesOn) {
    const QString window = StartFlashThatNeverReturns();
    ASSERT_FALSE(window.isEmpty());
    // Close is refused while the flasher waits for the keyboard.
    ASSERT_TRUE(Clicked(window, firmware_, "Close"));
    EXPECT_EQ(UpdateWindow(), window);
    // The flasher gives the keyboard 30 s to come back; then the window may close again.
    bool closed = false;
    test::WaitFor(
        [&] {
            Clicked(window, firmware_, "Close");
            closed = UpdateWindow().isEmpty();
            return closed;
        },
        40000);
    EXPECT_TRUE(closed);
    EXPECT_EQ(program_.state(), QProcess::Running);
    // Plugged in by hand, the keyboard runs its new firmware and the program takes it up.
    const size_t before = sim::ReadTrace(Trace()).size();
    Send("plug\n");
    EXPECT_TRUE(test::WaitFor([&] {
        const auto events = sim::ReadTrace(Trace());
        for (size_t i = before; i < events.size(); ++i)
            if (events[i].toDevice && events[i].kind == "out") return true;
        return false;
    }));
    EXPECT_FALSE(ShowsCount());
}

TEST_F(UpdateWindowFlasherWaitTest, ExitFromTheSessionWaitsForTheFlasher) {
    const QString window = StartFlashThatNeverReturns();
    ASSERT_FALSE(window.isEmpty());
    program_.terminate();
    // Still running while the flasher waits for the keyboard to come back ...
    EXPECT_FALSE(program_.waitForFinished(3000));
    EXPECT_EQ(UpdateWindow(), window);
    // ... and gone once it has given up.
    EXPECT_TRUE(program_.waitForFinished(40000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
}

TEST_F(UpdateWindowFlasherWaitTest, DestroyFromASecondStartWaitsForTheFlasher) {
    const QString window = StartFlashThatNeverReturns();
    ASSERT_FALSE(window.isEmpty());
    QProcess second;
    second.setProcessEnvironment(program_.processEnvironment());
    second.start(program_.program(), {"Destroy"});
    ASSERT_TRUE(second.waitForStarted(5000));
    // Past the time after which a second start ends a running instance by force ...
    EXPECT_FALSE(program_.waitForFinished(7000));
    EXPECT_EQ(UpdateWindow(), window);
    // ... the flasher still waits for the keyboard; once it gives up, both end.
    EXPECT_TRUE(program_.waitForFinished(40000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(second.waitForFinished(10000));
}

// A flash started from the main window's Update button that loses the keyboard part-way
// shows the failure and gives Close back when it happens, with the pointer resting.
TEST_F(UpdateWindowTest, FlashThatFailsMidWriteIsDrawnWhenItFails) {
    Start({"Simulate"});
    ASSERT_TRUE(test::WaitFor([&] { return !MainWindow().isEmpty(); }));
    ASSERT_TRUE(Clicked(MainWindow(), main_, "Update Button"));
    const SkinLayout question{"skin_message.ini"};
    QString dialog;
    ASSERT_TRUE(test::WaitFor([&] {
        for (const QString& w : Windows())
            if (Geometry(w).size() == question.Normal().size()) dialog = w;
        return !dialog.isEmpty();
    }));
    ASSERT_TRUE(Clicked(dialog, question, "Ok"));
    const QString window = UpdateWindow();
    ASSERT_FALSE(window.isEmpty());
    test::Output("xdotool", {"mousemove", "0", "0"});
    auto written = [&] {
        int n = 0;
        for (const auto& [report, command] : BootRequestsSince(0))
            n += report == kBootData && command == kWrite;
        return n;
    };
    ASSERT_TRUE(test::WaitFor([&] { return written() >= kImageChunks * 3 / 10; }, 30000));
    const QRect state = firmware_.Rect("Caption State");
    const QRect close = firmware_.Rect("Close");
    const QImage writing = Grab(window);
    Send("unplug\n");
    // Drawn within a few seconds, while the pointer stays where it is.
    EXPECT_TRUE(test::WaitFor(
        [&] {
            const QImage now = Grab(window);
            return now.copy(state) != writing.copy(state) && now.copy(close) != writing.copy(close);
        },
        5000));
    EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace
}  // namespace z310
