// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace z310 {

// The lighting setting shared by every device of the chosen kinds, as stored in
// "lightSyncData.bin": 48 data bytes and their checksum, little-endian, no header.
namespace light_sync {
inline constexpr int kEffect = 0;   // 0..3
inline constexpr int kLedMode = 1;  // 1: RGB mode, 0: single colour
inline constexpr int kBrightness = 2;
inline constexpr int kSpeed = 3;
inline constexpr int kKindMask = 4;  // 32 bits, bit n: devices of kind n take part
inline constexpr int kColour = 8;    // red, green, blue, 0
inline constexpr int kUserColours = 12;
inline constexpr int kUserColourCount = 9;
inline constexpr int kColourBytes = 4;
inline constexpr int kDataBytes = 48;
inline constexpr int kChecksum = 48;
inline constexpr int kFileBytes = 50;
static_assert(kUserColours + kUserColourCount * kColourBytes == kDataBytes);
static_assert(kChecksum + 2 == kFileBytes);
}  // namespace light_sync

using LightSyncRecord = std::array<uint8_t, light_sync::kFileBytes>;

LightSyncRecord DefaultLightSync();
// Recomputes the checksum over the data bytes.
void SealLightSync(LightSyncRecord& record);
// A file's bytes are a record: exactly its size, with a matching checksum.
bool LightSyncValid(std::span<const uint8_t> file);

// LightSyncSaved matches the file; LightSyncWorking is what the synchronisation dialog edits.
struct LightSyncState {
    LightSyncRecord saved = DefaultLightSync();
    LightSyncRecord working = DefaultLightSync();
};
LightSyncState& TheLightSync();

// Reads the file of the settings folder; a missing or bad one is rebuilt from the defaults.
void LoadLightSync();
// Seals the saved copy and writes it; false when the file could not be written.
bool SaveLightSync();

}  // namespace z310
