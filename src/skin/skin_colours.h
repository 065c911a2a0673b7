// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

// The colours the windows give their skin captions (0x00BBGGRR).
namespace z310::skin_colour {
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kGrey = 0x808080;
inline constexpr uint32_t kLightGrey = 0xC0C0C0;
inline constexpr uint32_t kDarkGrey = 0x4B4B4B;
inline constexpr uint32_t kRed = 0x0000FF;
inline constexpr uint32_t kYellow = 0x00FFFF;
}  // namespace z310::skin_colour
