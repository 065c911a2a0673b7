// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The firmware image's address space and the header inside it. Header-only, so that the
// image generator and the virtual keyboard's boot loader read the same layout.
namespace z310::fw {

inline constexpr int kImageSpace = 0x10000;

inline constexpr int kHeaderAddress = 0x8000;  // 32-bit image sum over kEndAddressAt..end
inline constexpr int kEndAddressAt = 0x8004;   // 16-bit, little-endian
inline constexpr int kMarkerAt = 0x8026;
inline constexpr std::array<uint8_t, 5> kMarker = {0x80, 0x08, 0x08, 0x80, 0x01};
inline constexpr int kIdentityAt = 0x802B;  // identity, then a terminating 0
inline constexpr uint8_t kAfterIdentity = 0x02;
inline constexpr int kVersionTextLength = 5;
inline constexpr int kMinEndAddress = 0x8001;
inline constexpr int kMaxEndAddress = 0xF3FF;

// The firmware identity of the keyboard.
inline constexpr std::string_view kIdentity = "XJ-5294-QB4716D";

// Where the version text lies for an identity of identityLength characters.
constexpr int VersionTextAt(int identityLength) {
    return kIdentityAt + identityLength + 2;
}

// Bytes written to the keyboard: kHeaderAddress up to and including the end address.
constexpr int FlashedBytes(int endAddress) {
    return endAddress - (kHeaderAddress - 1);
}

// Each nibble as 0x30 | nibble, high byte, full stop, low byte: 0x00A6 gives "00.:6".
constexpr std::array<uint8_t, kVersionTextLength> VersionChars(uint16_t version) {
    auto nibble = [version](int shift) {
        return static_cast<uint8_t>(0x30 | ((version >> shift) & 0xF));
    };
    return {nibble(12), nibble(8), '.', nibble(4), nibble(0)};
}

// The version a version text stands for, or -1 when it is not one.
constexpr int ParseVersionChars(const uint8_t* text) {
    int version = 0;
    for (int i = 0; i < kVersionTextLength; ++i) {
        if (i == 2) {
            if (text[i] != '.') return -1;
            continue;
        }
        if ((text[i] & 0xF0) != 0x30) return -1;
        version = (version << 4) | (text[i] & 0x0F);
    }
    return version;
}

// The 32-bit sum the header carries: every byte from kEndAddressAt to endAddress.
constexpr uint32_t ImageSum(const uint8_t* image, int endAddress) {
    uint32_t sum = 0;
    for (int a = kEndAddressAt; a <= endAddress; ++a) sum += image[a];
    return sum;
}

}  // namespace z310::fw
