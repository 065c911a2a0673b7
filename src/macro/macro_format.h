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

// The image of macro.kuv: count, 100 records (those at index >= count ignored), checksum.
struct MacroStoreImage {
    static constexpr int kSize = 30004;
    static constexpr int kCapacity = 100;
    static constexpr int kCount = 0;
    static constexpr int kRecords = 2;
    static constexpr int kChecksum = 30002;

    std::array<uint8_t, 2> count{};
    std::array<MacroRecord, kCapacity> records{};
    std::array<uint8_t, 2> checksum{};

    int Count() const { return GetLe16(count.data()); }
    void SetCount(int n) { PutLe16(count.data(), static_cast<uint16_t>(n)); }
    std::span<const uint8_t, kSize> Bytes() const {
        return std::span<const uint8_t, kSize>(reinterpret_cast<const uint8_t*>(this), kSize);
    }
    // Stores the checksum of bytes 0..30001.
    void Seal();
};
static_assert(sizeof(MacroStoreImage) == MacroStoreImage::kSize);
static_assert(offsetof(MacroStoreImage, records) == MacroStoreImage::kRecords);
static_assert(offsetof(MacroStoreImage, checksum) == MacroStoreImage::kChecksum);
static_assert(std::is_trivially_copyable_v<MacroStoreImage>);

// Accepts a store file only when it is exactly 30004 bytes, holds at most 100 macros and
// its checksum matches; out is changed only on success.
bool ParseMacroStore(std::span<const uint8_t> file, MacroStoreImage& out);

// The .macro exchange file: one record and its checksum.
inline constexpr int kMacroExportSize = MacroRecord::kSize + 2;
using MacroExportFile = std::array<uint8_t, kMacroExportSize>;

MacroExportFile SerialiseMacroExport(const MacroRecord& record);
// Accepts exactly 302 bytes with a matching checksum; out is changed only on success.
bool ParseMacroExport(std::span<const uint8_t> file, MacroRecord& out);

}  // namespace z310
