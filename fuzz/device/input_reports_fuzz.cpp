// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// What the keyboard sends: read replies into the shadow, and the LED layout reports.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/le.h"
#include "device/keyboard_layout.h"
#include "model/device_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A read reply as the keyboard class takes it: address, clamped count, payload.
    uint8_t report[63] = {};
    std::memcpy(report, data, std::min(size, sizeof report));
    z310::DeviceImage image;
    const int address = z310::GetLe16(report + 1);
    const int count = std::min<int>(report[3], 59);
    image.StoreReadReply(address, std::span<const uint8_t>(report + 4, static_cast<size_t>(count)));
    image.Sealed();

    // The layout reports, filled from the rest of the input.
    z310::LedLayout layout;
    const uint8_t* rest = size > sizeof report ? data + sizeof report : data;
    const size_t left = size > sizeof report ? size - sizeof report : size;
    std::memcpy(layout.info.data(), rest, std::min(left, layout.info.size()));
    layout.ClampInfo();
    if (left > layout.info.size())
        std::memcpy(layout.positions.data(), rest + layout.info.size(),
                    std::min(left - layout.info.size(), layout.positions.size()));
    for (int key = 0; key < z310::LedLayout::kKeyNames; ++key) {
        const int position = layout.KeyPosition(key);
        if (position >= 0) layout.LedColour(position);
    }
    for (int i = 0; i < z310::LedLayout::kIndicators; ++i) layout.IndicatorLit(i);
    return 0;
}
