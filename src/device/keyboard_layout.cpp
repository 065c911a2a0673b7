// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "device/keyboard_layout.h"

#include <algorithm>

namespace z310 {

namespace {
// Positions 254 and 255 are no LED, whatever the layout.
constexpr int kFirstInvalidPosition = 254;
}  // namespace

// A position entry of 0xFF stands for position 254, which KeyPosition rejects, so after clearing
// no key has an LED.
void LedLayout::Clear() {
    info.fill(0);
    positions.fill(0xFF);
    second.fill(0);
    colours.fill(0);
}

// Only the four dimension bytes are cut, rows to 8 and columns to 32; the other info bytes are
// kept as read.
void LedLayout::ClampInfo() {
    auto clamp = [this](int index, int maximum) {
        info[static_cast<size_t>(index)] =
            static_cast<uint8_t>(std::min<int>(info[static_cast<size_t>(index)], maximum));
    };
    clamp(kInfoRows, kMaxRows);
    clamp(kInfoColumns, kMaxColumns);
    clamp(kInfoSecondRows, kMaxRows);
    clamp(kInfoSecondColumns, kMaxColumns);
}

bool LedLayout::HasAllDimensions() const {
    return Rows() != 0 && Columns() != 0 && SecondRows() != 0 && SecondColumns() != 0;
}

// Entries hold the position plus one, and 0 means none. A position carries the column in its upper
// bits and the row in its low three. Entry 0x1B gives position 26, column 3, row 2, which is valid
// only with more than 3 columns and more than 2 rows.
int LedLayout::KeyPosition(int key) const {
    if (key < 0 || key >= kPositionEntries) return -1;
    const int entry = positions[static_cast<size_t>(key)];
    if (entry == 0) return -1;
    const int position = entry - 1;
    if (position >= kFirstInvalidPosition) return -1;
    if (position / 8 >= Columns() || (position & 7) >= Rows()) return -1;
    return position;
}

// The colours are three planes of Rows × Columns bytes, each plane row by row. With 6 rows and 21
// columns, position 26 is LED 2 × 21 + 3 = 45, so red, green and blue lie at 45, 171 and 297.
uint32_t LedLayout::LedColour(int position) const {
    const size_t plane = static_cast<size_t>(Rows() * Columns());
    const size_t led = static_cast<size_t>((position & 7) * Columns() + position / 8);
    return static_cast<uint32_t>(colours[led]) | static_cast<uint32_t>(colours[plane + led]) << 8 |
           static_cast<uint32_t>(colours[2 * plane + led]) << 16;
}

// The indicator bytes follow the three planes; any nonzero byte counts as lit.
bool LedLayout::IndicatorLit(int indicator) const {
    if (indicator < 0 || indicator >= kIndicators) return false;
    return colours[static_cast<size_t>(Rows() * Columns() * kPlanes + indicator)] != 0;
}

}  // namespace z310
