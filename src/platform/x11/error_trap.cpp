// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/x11/error_trap.h"

#include <X11/Xlib.h>

namespace z310 {

namespace {

bool g_xError = false;

int RecordXError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    // The sync delivers errors of earlier requests to the previous handler, so they are not
    // counted here.
    XSync(display_, False);
    g_xError = false;
    previous_ = reinterpret_cast<void (*)()>(XSetErrorHandler(RecordXError));
}

XErrorTrap::~XErrorTrap() {
    // The sync records this trap's last errors before the previous handler returns.
    XSync(display_, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

bool XErrorTrap::Failed() {
    // X errors arrive asynchronously. The sync makes every request so far answered.
    XSync(display_, False);
    return g_xError;
}

}  // namespace z310
