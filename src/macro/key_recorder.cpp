// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro/key_recorder.h"

#include <algorithm>

#include "macro/macro_record.h"

namespace z310 {

// kRecordAfter is not read here; only the two delay flags and the fixed-delay field shape a
// recording.
RecordOptions RecordOptions::Of(const MacroRecord& record) {
    const uint8_t bits = record.head[MacroRecord::kRecordOptions];
    return RecordOptions{(bits & MacroRecord::kRecordDelays) != 0,
                         (bits & MacroRecord::kFixedDelayOption) != 0, record.FixedDelay()};
}

void KeyRecorder::SetKeyboardCapture(bool on) {
    capture_ = on;
    lastCode_ = 0;
    lastRelease_ = false;
    // With the clock reset, the next message only starts the clock and carries no delay.
    clockStarted_ = false;
}

bool KeyRecorder::AddRow(EventRow row, std::vector<EventRow>& rows, RecordOutcome& outcome) {
    if (static_cast<int>(rows.size()) >= kMaxEventRows) return false;
    const int count = static_cast<int>(rows.size());
    // An insert position past the end falls back to appending. Any non-negative position then
    // advances, so recorded rows stay in order: starting from position 2, the next two rows land
    // at 2 and 3.
    const bool at = insertPosition >= 0 && insertPosition < count;
    if (at) {
        rows.insert(rows.begin() + insertPosition, std::move(row));
        outcome.selectRow = insertPosition;
    } else {
        rows.push_back(std::move(row));
        outcome.selectRow = count;
        outcome.appended = true;
    }
    if (insertPosition >= 0) ++insertPosition;
    outcome.rowsChanged = true;
    return true;
}

RecordOutcome KeyRecorder::RecordKeyEvent(const KeyMessage& m, const RecordContext& context,
                                          const RecordOptions& options,
                                          std::vector<EventRow>& rows) {
    RecordOutcome outcome;
    // Decided before any filtering, so dropped messages such as auto-repeats are swallowed too.
    outcome.swallow = context.windowActive && (context.captureEditFocused || recording);
    const bool lockKey = m.code == kNumLock || m.code == kScrollLock;
    // A lock key's release was recorded with its press; replaying both would toggle twice.
    if (lockKey && m.release) return outcome;
    // A repeat of the last code in the same direction is auto-repeat and is dropped; code 0 is
    // ignored.
    if (m.code == 0 || (m.code == lastCode_ && m.release == lastRelease_)) return outcome;
    // A lock key leaves no code behind, because its release never reaches this line, so pressing
    // it again is not taken for auto-repeat.
    lastCode_ = lockKey ? 0 : m.code;
    lastRelease_ = m.release;

    if (!clockStarted_) {
        clockStarted_ = true;
        lastTime_ = m.time;
    }
    // Unsigned subtraction survives a wrapping time stamp (3 after 0xFFFFFFFE gives 5), and long
    // pauses are capped at 5000 ms. The clock also advances for capture-edit messages.
    const uint32_t elapsed = std::min(m.time - lastTime_, kMaxElapsedMs);
    lastTime_ = m.time;
    const uint16_t word = KeyEventWord(m.code, m.release);

    if (context.captureEditFocused) {
        if (!m.release) {
            outcome.captured = true;
            outcome.capturedName = m.name;
            outcome.capturedWord = word;
        }
        return outcome;
    }
    if (!recording) return outcome;
    const int fixed = std::max(options.fixedDelayMs, 1);
    bool added = true;
    // Zero elapsed time, as for the first message, adds no delay row.
    if (options.recordDelays && elapsed != 0)
        added =
            AddRow(DelayRow(options.fixedDelay ? fixed : static_cast<int>(elapsed)), rows, outcome);
    if (added)
        added = AddRow(
            EventRow{word, static_cast<uint8_t>(m.release ? kKindKeyUp : kKindKeyDown), m.name},
            rows, outcome);
    // A lock key's press is followed by an optional 10 ms delay and its release, written at once.
    if (added && lockKey) {
        if (options.recordDelays) added = AddRow(DelayRow(kLockKeyDelayMs), rows, outcome);
        if (added) AddRow(EventRow{KeyEventWord(m.code, true), kKindKeyUp, m.name}, rows, outcome);
    }
    // Stops once the list reaches 125 rows; a row that did not fit was already dropped by AddRow.
    if (static_cast<int>(rows.size()) > kMaxEventRows - 1) outcome.stop = true;
    return outcome;
}

}  // namespace z310
