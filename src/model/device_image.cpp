// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/device_image.h"

#include <cstring>

namespace z310 {

namespace {
// Copies data at address into a region [start, start + size) when it fits wholly.
bool StoreIn(uint8_t* region, int start, int size, int address, std::span<const uint8_t> data) {
    const int count = static_cast<int>(data.size());
    // The reply must lie wholly in [start, start + size); a reply that starts inside but runs past
    // the end is rejected.
    if (address < start || address + count > start + size) return false;
    std::memcpy(region + (address - start), data.data(), data.size());
    return true;
}
}  // namespace

bool DeviceImage::StoreReadReply(int address, std::span<const uint8_t> data) {
    // Regions are tried in address order and the first that holds the whole reply takes it. A
    // reply that straddles two regions matches none and returns false.
    return StoreIn(settingsBlock.data(), kSettingsAddress, settings_block::kBlockSize, address,
                   data) ||
           StoreIn(colourMap.data(), kColourMapAddress, kColourMapBlockSize, address, data) ||
           StoreIn(reinterpret_cast<uint8_t*>(keyBlockImages.data()), kKeyBlocksAddress,
                   kKeyBlocksSize, address, data);
}

bool DeviceImage::Sealed() const {
    // Stops at the first block whose checksum fails.
    if (!BlockSealed(settingsBlock) || !BlockSealed(colourMap)) return false;
    for (const KeyBlockImage& image : keyBlockImages)
        if (!KeyBlockImageSealed(image)) return false;
    return true;
}

void DeviceImage::SetFrom(const ProfileRecord& profile) {
    settingsBlock = profile.settingsBlock;
    colourMap = profile.colourMap;
    keyBlockImages = profile.keyBlockImages;
}

void DeviceImage::CopyTo(ProfileRecord& profile) const {
    profile.settingsBlock = settingsBlock;
    profile.colourMap = colourMap;
    profile.keyBlockImages = keyBlockImages;
}

DeviceImage& TheDeviceImage() {
    // Created on the first call and shared by every caller afterwards.
    static DeviceImage image;
    return image;
}

}  // namespace z310
