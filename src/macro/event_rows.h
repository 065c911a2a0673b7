// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace z310 {

// The kinds of rows of a macro's event list; the manager draws a row's icons from it.
enum EventKind : uint8_t {
    kKindKeyDown = 0,
    kKindKeyUp = 1,
    kKindDelay = 2,
    kKindMouseDown = 3,
    kKindMouseUp = 4,
};

inline constexpr int kMaxEventRows = 125;

struct EventRow {
    uint16_t event = 0;
    uint8_t kind = kKindKeyDown;
    QString text;
    // What the list keeps per row: the event in the high word, the kind in the low byte.
    uint32_t Data() const { return (static_cast<uint32_t>(event) << 16) | kind; }
};

// The row of a stored event word; none for words the list does not show (unnamed keys,
// unknown mouse buttons, unused actions).
std::optional<EventRow> RowOfEvent(uint16_t word);
// ms is limited to 1..16383.
EventRow DelayRow(int ms);

}  // namespace z310
