// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The X11 watcher on the test command's X server; the test plays the window manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "../support/test_env.h"
#include "platform/x11/error_trap.h"
#include "platform/x11/window_watch.h"

// Xlib after gtest and Qt: its macros (None, Bool, Status) clash with their names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace z310 {
namespace {

constexpr long kNormal = 1;
constexpr long kIconic = 3;

class X11WindowWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        root_ = DefaultRootWindow(display_);
        wmState_ = XInternAtom(display_, "WM_STATE", False);
        clientList_ = XInternAtom(display_, "_NET_CLIENT_LIST", False);
    }
    void TearDown() override {
        watch_.reset();
        {
            XErrorTrap gone(display_);  // some were destroyed by the test
            XDeleteProperty(display_, root_, clientList_);
            for (Window w : made_) XDestroyWindow(display_, w);
        }
        XCloseDisplay(display_);
    }
    void StartWatch() {
        watch_ = X11WindowWatch::Open();
        ASSERT_NE(watch_, nullptr);
        watch_->Start([this](WindowId w, const WindowOwner& o) { created_[w] = o.pid; },
                      [this](WindowId w) { destroyed_.push_back(w); });
    }
    Window Make(Window parent, bool overrideRedirect = false) {
        XSetWindowAttributes a{};
        a.override_redirect = overrideRedirect;
        const Window w = XCreateWindow(display_, parent, 0, 0, 50, 50, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect, &a);
        made_.push_back(w);
        return w;
    }
    void SetState(Window w, long state) {
        const long data[2] = {state, 0};
        XChangeProperty(display_, w, wmState_, wmState_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data), 2);
    }
    // What a reparenting window manager does with a new client: a frame, WM_STATE, mapped.
    Window Frame(Window client) {
        const Window frame = Make(root_);
        XReparentWindow(display_, client, frame, 0, 20);
        SetState(client, kNormal);
        XMapWindow(display_, client);
        XMapWindow(display_, frame);
        XSync(display_, False);
        return frame;
    }
    // Until the watcher has reported the window (its events come in order, so everything
    // before it has been handled too).
    bool Reported(Window w) {
        return test::WaitFor(
            [&] {
                watch_->Dispatch();
                return created_.count(w) > 0;
            },
            5000);
    }
    // A new framed client as a mark in the event stream: once it is reported, so is all
    // that came before.
    bool Settled() {
        const Window mark = Make(root_);
        Frame(mark);
        return Reported(mark);
    }
    bool Gone(Window w) const {
        return std::find(destroyed_.begin(), destroyed_.end(), w) != destroyed_.end();
    }

    Display* display_ = nullptr;
    Window root_ = 0;
    Atom wmState_ = 0, clientList_ = 0;
    std::vector<Window> made_;
    std::unique_ptr<X11WindowWatch> watch_;
    std::map<WindowId, pid_t> created_;
    std::vector<WindowId> destroyed_;
};

TEST_F(X11WindowWatchTest, ClientsInFramesAreFollowedUntilTheyAreWithdrawn) {
    const Window before = Make(root_);
    Frame(before);
    StartWatch();
    const Window client = Make(root_);
    const Window frame = Frame(client);
    ASSERT_TRUE(Reported(client));
    EXPECT_EQ(created_.count(frame), 0u) << "the frame is no client";
    EXPECT_EQ(created_.count(before), 0u) << "present at the start: known, not new";
    EXPECT_EQ(created_[client], getpid()) << "no _NET_WM_PID: the X resource extension tells";

    // Into another frame, as a restarting window manager does, and iconified there.
    const Window frame2 = Make(root_);
    XReparentWindow(display_, client, root_, 0, 0);
    XReparentWindow(display_, client, frame2, 0, 20);
    XDestroyWindow(display_, frame);
    SetState(client, kIconic);
    XMapWindow(display_, frame2);
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(Gone(client)) << "moved and iconified, still there";
    EXPECT_EQ(created_.count(frame2), 0u);

    // Withdrawn: the window manager takes WM_STATE away and the frame goes.
    XUnmapWindow(display_, client);
    XDeleteProperty(display_, client, wmState_);
    XReparentWindow(display_, client, root_, 0, 0);
    XDestroyWindow(display_, frame2);
    XSync(display_, False);
    EXPECT_TRUE(test::WaitFor(
        [&] {
            watch_->Dispatch();
            return Gone(client);
        },
        5000));
    const Window framed = Make(root_);
    Frame(framed);
    ASSERT_TRUE(Reported(framed));
    XDestroyWindow(display_, framed);  // its frame stays empty a moment
    XSync(display_, False);
    EXPECT_TRUE(test::WaitFor(
        [&] {
            watch_->Dispatch();
            return Gone(framed);
        },
        5000));
}

TEST_F(X11WindowWatchTest, WithoutAWindowManagerTheMappedTopWindowsCount) {
    StartWatch();
    const Window menu = Make(root_, true);
    const Window plain = Make(root_);
    XMapWindow(display_, menu);
    XMapWindow(display_, plain);
    XSync(display_, False);
    ASSERT_TRUE(Reported(plain));
    EXPECT_EQ(created_.count(menu), 0u) << "override-redirect windows are no clients";
    XUnmapWindow(display_, plain);
    XSync(display_, False);
    EXPECT_TRUE(test::WaitFor(
        [&] {
            watch_->Dispatch();
            return Gone(plain);
        },
        5000));
}

TEST_F(X11WindowWatchTest, AClientListWins) {
    StartWatch();
    const Window listed = Make(root_);
    const Window unlisted = Make(root_);
    Frame(unlisted);
    XChangeProperty(display_, root_, clientList_, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&listed), 1);
    XSync(display_, False);
    ASSERT_TRUE(Reported(listed));
    EXPECT_EQ(created_.count(unlisted), 0u) << "the window manager's list tells";
    XChangeProperty(display_, root_, clientList_, XA_WINDOW, 32, PropModeReplace, nullptr, 0);
    XSync(display_, False);
    EXPECT_TRUE(test::WaitFor(
        [&] {
            watch_->Dispatch();
            return Gone(listed);
        },
        5000));
}

}  // namespace
}  // namespace z310
