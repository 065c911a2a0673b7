// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro/macro_record.h"

#include <algorithm>

#include "base/utf16le.h"

namespace z310 {

bool SameEvents(const KeyFunctionBlock& a, const KeyFunctionBlock& b) {
    if (a.EventCount() != b.EventCount()) return false;
    const auto* first = a.bytes.data() + KeyFunctionBlock::kEvents;
    // Only 2 × UsedEvents bytes are compared, so words past the count may differ; a count above
    // 125 compares only 125 words.
    return std::equal(first, first + 2 * a.UsedEvents(),
                      b.bytes.data() + KeyFunctionBlock::kEvents);
}

std::u16string MacroRecord::Name() const {
    // The name is the 16 UTF-16LE units at the start of the settings.
    return ReadUtf16Le(head.data() + kName, kNameUnits);
}

void MacroRecord::SetName(std::u16string_view name) {
    WriteUtf16Le(head.data() + kName, kNameUnits, name);
}

void NewMacroRecord(MacroRecord& record) {
    // Starting from a zeroed record leaves every settings byte not set below at 0, including the
    // name and the other two repeat-mode flags.
    record = MacroRecord{};
    record.block = kMacroDefaultBlock;
    record.head[MacroRecord::kTimes] = 1;
    record.head[MacroRecord::kRecordOptions] =
        MacroRecord::kRecordDelays | MacroRecord::kRecordAfter;
    record.SetFixedDelay(MacroRecord::kDefaultFixedDelay);
    record.head[MacroRecord::kRepeatTimes] = 1;
}

}  // namespace z310
