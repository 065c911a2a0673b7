// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/profile_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/checksum.h"
#include "base/utf16le.h"
#include "model/key_catalogue.h"

namespace z310 {

namespace {
// Key positions lit in the default colour map, ending with 0xFF.
constexpr uint8_t kDefaultLitPositions[] = {0x0E, 0x0F, 0x16, 0x17, 0x1E, 0x1F, 0x26, 0x0C, 0x0D,
                                            0x14, 0x15, 0x2D, 0x0A, 0x0B, 0x12, 0x13, 0xFF};
constexpr uint8_t kDefaultLitColour = 8;
constexpr int32_t kDefaultRepeatDelay = 1;
constexpr int32_t kDefaultRepeatSpeed = 31;

std::span<const uint8_t> Payload(std::span<const uint8_t> blockWithChecksum) {
    // Precondition: the span holds at least the two checksum bytes.
    return blockWithChecksum.first(blockWithChecksum.size() - kBlockChecksumBytes);
}

template <size_t N>
std::span<uint8_t> Span(std::array<uint8_t, N>& a) {
    return std::span<uint8_t>(a.data(), N);
}
}  // namespace

void SealKeyBlockImage(KeyBlockImage& image) {
    // Sums the function block alone and writes the result little-endian into the two checksum
    // bytes that follow it.
    PutLe16(image.checksum.data(), ByteSum(image.block.bytes, kSeedDeviceBlock));
}

bool KeyBlockImageSealed(const KeyBlockImage& image) {
    return ByteSum(image.block.bytes, kSeedDeviceBlock) == GetLe16(image.checksum.data());
}

void SealBlock(std::span<uint8_t> blockWithChecksum) {
    // Stores the seeded sum of every byte but the last two in those last two. BlockSealed
    // recomputes the same sum and compares it.
    PutLe16(blockWithChecksum.data() + blockWithChecksum.size() - kBlockChecksumBytes,
            ByteSum(Payload(blockWithChecksum), kSeedDeviceBlock));
}

bool BlockSealed(std::span<const uint8_t> blockWithChecksum) {
    return ByteSum(Payload(blockWithChecksum), kSeedDeviceBlock) ==
           GetLe16(blockWithChecksum.data() + blockWithChecksum.size() - kBlockChecksumBytes);
}

uint16_t RecordChecksum(const ProfileRecord& record) {
    // Covers every byte before the record checksum, including the block checksums, so those must
    // be sealed before SealRecord runs.
    return ByteSum(record.Bytes().first<ProfileRecord::kChecksum>(), kSeedProfileRecord);
}

void SealRecord(ProfileRecord& record) {
    PutLe16(record.checksum.data(), RecordChecksum(record));
}

void BuildDefaultRecord(ProfileRecord& record, int index) {
    // Starting from a value-initialised record leaves every byte not set below at zero: paths,
    // texts, unlit colour entries and the rest.
    record = ProfileRecord{};
    std::copy(settings_block::kDefaults.begin(), settings_block::kDefaults.end(),
              record.settingsBlock.begin());
    SealBlock(Span(record.settingsBlock));
    // Walks the position table up to its 0xFF sentinel. Example: position 0x0E is row 6, column 1,
    // so its map entry is 6 * 9 + 1 = 55.
    for (const uint8_t* p = kDefaultLitPositions; *p != 0xFF; ++p)
        record.colourMap[static_cast<size_t>(ColourMapEntry(*p))] = kDefaultLitColour;
    SealBlock(Span(record.colourMap));
    for (int k = 0; k < kMacroKeyCount; ++k) {
        // Each key gets the key-off block in both its image and its macro record, so the two agree
        // just as RefreshRecordBlockImages would leave them.
        const KeyFunctionBlock& off = DefaultBlock(KeyFunctionItem::KeyDisabled);
        record.keyBlockImages[static_cast<size_t>(k)].block = off;
        SealKeyBlockImage(record.keyBlockImages[static_cast<size_t>(k)]);
        record.macroKeys[static_cast<size_t>(k)].block = off;
    }
    // Index 0 gives "PROFILE1"; the ASCII characters are widened one by one to UTF-16.
    const std::string name = "PROFILE" + std::to_string(index + 1);
    WriteUtf16Le(record.name.data(), kProfileNameUnits, std::u16string(name.begin(), name.end()));
    record.SetRepeatDelay(kDefaultRepeatDelay);
    record.SetRepeatSpeed(kDefaultRepeatSpeed);
    record.paintColour = 0;
    // Sealed last, after every block checksum, because the record checksum includes them.
    SealRecord(record);
}

void RefreshRecordBlockImages(ProfileRecord& record) {
    SealBlock(Span(record.settingsBlock));
    SealBlock(Span(record.colourMap));
    for (int k = 0; k < kMacroKeyCount; ++k) {
        KeyBlockImage& image = record.keyBlockImages[static_cast<size_t>(k)];
        // The macro-key record is the source, so any image that differs from it is overwritten.
        image.block = record.macroKeys[static_cast<size_t>(k)].block;
        SealKeyBlockImage(image);
    }
    SealRecord(record);
}

bool ParseProfileFile(std::span<const uint8_t> file, ProfileRecord& out) {
    if (file.size() != ProfileRecord::kSize) return false;
    // Only the record checksum is compared here; the block checksums inside the record are taken
    // as they are.
    if (ByteSum(file.first(ProfileRecord::kChecksum), kSeedProfileRecord) !=
        GetLe16(file.data() + ProfileRecord::kChecksum))
        return false;
    // A plain byte copy is enough because the record is trivially copyable and matches the file
    // layout byte for byte, as the header's static_asserts check.
    std::memcpy(&out, file.data(), ProfileRecord::kSize);
    return true;
}

}  // namespace z310
