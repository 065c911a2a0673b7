// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "device/firmware_header.h"

namespace z310 {

// A firmware image as the flasher works on it: the whole address space, 0xFF where the
// image holds nothing, and the 16-bit total of all of it.
struct FirmwareBuffer {
    std::array<uint8_t, fw::kImageSpace> bytes{};
    uint16_t total = 0;

    int EndAddress() const;
};

// Fills buffer from the size bytes of image placed at address 0. True on failure: the
// name must end in "hex" or "HEX" and 0 < size < 65536.
bool LoadFirmware(const QString& name, const uint8_t* image, int size, FirmwareBuffer& buffer);

// Whether the header in buffer carries the marker, identity, the version's text, an end
// address in 0x8001..0xF3FF and the sum of its bytes.
bool CheckFirmwareHeader(const FirmwareBuffer& buffer, const QString& identity, int version);

// Reads version and total from an image name of the keyboard's pattern; both -1 unless
// read. True when at least the version was read.
bool ParseKeyboardFirmwareName(const QString& name, int* outVersion, int* outTotal);

}  // namespace z310
