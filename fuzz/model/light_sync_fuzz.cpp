// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// "lightSyncData.bin" is outside input: only a record of the right size and checksum is
// taken, and sealing an accepted record again changes none of its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/light_sync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace z310;
    const std::span<const uint8_t> file(data, size);
    if (!LightSyncValid(file)) return 0;
    if (size != light_sync::kFileBytes) std::abort();
    LightSyncRecord record{};
    std::copy(data, data + size, record.begin());
    SealLightSync(record);
    if (!std::equal(record.begin(), record.end(), data)) std::abort();
    return 0;
}
