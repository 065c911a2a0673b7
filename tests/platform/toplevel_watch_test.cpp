// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The Wayland watcher against a headless sway: the foreign toplevel list of a wlroots
// compositor, windows known by their application ids.
#include "platform/wayland/toplevel_watch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <vector>

#include "../support/sway_rig.h"

namespace z310 {
namespace {

class ToplevelWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // WhyNot is empty only when the headless sway could be started; otherwise it gives the
        // reason for skipping.
        if (!sway_.WhyNot().isEmpty()) GTEST_SKIP() << sway_.WhyNot().toStdString();
    }
    std::unique_ptr<test::WaylandWindow> Window(const QString& appId) {
        // A helper client shows one toplevel with the given application id on sway's socket.
        auto w = std::make_unique<test::WaylandWindow>(
            QStringLiteral(Z310_TEST_DIR "/wayland_window"), sway_.Socket(), appId);
        EXPECT_TRUE(w->Mapped()) << appId.toStdString();
        return w;
    }
    void StartWatch() {
        watch_ = WaylandToplevelWatch::Open(sway_.Socket());
        ASSERT_NE(watch_, nullptr);
        // Added windows record "+appId" and their id; removals are matched back to a name through
        // ids_, so an id that was never reported adds nothing.
        watch_->Start(
            [this](WindowId w, const WindowOwner& o) {
                EXPECT_EQ(o.pid, 0) << "the protocol names no process";
                events_.push_back("+" + o.appId);
                ids_[o.appId] = w;
            },
            [this](WindowId w) {
                for (const auto& [appId, id] : ids_)
                    if (id == w) events_.push_back("-" + appId);
            });
    }
    bool EventsBecome(const QStringList& wanted) {
        // Qt events are processed on each poll so the watcher can deliver its callbacks.
        return test::WaitFor([&] {
            QCoreApplication::processEvents();
            return events_ == wanted;
        });
    }

    test::Sway sway_;
    std::unique_ptr<WaylandToplevelWatch> watch_;
    QStringList events_;
    std::map<QString, WindowId> ids_;
};

TEST_F(ToplevelWatchTest, WindowsComeAndGo) {
    // Exists before the watch starts, so it must never appear as new; since it never enters ids_,
    // its close below cannot add an event either.
    auto early = Window("early.app");
    StartWatch();
    auto racer = Window("racer");
    auto other = Window("com.example.Other");
    EXPECT_TRUE(EventsBecome({"+racer", "+com.example.Other"}))
        << "the window there before is known, not new: " << events_.join(' ').toStdString();
    EXPECT_NE(ids_["racer"], ids_["com.example.Other"]);
    racer->Close();
    EXPECT_TRUE(EventsBecome({"+racer", "+com.example.Other", "-racer"}))
        << events_.join(' ').toStdString();
    early->Close();
    other->Close();
    EXPECT_TRUE(EventsBecome({"+racer", "+com.example.Other", "-racer", "-com.example.Other"}))
        << events_.join(' ').toStdString();
}

TEST_F(ToplevelWatchTest, ACompositorThatGoesTakesItsWindows) {
    StartWatch();
    auto racer = Window("racer");
    ASSERT_TRUE(EventsBecome({"+racer"})) << events_.join(' ').toStdString();
    // Stopping the compositor must report each of its windows as removed.
    sway_.Stop();
    EXPECT_TRUE(EventsBecome({"+racer", "-racer"})) << events_.join(' ').toStdString();
}

// What sway does not do: toplevels without an application id, ids that change, a list that
// ends. A compositor of the test's own plays them (tests/support/scripted_toplevels).
class ScriptedToplevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The compositor's stderr shows up in the test's own output.
        compositor_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        compositor_.start(QStringLiteral(Z310_TEST_DIR "/scripted_toplevels"), {Socket()});
        ASSERT_TRUE(compositor_.waitForStarted(5000));
        // The compositor prints "ready" once it listens on the socket.
        ASSERT_TRUE(NextLine("ready"));
    }
    void TearDown() override {
        // The watcher is dropped first so that it disconnects before the compositor goes; closing
        // stdin then asks the compositor to exit, and it is killed after 5 s.
        watch_.reset();
        compositor_.closeWriteChannel();
        if (!compositor_.waitForFinished(5000)) compositor_.kill();
    }
    QString Socket() const { return dir_.filePath("wayland-scripted"); }
    bool NextLine(const QByteArray& wanted) {
        return compositor_.waitForReadyRead(5000) && compositor_.readLine().trimmed() == wanted;
    }
    // The compositor has sent the command's events: they are there once the watcher reads.
    void Play(const QByteArray& command) {
        compositor_.write(command + "\n");
        ASSERT_TRUE(NextLine("ok")) << command.constData();
    }
    void StartWatch() {
        watch_ = WaylandToplevelWatch::Open(Socket());
        ASSERT_NE(watch_, nullptr);
        watch_->Start(
            [this](WindowId w, const WindowOwner& o) { events_ << Event('+', w, o.appId); },
            [this](WindowId w) { events_ << Event('-', w, QString()); });
    }
    static QString Event(char sign, WindowId w, const QString& appId) {
        // For example, ('-', 3, "") gives "-3 ", and the trim makes it "-3".
        return QString("%1%2 %3").arg(sign).arg(w).arg(appId).trimmed();
    }
    bool EventsBecome(const QStringList& wanted) {
        return test::WaitFor([&] {
            QCoreApplication::processEvents();
            return events_ == wanted;
        });
    }

    QTemporaryDir dir_;
    QProcess compositor_;
    std::unique_ptr<WaylandToplevelWatch> watch_;
    QStringList events_;
};

TEST_F(ScriptedToplevelsTest, ApplicationIdsThatComeLateOrChange) {
    // Open before the watch, so it is known from the start and never reported as added.
    Play("open 1 early");
    StartWatch();
    // Has no application id, so it is not reported until one arrives.
    Play("open 2");
    Play("open 3 racer");
    ASSERT_TRUE(EventsBecome({"+3 racer"}))
        << "no id, nothing to match: " << events_.join(", ").toStdString();
    Play("app-id 2 late");
    Play("app-id 3 com.example.Other");
    Play("close 2");
    // A changed id is reported as the old one removed and then a new add under the same window id.
    EXPECT_TRUE(EventsBecome({"+3 racer", "+2 late", "-3", "+3 com.example.Other", "-2"}))
        << events_.join(", ").toStdString();
    Play("close 1");
    EXPECT_TRUE(EventsBecome({"+3 racer", "+2 late", "-3", "+3 com.example.Other", "-2", "-1"}))
        << "known from the start, gone now: " << events_.join(", ").toStdString();
}

TEST_F(ScriptedToplevelsTest, AListThatEndsTellsNoMore) {
    StartWatch();
    Play("open 1 racer");
    ASSERT_TRUE(EventsBecome({"+1 racer"}));
    // Once the list has finished, no new toplevels are reported, though toplevels already reported
    // still report their close.
    Play("finish");
    Play("open 2 later");
    // The toplevels it told of still say when they close; this comes after the one above.
    Play("close 1");
    EXPECT_TRUE(EventsBecome({"+1 racer", "-1"})) << events_.join(", ").toStdString();
}

TEST(ToplevelWatchOpen, NothingWithoutACompositor) {
    QTemporaryDir dir;
    // The socket path lies in an empty temporary folder, so nothing answers and Open returns
    // nullptr.
    EXPECT_EQ(WaylandToplevelWatch::Open(dir.filePath("wayland-9")), nullptr);
}

}  // namespace
}  // namespace z310
