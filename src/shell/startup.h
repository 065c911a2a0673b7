// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QStringList>

namespace z310 {

class HidTransport;
namespace sim {
class KeyboardFirmware;
}

// The command-line words; each argument is compared with each word exactly.
struct CommandLine {
    bool destroy = false;
    bool destroyDelete = false;
    bool hide = false;
    bool demo = false;
    bool simulate = false;
};
CommandLine ParseCommandLine(const QStringList& arguments);

// Creates the HID device controller of this run (the virtual keyboard with "Simulate") and
// connects its events to the registry.
HidTransport* StartTransport(bool simulate);
void StopTransport();
// The virtual keyboard's firmware of a "Simulate" run, else none.
sim::KeyboardFirmware* SimulatedKeyboardFirmware();

// Deletes the settings files of the shell and of every device, then the settings folder.
void DeleteSettingsFiles();

}  // namespace z310
