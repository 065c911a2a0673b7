// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro/event_rows.h"

#include "macro/function_state.h"
#include "macro/macro_record.h"

namespace z310 {

namespace {

struct MouseName {
    uint16_t mask;
    const char* name;
};
// Each mask is a single button bit, and RowOfEvent compares the whole code field for equality, so
// a word naming two buttons at once (code 0x03, say) matches no entry and gets no row.
constexpr MouseName kMouseNames[] = {
    {0x01, "Left"}, {0x02, "Right"}, {0x04, "Middle"}, {0x08, "Backward"}, {0x10, "Forward"},
};

}  // namespace

std::optional<EventRow> RowOfEvent(uint16_t word) {
    const MacroAction action = ActionOf(word);
    if (action == MacroAction::Delay) return DelayRow(DelayOfEvent(word));
    if (action == MacroAction::Unused) return std::nullopt;
    // Only Press and Release remain at this point, since Delay and Unused words have already
    // returned.
    const bool up = action == MacroAction::Release;
    if (IsMouseEvent(word)) {
        for (const MouseName& m : kMouseNames)
            if ((word & kEventCodeMask) == m.mask)
                return EventRow{word, static_cast<uint8_t>(up ? kKindMouseUp : kKindMouseDown),
                                QLatin1String(m.name)};
        return std::nullopt;
    }
    const QString name = KeyNameOfEvent(word);
    if (name.isEmpty()) return std::nullopt;
    return EventRow{word, static_cast<uint8_t>(up ? kKindKeyUp : kKindKeyDown), name};
}

// The text is read back from the built word, so it shows the limited value: DelayRow(0) reads "1
// ms" and DelayRow(20000) reads "16383 ms".
EventRow DelayRow(int ms) {
    const uint16_t word = DelayEventWord(ms);
    return EventRow{word, kKindDelay, QStringLiteral("%1 ms").arg(DelayOfEvent(word))};
}

}  // namespace z310
