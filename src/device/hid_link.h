// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace z310 {

class HidTransport;
class TClassDevice;

// The HID device controller every device object works through, installed by the shell.
HidTransport* TheHidTransport();
void SetHidTransport(HidTransport* transport);

// The shell's firmware-update flags, as the device objects see them.
struct FirmwareUpdateState {
    bool updating = false;                   // a firmware update runs
    TClassDevice* updatingDevice = nullptr;  // the device it runs on
    bool writing = false;                    // the flasher owns the link of updatingDevice
};
FirmwareUpdateState& TheFirmwareUpdate();

}  // namespace z310
