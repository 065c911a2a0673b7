// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <cstdint>

namespace z310 {

inline constexpr int kMaxRepeatDelay = 3;
inline constexpr int kMaxRepeatSpeed = 31;

// What follows the caption texts of the repeat sliders: "...0.50 Sec.", "...30.00 T/S.".
QString RepeatDelayEnding(int delay);
QString RepeatSpeedEnding(int speed);

// The game-mode options and their bits in settings byte 1.
struct GameModeOption {
    const char* element;
    uint8_t bit;
};
inline constexpr GameModeOption kGameModeOptions[] = {
    {"G Mode Option Dis Alt_Tab", 0x02},
    {"G Mode Option Dis Alt_F4", 0x04},
    {"G Mode Option Dis Shift_Tab", 0x01},
    {"G Mode Option Swap WASD", 0x40},
};

}  // namespace z310
