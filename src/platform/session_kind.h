// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

namespace z310 {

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

// The one notice of a session without X11, naming what does not work there.
QString WithoutX11Notice();

// Reads the environment, sets QT_QPA_PLATFORM to xcb when that is the choice, and writes the
// notice to the standard error once when there is no X11. Call before the application object
// is made.
SessionChoice PrepareSessionPlatform();

}  // namespace z310
