// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace z310 {

class TClassDevice5294;
struct FirmwareBuffer;

// The firmware image the program carries; generated at build time.
inline constexpr int kCarriedFirmwareSize = 59776;
extern const char kCarriedFirmwareName[];
extern const std::array<uint8_t, kCarriedFirmwareSize> kCarriedFirmwareBytes;

struct CarriedFirmware {
    QString name;
    const uint8_t* bytes = nullptr;
    int size = 0;
};

// The image in force: the built-in one unless a test installed another.
CarriedFirmware TheCarriedFirmware();
// Installs an image (nullptr restores the built-in one); the caller keeps ownership.
void SetCarriedFirmware(const CarriedFirmware* firmware);

// Registers the carried image with the keyboard, or clears its firmware information and
// says so (a plain message) when the image's name does not fit the keyboard's pattern.
void RegisterCarriedFirmware(TClassDevice5294& keyboard);

// Whether the image the keyboard carries may be flashed: it loads into buffer, its name
// parses, the total in the name is the loaded total and the header fits the identity.
// outVersion receives the version from the name.
bool CheckFirmwareUpdate(TClassDevice5294& keyboard, FirmwareBuffer& buffer, int* outVersion);

}  // namespace z310
