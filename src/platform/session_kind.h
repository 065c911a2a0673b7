// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <functional>

namespace z310 {

class Clock;

// What a desktop session offers: the program's X11 services (typing texts, watching for
// games, the key repeat) need an X display, which a Wayland session has only through XWayland.
struct SessionEnvironment {
    QString waylandDisplay;  // WAYLAND_DISPLAY
    QString display;         // DISPLAY
    QString qpaPlatform;     // QT_QPA_PLATFORM as the user set it
};

struct SessionChoice {
    // Run the windows through XWayland, so that they and the X11 services share one display.
    bool forceXcb = false;
    // A Wayland session without any X display: the X11 features are unavailable.
    bool withoutX11 = false;
};

// displayOpens: whether the X display named by DISPLAY accepts a connection.
SessionChoice ChooseSession(const SessionEnvironment& environment, bool displayOpens);

// XWayland started on demand may refuse the first connections: this long after the first
// try, the display counts as missing.
inline constexpr int kXWaylandStartMs = 2000;
inline constexpr int kXWaylandRetryMs = 100;

// One try at connecting to the X display name.
using DisplayOpener = std::function<bool(const QString& name)>;
bool XDisplayOpensOnce(const QString& name);

// Whether the display name opens: tried once, then again every kXWaylandRetryMs until
// kXWaylandStartMs have passed on clock. An empty name is not tried.
bool XDisplayOpens(const QString& name, const DisplayOpener& opensOnce, Clock& clock);

// The one notice of a session without X11, naming what does not work there; automatic
// switching is left out where the compositor offers it another way.
QString WithoutX11Notice(bool switchingToo = true);

// Reads the environment, tries the X display of a Wayland session (through opensOnce, on
// clock) and sets QT_QPA_PLATFORM to xcb when that is the choice. Call before the
// application object is made.
SessionChoice PrepareSessionPlatform(const DisplayOpener& opensOnce, Clock& clock);
SessionChoice PrepareSessionPlatform();

}  // namespace z310
