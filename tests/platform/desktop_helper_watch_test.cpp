// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The service the GNOME Shell extension and the KWin script report to, on a private session
// bus (the test runs under dbus-run-session), with a stand-in for the helpers.
#include "platform/desktop_helper_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <map>
#include <optional>

#include "../support/test_env.h"

namespace z310 {
namespace {

// Each test opens its own watch service on the bus and records the windows it reports opened, with
// their pids, and closed. Helpers are separate named connections, so the service can tell them
// apart and can see one leave.
class DesktopHelperWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips rather than fails where no session bus exists.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (the test command runs this under dbus-run-session)";
        watch_ = DesktopHelperWatch::Open();
        ASSERT_NE(watch_, nullptr);
        // opened_ keeps the last pid per window, while closed_ keeps every close in order, so a
        // repeated close would show.
        watch_->Start([this](WindowId w, const WindowOwner& o) { opened_[w] = o.pid; },
                      [this](WindowId w) { closed_.push_back(w); });
    }
    void TearDown() override {
        watch_.reset();
        // Qt reuses a named connection while it exists, so each name is dropped here to give the
        // next test fresh helpers.
        for (const QString& name : helpers_) QDBusConnection::disconnectFromBus(name);
    }
    // A helper's own connection to the bus, as gnome-shell or kwin has one.
    QDBusConnection Helper(const QString& name) {
        helpers_ << name;
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }
    // The call's error name, empty when it succeeded.
    QString Call(QDBusConnection helper, const QString& method, const QVariantList& args) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(kHelperService, kHelperPath, kHelperInterface, method);
        m.setArguments(args);
        // The call is asynchronous and this loop pumps events until it finishes, because the
        // service answering it runs in this process and is driven by this event loop.
        QDBusPendingCall call = helper.asyncCall(m);
        EXPECT_TRUE(test::WaitFor([&] {
            QCoreApplication::processEvents();
            return call.isFinished();
        }));
        // Returns the D-Bus error name, for example InvalidArgs, or empty on success.
        return call.isError() ? call.error().name() : QString();
    }
    bool Closed(WindowId w) {
        return test::WaitFor([&] {
            QCoreApplication::processEvents();
            return std::find(closed_.begin(), closed_.end(), w) != closed_.end();
        });
    }

    std::unique_ptr<DesktopHelperWatch> watch_;
    std::map<WindowId, pid_t> opened_;
    std::vector<WindowId> closed_;
    QStringList helpers_;
};

// The pid may come as any whole-number type, even a double with no fraction, but must be positive
// and fit a pid. Fractions, text, no pid, an empty or 300-character name, or another method are
// refused with the listed error, and nothing is reported.
TEST_F(DesktopHelperWatchTest, WhatTheHelpersSend) {
    const QString invalid = "org.freedesktop.DBus.Error.InvalidArgs";
    const struct {
        const char* what;
        QString method;
        QVariantList args;
        QString error;
        pid_t pid;  // reported, 0 for none
    } cases[] = {
        {"GNOME: (su)", "WindowOpened", {"101", 4242u}, "", 4242},
        {"KWin: numbers as int", "WindowOpened", {"{uuid-1}", 4343}, "", 4343},
        {"as a double", "WindowOpened", {"w3", 4444.0}, "", 4444},
        {"as a 64-bit number", "WindowOpened", {"w4", qlonglong(4545)}, "", 4545},
        {"a fraction", "WindowOpened", {"w5", 46.5}, invalid, 0},
        {"no process", "WindowOpened", {"w6", 0u}, invalid, 0},
        {"negative", "WindowOpened", {"w7", -1}, invalid, 0},
        {"beyond a pid", "WindowOpened", {"w8", qulonglong(1) << 40}, invalid, 0},
        {"pid as text", "WindowOpened", {"w9", "4242"}, invalid, 0},
        {"no pid", "WindowOpened", {"w10"}, invalid, 0},
        {"empty name", "WindowOpened", {"", 4242u}, invalid, 0},
        {"name too long", "WindowOpened", {QString(300, 'x'), 4242u}, invalid, 0},
        {"unknown method", "Activate", {"101"}, "org.freedesktop.DBus.Error.UnknownMethod", 0},
    };
    QDBusConnection helper = Helper("gnome-shell stand-in");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opened_.clear();
        EXPECT_EQ(Call(helper, c.method, c.args), c.error);
        // A nonzero pid means exactly one open was reported, carrying that pid.
        if (c.pid) {
            ASSERT_EQ(opened_.size(), 1u);
            EXPECT_EQ(opened_.begin()->second, c.pid);
        } else {
            EXPECT_TRUE(opened_.empty());
        }
    }
}

TEST_F(DesktopHelperWatchTest, WindowsCloseOnceAndGoWithTheirHelper) {
    auto shell = std::make_optional(Helper("gnome-shell stand-in"));
    QDBusConnection kwin = Helper("kwin stand-in");
    // Window names belong to their helper: a repeat from the same helper adds nothing, while the
    // same "1" from KWin is a new window, so three are open.
    ASSERT_EQ(Call(*shell, "WindowOpened", {"1", 4242u}), "");
    ASSERT_EQ(Call(*shell, "WindowOpened", {"1", 4242u}), "") << "told twice";
    ASSERT_EQ(Call(kwin, "WindowOpened", {"1", 4343}), "") << "another helper's own names";
    ASSERT_EQ(Call(*shell, "WindowOpened", {"2", 4242u}), "");
    ASSERT_EQ(opened_.size(), 3u);
    std::map<pid_t, std::vector<WindowId>> byPid;
    // Groups the watch's own WindowIds by pid, since the tests cannot predict those ids from the
    // name strings.
    for (const auto& [w, pid] : opened_) byPid[pid].push_back(w);

    // KWin's "1" closes only KWin's window. A second close, an unknown name and a non-string
    // argument add nothing.
    EXPECT_EQ(Call(kwin, "WindowClosed", {"1"}), "");
    EXPECT_EQ(closed_, std::vector<WindowId>{byPid[4343][0]});
    EXPECT_EQ(Call(kwin, "WindowClosed", {"1"}), "") << "closed before: nothing more";
    EXPECT_EQ(Call(kwin, "WindowClosed", {"never opened"}), "");
    EXPECT_EQ(Call(kwin, "WindowClosed", {42}), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(closed_.size(), 1u);

    // The shell restarts: its windows are gone with it.
    shell.reset();
    // Dropping the connection makes that helper leave the bus; the watch then closes each of its
    // windows without any WindowClosed call.
    QDBusConnection::disconnectFromBus("gnome-shell stand-in");
    EXPECT_TRUE(Closed(byPid[4242][0]));
    EXPECT_TRUE(Closed(byPid[4242][1]));
    EXPECT_EQ(closed_.size(), 3u);
}

TEST_F(DesktopHelperWatchTest, OneServiceOnTheBus) {
    // As a second instance of the program would try.
    EXPECT_EQ(DesktopHelperWatch::Open(Helper("second program")), nullptr) << "the name is taken";
}

// The shipped helpers call what the program answers.
TEST(DesktopHelpers, CallTheProgramsService) {
    // Each shipped script must name the service, path, interface and both methods in single or
    // double quotes, keeping the scripts in step with these constants.
    for (const char* file : {"data/gnome-shell/z310-config@corvanta.com/extension.js",
                             "data/kwin/z310-config-windows/contents/code/main.js"}) {
        SCOPED_TRACE(file);
        const QString text =
            QString::fromUtf8(test::ReadAll(QStringLiteral(Z310_SOURCE_DIR "/") + file));
        ASSERT_FALSE(text.isEmpty());
        for (const char* name :
             {kHelperService, kHelperPath, kHelperInterface, "WindowOpened", "WindowClosed"})
            EXPECT_TRUE(text.contains(QString::fromLatin1("'") + name + "'") ||
                        text.contains(QString::fromLatin1("\"") + name + "\""))
                << name;
    }
}

// Entries of a colon-separated list are matched whole, so ubuntu:GNOME counts while a longer name
// that only starts with GNOME does not; an empty list gives false.
TEST(DesktopHelpers, OnlyWhereTheDesktopHasOne) {
    EXPECT_TRUE(HasDesktopHelper("GNOME"));
    EXPECT_TRUE(HasDesktopHelper("ubuntu:GNOME"));
    EXPECT_TRUE(HasDesktopHelper("KDE"));
    EXPECT_FALSE(HasDesktopHelper("sway"));
    EXPECT_FALSE(HasDesktopHelper("GNOME-Flashback-like"));
    EXPECT_FALSE(HasDesktopHelper(""));
}

}  // namespace
}  // namespace z310
