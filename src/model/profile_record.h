// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "macro/macro_record.h"

namespace z310 {

inline constexpr int kProfileCount = 5;
inline constexpr int kMacroKeyCount = 4;

// Block checksums (settings block, colour map, key block images) follow their block.
inline constexpr int kBlockChecksumBytes = 2;

// A key block image: the key's function block as the keyboard stores it.
struct KeyBlockImage {
    static constexpr int kSize = 256;
    KeyFunctionBlock block;
    std::array<uint8_t, kBlockChecksumBytes> checksum{};
    friend bool operator==(const KeyBlockImage&, const KeyBlockImage&) = default;
};
static_assert(sizeof(KeyBlockImage) == KeyBlockImage::kSize);

// Settings block: 22 bytes of settings, then their block checksum.
namespace settings_block {
inline constexpr int kBytes = 22;
inline constexpr int kBlockSize = kBytes + kBlockChecksumBytes;
inline constexpr int kGameMode = 0;
inline constexpr int kGameModeOptions = 1;
inline constexpr int kBrightness = 2;
inline constexpr int kLevelChanged = 4;
inline constexpr int kBasicColour = 5;
inline constexpr int kEffectSpeed = 6;
inline constexpr int kEffectGroup = 8;
inline constexpr int kEffectVariants = 9;  // six bytes, one per effect group
inline constexpr int kCustomLighting = 15;
inline constexpr int kColourMapIndex = 16;
inline constexpr int kRollover = 20;

inline constexpr std::array<uint8_t, kBytes> kDefaults = {
    0, 0, 5, 0, 1, 8, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 7, 1, 2, 1, 1,
};
}  // namespace settings_block

// Colour map: one colour value per key position, then its block checksum.
inline constexpr int kColourMapEntries = 72;
inline constexpr int kColourMapBlockSize = kColourMapEntries + kBlockChecksumBytes;
// A key position p (column p / 8, row p & 7) lives at map entry row * 9 + column.
constexpr int ColourMapEntry(int position) {
    return (position & 7) * 9 + position / 8;
}

inline constexpr int kProfileNameUnits = 21;  // 20 characters and a terminator
inline constexpr int kPathUnits = 521;        // 520 characters and a terminator
inline constexpr int kPathBytes = kPathUnits * 2;

// One on-board profile, identical in memory and in its file.
struct ProfileRecord {
    static constexpr int kSize = 11753;
    static constexpr int kName = 0;
    static constexpr int kProgramPath = 42;
    static constexpr int kMacroKeys = 1084;
    static constexpr int kLaunchPaths = 2284;
    static constexpr int kSendTexts = 6452;
    static constexpr int kKeyBlockImages = 10620;
    static constexpr int kSettingsBlock = 11644;
    static constexpr int kColourMap = 11668;
    static constexpr int kColourMapChecksum = 11740;
    static constexpr int kRepeatDelay = 11742;  // signed 32-bit, 0..3
    static constexpr int kRepeatSpeed = 11746;  // signed 32-bit, 0..31
    static constexpr int kPaintColour = 11750;
    static constexpr int kChecksum = 11751;

    std::array<uint8_t, kProfileNameUnits * 2> name{};
    std::array<uint8_t, kPathBytes> programPath{};
    std::array<MacroRecord, kMacroKeyCount> macroKeys{};
    std::array<std::array<uint8_t, kPathBytes>, kMacroKeyCount> launchPaths{};
    std::array<std::array<uint8_t, kPathBytes>, kMacroKeyCount> sendTexts{};
    std::array<KeyBlockImage, kMacroKeyCount> keyBlockImages{};
    std::array<uint8_t, settings_block::kBlockSize> settingsBlock{};
    std::array<uint8_t, kColourMapBlockSize> colourMap{};
    std::array<uint8_t, 4> repeatDelay{};
    std::array<uint8_t, 4> repeatSpeed{};
    uint8_t paintColour = 0;
    std::array<uint8_t, 2> checksum{};

    int32_t RepeatDelay() const { return static_cast<int32_t>(GetLe32(repeatDelay.data())); }
    int32_t RepeatSpeed() const { return static_cast<int32_t>(GetLe32(repeatSpeed.data())); }
    void SetRepeatDelay(int32_t v) { PutLe32(repeatDelay.data(), static_cast<uint32_t>(v)); }
    void SetRepeatSpeed(int32_t v) { PutLe32(repeatSpeed.data(), static_cast<uint32_t>(v)); }

    std::span<const uint8_t, kSize> Bytes() const {
        return std::span<const uint8_t, kSize>(reinterpret_cast<const uint8_t*>(this), kSize);
    }
    friend bool operator==(const ProfileRecord&, const ProfileRecord&) = default;
};
static_assert(sizeof(ProfileRecord) == ProfileRecord::kSize);
static_assert(offsetof(ProfileRecord, programPath) == ProfileRecord::kProgramPath);
static_assert(offsetof(ProfileRecord, macroKeys) == ProfileRecord::kMacroKeys);
static_assert(offsetof(ProfileRecord, launchPaths) == ProfileRecord::kLaunchPaths);
static_assert(offsetof(ProfileRecord, sendTexts) == ProfileRecord::kSendTexts);
static_assert(offsetof(ProfileRecord, keyBlockImages) == ProfileRecord::kKeyBlockImages);
static_assert(offsetof(ProfileRecord, settingsBlock) == ProfileRecord::kSettingsBlock);
static_assert(offsetof(ProfileRecord, colourMap) == ProfileRecord::kColourMap);
static_assert(ProfileRecord::kColourMap + kColourMapEntries == ProfileRecord::kColourMapChecksum);
static_assert(offsetof(ProfileRecord, repeatDelay) == ProfileRecord::kRepeatDelay);
static_assert(offsetof(ProfileRecord, repeatSpeed) == ProfileRecord::kRepeatSpeed);
static_assert(offsetof(ProfileRecord, paintColour) == ProfileRecord::kPaintColour);
static_assert(offsetof(ProfileRecord, checksum) == ProfileRecord::kChecksum);
static_assert(std::is_trivially_copyable_v<ProfileRecord> &&
              std::is_standard_layout_v<ProfileRecord>);

// Block checksum over all bytes of a block but its last two, stored in those two.
void SealBlock(std::span<uint8_t> blockWithChecksum);
bool BlockSealed(std::span<const uint8_t> blockWithChecksum);
void SealKeyBlockImage(KeyBlockImage& image);
bool KeyBlockImageSealed(const KeyBlockImage& image);

uint16_t RecordChecksum(const ProfileRecord& record);
void SealRecord(ProfileRecord& record);

// The record of a new profile index (0..4): settings and colour defaults, every key off,
// name "PROFILE<index + 1>", repeat delay 1 and speed 31, all checksums in place.
void BuildDefaultRecord(ProfileRecord& record, int index);

// Seals the settings block, the colour map and the record, and refreshes every key block
// image from its macro-key record.
void RefreshRecordBlockImages(ProfileRecord& record);

// Accepts exactly one record with a matching record checksum; out changes only on success.
bool ParseProfileFile(std::span<const uint8_t> file, ProfileRecord& out);

}  // namespace z310
