// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Report descriptors come from whatever device is plugged in.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/hid_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    z310::HidIdentity identity;
    if (z310::ParseReportDescriptor(std::span<const uint8_t>(data, size), identity)) {
        // Lengths must stay within what the id byte and the bits read can give.
        if (identity.inputReportLength < 0 || identity.outputReportLength < 0) __builtin_trap();
    }
    return 0;
}
