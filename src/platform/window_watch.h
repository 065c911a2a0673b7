// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace z310 {

// A watcher's name for one of the desktop's top-level windows, unique while it lives.
using WindowId = uint64_t;

// Whose window it is: the process where the desktop tells it, else the application id a
// Wayland compositor gives.
struct WindowOwner {
    pid_t pid = 0;
    QString appId;
};

// New and vanished top-level windows of the desktop, whatever tells them.
class WindowWatch {
public:
    using Created = std::function<void(WindowId window, const WindowOwner& owner)>;
    using Destroyed = std::function<void(WindowId window)>;

    virtual ~WindowWatch() = default;
    // Windows present now are known and not reported as created.
    virtual void Start(Created created, Destroyed destroyed) = 0;
    // What tells, in a few words for the user.
    virtual QString Kind() const = 0;
};

// Where the program runs: which desktop services it may open.
struct WatchPlace {
    bool x11 = false;        // an X display can be used ...
    QString x11Display;      // ... this one (empty: DISPLAY)
    QString waylandDisplay;  // the Wayland display (empty: none)
    QString desktop;         // XDG_CURRENT_DESKTOP
};

// The place of this session, from its environment; x11: whether its X display can be used.
WatchPlace SessionWatchPlace(bool x11);

// The first watcher the place offers: a wlroots compositor's toplevel list, the helper of
// GNOME or KDE on Wayland, the X display; nothing when none applies.
std::unique_ptr<WindowWatch> OpenWindowWatch(const WatchPlace& place);

}  // namespace z310
