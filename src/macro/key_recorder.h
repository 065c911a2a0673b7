// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "macro/event_rows.h"

namespace z310 {

struct MacroRecord;

// The delay options a recording runs with.
struct RecordOptions {
    bool recordDelays = true;
    bool fixedDelay = false;
    int fixedDelayMs = 20;

    static RecordOptions Of(const MacroRecord& record);
};

// One key message of the program's own window: key code and name as the key-code table
// gives them, release or press, and the event's time stamp in milliseconds.
struct KeyMessage {
    uint16_t code = 0;
    QString name;
    bool release = false;
    uint32_t time = 0;
};

// Where a key message may go besides the recording.
struct RecordContext {
    bool windowActive = false;
    // The key-capture edit of the shortcut and fire dialogs is visible and focused.
    bool captureEditFocused = false;
};

struct RecordOutcome {
    bool swallow = false;
    // A press for the capture edit: its name and press word.
    bool captured = false;
    QString capturedName;
    uint16_t capturedWord = 0;
    // Rows went into the list; selectRow is the row to select, appended tells whether the
    // list grew at its end.
    bool rowsChanged = false;
    int selectRow = -1;
    bool appended = false;
    // The list is full: the recording is to stop.
    bool stop = false;
};

// Turns the key messages of the program's own window into event-list rows with the delays
// between them, and feeds the key-capture edits of the dialogs.
class KeyRecorder {
public:
    // Num Lock and Scroll Lock: a press is recorded with its release at once.
    static constexpr uint16_t kNumLock = 0x53;
    static constexpr uint16_t kScrollLock = 0x47;
    static constexpr uint32_t kMaxElapsedMs = 5000;
    static constexpr int kLockKeyDelayMs = 10;

    // Switching resets the auto-repeat and clock memory.
    void SetKeyboardCapture(bool on);
    bool KeyboardCapture() const { return capture_; }

    bool recording = false;
    bool inserting = false;
    // Index that receives the next row; -1 appends.
    int insertPosition = -1;

    RecordOutcome RecordKeyEvent(const KeyMessage& message, const RecordContext& context,
                                 const RecordOptions& options, std::vector<EventRow>& rows);

private:
    // False when the list is full.
    bool AddRow(EventRow row, std::vector<EventRow>& rows, RecordOutcome& outcome);

    bool capture_ = false;
    uint16_t lastCode_ = 0;
    bool lastRelease_ = false;
    bool clockStarted_ = false;
    uint32_t lastTime_ = 0;
};

}  // namespace z310
