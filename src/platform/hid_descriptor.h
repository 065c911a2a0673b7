// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/hid_transport.h"

namespace z310 {

// Reads a HID report descriptor into the caps part of an identity: the usage page and
// usage of the first top-level collection, the longest report of each type (with its
// report id byte) and the report ids each type uses. False on a malformed descriptor.
bool ParseReportDescriptor(std::span<const uint8_t> descriptor, HidIdentity& identity);

}  // namespace z310
