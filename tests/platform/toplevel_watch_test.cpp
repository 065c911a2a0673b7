// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The Wayland watcher against a headless sway: the foreign toplevel list of a wlroots
// compositor, windows known by their application ids.
#include "platform/wayland/toplevel_watch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>
#include <vector>

#include "../support/sway_rig.h"

namespace z310 {
namespace {

class ToplevelWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sway_.WhyNot().isEmpty()) GTEST_SKIP() << sway_.WhyNot().toStdString();
    }
    std::unique_ptr<test::WaylandWindow> Window(const QString& appId) {
        auto w = std::make_unique<test::WaylandWindow>(
            QStringLiteral(Z310_TEST_DIR "/wayland_window"), sway_.Socket(), appId);
        EXPECT_TRUE(w->Mapped()) << appId.toStdString();
        return w;
    }
    void StartWatch() {
        watch_ = WaylandToplevelWatch::Open(sway_.Socket());
        ASSERT_NE(watch_, nullptr);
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
    sway_.Stop();
    EXPECT_TRUE(EventsBecome({"+racer", "-racer"})) << events_.join(' ').toStdString();
}

TEST(ToplevelWatchOpen, NothingWithoutACompositor) {
    QTemporaryDir dir;
    EXPECT_EQ(WaylandToplevelWatch::Open(dir.filePath("wayland-9")), nullptr);
}

}  // namespace
}  // namespace z310
