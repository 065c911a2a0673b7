// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/session_kind.h"

#include <X11/Xlib.h>

#include <QByteArray>

#include "base/clock.h"

namespace z310 {

bool XDisplayOpensOnce(const QString& name) {
    const QByteArray local = name.toLocal8Bit();
    Display* display = XOpenDisplay(local.constData());
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

bool XDisplayOpens(const QString& name, const DisplayOpener& opensOnce, Clock& clock) {
    if (name.isEmpty()) return false;
    // The deadline counts from the first try. With 2000 and 100 ms, a try at 1900 schedules one at
    // 2000; after that, next is 2100 > 2000, so a display that never opens costs about 21 tries
    // and two seconds.
    const double giveUp = clock.NowMs() + kXWaylandStartMs;
    for (;;) {
        if (opensOnce(name)) return true;
        const double next = clock.NowMs() + kXWaylandRetryMs;
        if (next > giveUp) return false;
        clock.BlockUntil(next);
    }
}

SessionChoice ChooseSession(const SessionEnvironment& environment, bool displayOpens) {
    SessionChoice choice;
    // Without WAYLAND_DISPLAY both flags stay false.
    if (environment.waylandDisplay.isEmpty()) return choice;  // X11 or no desktop at all
    // A DISPLAY that is set but refuses connections counts the same as none.
    const bool x11 = !environment.display.isEmpty() && displayOpens;
    choice.withoutX11 = !x11;
    // A platform the user named is kept, even where it leaves the X11 services apart.
    choice.forceXcb = x11 && environment.qpaPlatform.isEmpty();
    return choice;
}

QString WithoutX11Notice(bool switchingToo) {
    // %1 takes the switching clause, or just "and ", so the list still ends with "and".
    return QStringLiteral(
               "this Wayland session has no X11 display (XWayland), so these features are "
               "unavailable: typing the text of a key set to send a text, %1giving the desktop "
               "the key repeat delay and speed of the active profile. The keyboard's own "
               "settings work as usual.")
        .arg(switchingToo ? QStringLiteral("switching profiles automatically when a game comes "
                                           "to the front, and ")
                          : QStringLiteral("and "));
}

SessionChoice PrepareSessionPlatform(const DisplayOpener& opensOnce, Clock& clock) {
    SessionEnvironment environment{qEnvironmentVariable("WAYLAND_DISPLAY"),
                                   qEnvironmentVariable("DISPLAY"),
                                   qEnvironmentVariable("QT_QPA_PLATFORM")};
    const bool wayland = !environment.waylandDisplay.isEmpty();
    // The display is tried only in a Wayland session, so an X11 session starts without the wait.
    const SessionChoice choice =
        ChooseSession(environment, wayland && XDisplayOpens(environment.display, opensOnce, clock));
    // This goes into the process environment so Qt, created afterwards, picks the xcb platform.
    if (choice.forceXcb) qputenv("QT_QPA_PLATFORM", "xcb");
    return choice;
}

SessionChoice PrepareSessionPlatform() {
    return PrepareSessionPlatform(XDisplayOpensOnce, TheClock());
}

}  // namespace z310
