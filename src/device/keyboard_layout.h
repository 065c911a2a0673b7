// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>

namespace z310 {

// The keyboard's LED matrix as it reports it at each connection: dimensions, the LED of
// each key, a second matrix kept as read, and the last colours read back.
struct LedLayout {
    static constexpr int kInfoBytes = 7;
    static constexpr int kInfoRows = 2;
    static constexpr int kInfoColumns = 3;
    static constexpr int kInfoSecondRows = 4;
    static constexpr int kInfoSecondColumns = 5;
    static constexpr int kMaxRows = 8;
    static constexpr int kMaxColumns = 32;
    static constexpr int kPositionEntries = 256;
    static constexpr int kKeyNames = 126;
    static constexpr int kIndicators = 5;  // Num, Caps, Scroll, Windows-key lock, fifth
    static constexpr int kPlanes = 3;      // red, green, blue
    static constexpr int kMaxColourBytes = kMaxRows * kMaxColumns * kPlanes + kIndicators;
    static constexpr int kMaxSecondBytes = kMaxRows * kMaxColumns;

    std::array<uint8_t, kInfoBytes> info{};
    std::array<uint8_t, kPositionEntries> positions{};
    std::array<uint8_t, kMaxSecondBytes> second{};
    std::array<uint8_t, kMaxColourBytes> colours{};

    LedLayout() { Clear(); }

    // Zero dimensions, no key with a valid LED, no colours.
    void Clear();
    // Cuts the dimensions to what the colour report can carry.
    void ClampInfo();
    int Rows() const { return info[kInfoRows]; }
    int Columns() const { return info[kInfoColumns]; }
    int SecondRows() const { return info[kInfoSecondRows]; }
    int SecondColumns() const { return info[kInfoSecondColumns]; }
    bool HasAllDimensions() const;
    int ColourBytes() const { return Rows() * Columns() * kPlanes + kIndicators; }
    int SecondBytes() const { return SecondRows() * SecondColumns(); }

    // The LED position of key name index key, or -1 when it has none within the layout.
    int KeyPosition(int key) const;
    // Colour of the LED at a valid position, red in the low byte.
    uint32_t LedColour(int position) const;
    bool IndicatorLit(int indicator) const;
};

}  // namespace z310
