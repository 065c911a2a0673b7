// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "model/profile_record.h"

namespace z310 {

// What the keyboard is believed to hold, laid out as its memory map: settings block at
// address 0, colour map at 256, key block images from 384.
struct DeviceImage {
    static constexpr int kSettingsAddress = 0;
    static constexpr int kColourMapAddress = 256;
    static constexpr int kKeyBlocksAddress = 384;
    static constexpr int kKeyBlocksSize = kMacroKeyCount * KeyBlockImage::kSize;

    std::array<uint8_t, settings_block::kBlockSize> settingsBlock{};
    std::array<uint8_t, kColourMapBlockSize> colourMap{};
    std::array<KeyBlockImage, kMacroKeyCount> keyBlockImages{};

    // Copies a read reply into the image when it lies wholly inside one region; a reply
    // that leaves its region is dropped whole.
    bool StoreReadReply(int address, std::span<const uint8_t> data);
    // Every block's checksum matches.
    bool Sealed() const;

    void SetFrom(const ProfileRecord& profile);
    void CopyTo(ProfileRecord& profile) const;
};
static_assert(sizeof(DeviceImage) ==
              settings_block::kBlockSize + kColourMapBlockSize + DeviceImage::kKeyBlocksSize);

// The keyboard's shadow: one, as there is one keyboard.
DeviceImage& TheDeviceImage();

}  // namespace z310
