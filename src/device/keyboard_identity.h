// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QStringList>

#include "platform/hid_transport.h"

namespace z310 {

// Why a HID interface is not the keyboard's vendor interface, one reason per rule it
// breaks; empty when it is the keyboard. Plugging is not looked at.
QStringList KeyboardInterfaceMismatch(const HidIdentity& identity);

// Why the firmware of a keyboard interface is not one the program works with; empty when
// it is supported.
QString FirmwareMismatch(int version);

}  // namespace z310
