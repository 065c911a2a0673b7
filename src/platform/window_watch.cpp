// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/window_watch.h"

#include "platform/desktop_helper_watch.h"
#include "platform/wayland/toplevel_watch.h"
#include "platform/x11/window_watch.h"

namespace z310 {

WatchPlace SessionWatchPlace(bool x11) {
    return WatchPlace{x11, QString(), qEnvironmentVariable("WAYLAND_DISPLAY"),
                      qEnvironmentVariable("XDG_CURRENT_DESKTOP")};
}

std::unique_ptr<WindowWatch> OpenWindowWatch(const WatchPlace& place) {
    if (!place.waylandDisplay.isEmpty())
        if (auto wlr = WaylandToplevelWatch::Open(place.waylandDisplay)) return wlr;
    // GNOME and KDE keep their windows to themselves on Wayland: their helper tells.
    if (!place.waylandDisplay.isEmpty() && HasDesktopHelper(place.desktop))
        if (auto helper = DesktopHelperWatch::Open()) return helper;
    if (place.x11)
        if (auto x11 = X11WindowWatch::Open(place.x11Display)) return x11;
    return nullptr;
}

}  // namespace z310
