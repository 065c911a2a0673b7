// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "device/hid_link.h"

namespace z310 {

namespace {
// Stays null until SetHidTransport is called. TheHidTransport returns whatever pointer was set
// last.
HidTransport* g_transport = nullptr;
}

HidTransport* TheHidTransport() {
    return g_transport;
}

void SetHidTransport(HidTransport* transport) {
    g_transport = transport;
}

FirmwareUpdateState& TheFirmwareUpdate() {
    // A function-local static, built on the first call. Every caller then shares the same flags.
    static FirmwareUpdateState state;
    return state;
}

}  // namespace z310
