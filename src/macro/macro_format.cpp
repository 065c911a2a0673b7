// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro/macro_format.h"

#include <cstring>

#include "base/checksum.h"

namespace z310 {

namespace {
// Valid as a byte view because MacroRecord's size, layout and trivial copyability are fixed by
// static_asserts.
std::span<const uint8_t> RecordBytes(const MacroRecord& record) {
    return {reinterpret_cast<const uint8_t*>(&record), MacroRecord::kSize};
}
}  // namespace

void MacroStoreImage::Seal() {
    // The sum covers every byte before the checksum field, so any change to the image needs a new
    // Seal before its bytes are saved.
    PutLe16(checksum.data(), ByteSum(Bytes().first<kChecksum>(), kSeedMacroFile));
}

bool ParseMacroStore(std::span<const uint8_t> file, MacroStoreImage& out) {
    if (file.size() != MacroStoreImage::kSize) return false;
    // Count and checksum are both checked before the copy, so a rejected file leaves out as it
    // was.
    if (GetLe16(file.data() + MacroStoreImage::kCount) > MacroStoreImage::kCapacity) return false;
    if (ByteSum(file.first(MacroStoreImage::kChecksum), kSeedMacroFile) !=
        GetLe16(file.data() + MacroStoreImage::kChecksum))
        return false;
    std::memcpy(&out, file.data(), MacroStoreImage::kSize);
    return true;
}

MacroExportFile SerialiseMacroExport(const MacroRecord& record) {
    MacroExportFile file{};
    std::memcpy(file.data(), &record, MacroRecord::kSize);
    // The checksum follows the 300 record bytes and is seeded with the export seed rather than the
    // store's.
    PutLe16(file.data() + MacroRecord::kSize, ByteSum(RecordBytes(record), kSeedMacroExport));
    return file;
}

bool ParseMacroExport(std::span<const uint8_t> file, MacroRecord& out) {
    if (file.size() != kMacroExportSize) return false;
    if (ByteSum(file.first(MacroRecord::kSize), kSeedMacroExport) !=
        GetLe16(file.data() + MacroRecord::kSize))
        return false;
    std::memcpy(&out, file.data(), MacroRecord::kSize);
    return true;
}

}  // namespace z310
