// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

namespace z310 {

// Timers of the transfer sequences.
inline constexpr int kPreviewIntervalMs = 100;
inline constexpr int kReloadIntervalMs = 200;
inline constexpr int kLedIntervalMs = 50;

// A colour-map preview waits this many status polls for the keyboard to take it.
inline constexpr int kColourMapPreviewTries = 100;

// Indicators of the keyboard picture: lit in this colour (red in the low byte), else black.
inline constexpr uint32_t kIndicatorLitColour = 0xF0CAA6;
inline constexpr int kIndicatorOpacity = 120;

// The opacity of the keys of the keyboard picture at a backlight brightness.
int LedOpacity(int brightness);

}  // namespace z310
