// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/x11/held_keys.h"

#include <QGuiApplication>

// After Qt: the X11 headers define macros (Bool, Status) that Qt's headers use as names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace z310 {

bool ReportHeldKeysAsPresses() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    int supported = 0;
    return XkbSetDetectableAutoRepeat(display, 1, &supported) && supported;
}

}  // namespace z310
