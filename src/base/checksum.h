// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace z310 {

// Seeds of the byte-sum checksums of the program's records.
inline constexpr uint16_t kSeedLightSync = 0x5678;
inline constexpr uint16_t kSeedDeviceBlock = 0x8032;
inline constexpr uint16_t kSeedProfileRecord = 0x8B80;
inline constexpr uint16_t kSeedMacroFile = 0xDBDB;
inline constexpr uint16_t kSeedMacroExport = 0x9999;

// 16-bit sum of every byte, starting at seed, wrapping modulo 65536.
constexpr uint16_t ByteSum(std::span<const uint8_t> bytes, uint16_t seed) {
    uint16_t sum = seed;
    for (uint8_t b : bytes) sum = static_cast<uint16_t>(sum + b);
    return sum;
}

}  // namespace z310
