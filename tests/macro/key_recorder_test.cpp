// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro/key_recorder.h"

#include <gtest/gtest.h>

#include "macro/macro_record.h"

namespace z310 {
namespace {

// kA and kB are raw codes of two ordinary keys; as the tables below show, a press is stored as the
// code itself and a release as the code with 0x4000 set.
constexpr uint16_t kA = 0x04, kB = 0x05;
constexpr uint16_t kNum = KeyRecorder::kNumLock;

// Down and Up build messages that differ only in the release flag; the text is K followed by the
// decimal code, so code 4 gives K4, which the first test checks.
KeyMessage Down(uint16_t code, uint32_t time) {
    return KeyMessage{code, QString("K%1").arg(code), false, time};
}
KeyMessage Up(uint16_t code, uint32_t time) {
    return KeyMessage{code, QString("K%1").arg(code), true, time};
}

class KeyRecorderTest : public ::testing::Test {
protected:
    // Every test starts with keyboard capture and recording on, in an active window without edit
    // focus, as context_ {true, false} says.
    KeyRecorderTest() {
        recorder_.SetKeyboardCapture(true);
        recorder_.recording = true;
    }
    // Feeds the messages in order into the same rows_, keeps only the outcome of the last one, and
    // returns the event words of all rows, including rows left by earlier calls.
    std::vector<uint16_t> Feed(std::initializer_list<KeyMessage> messages) {
        for (const KeyMessage& m : messages)
            last_ = recorder_.RecordKeyEvent(m, context_, options_, rows_);
        std::vector<uint16_t> words;
        for (const EventRow& r : rows_) words.push_back(r.event);
        return words;
    }
    KeyRecorder recorder_;
    RecordContext context_{true, false};
    RecordOptions options_;
    std::vector<EventRow> rows_;
    RecordOutcome last_;
};

TEST_F(KeyRecorderTest, DelayOptionsShapeTheRows) {
    const struct {
        RecordOptions options;
        std::vector<uint16_t> words;
    } cases[] = {
        // Measured: the first event has no delay before it; gaps are capped at 5000 ms.
        {{true, false, 20}, {0x0004, 0xC064, 0x4004, 0xC000 | 5000, 0x0005, 0xC000 | 5000, 0x4005}},
        {{true, true, 50}, {0x0004, 0xC032, 0x4004, 0xC032, 0x0005, 0xC032, 0x4005}},
        // A fixed delay below 1 still records 1 ms.
        {{true, true, 0}, {0x0004, 0xC001, 0x4004, 0xC001, 0x0005, 0xC001, 0x4005}},
        {{false, true, 50}, {0x0004, 0x4004, 0x0005, 0x4005}},
    };
    // Trace of the first case: the press at 1000 gives 0x0004; the release 100 ms later gives
    // 0xC064 then 0x4004; the press at 90000 is 88900 ms later and is capped to 0xC000|5000; the
    // release at 5 comes before 90000 on the clock, and that wrapped gap is capped the same way. A
    // fixed delay replaces each gap, 50 giving 0xC032, and with recordDelays off no delay rows
    // appear.
    for (const auto& c : cases) {
        // Rows are cleared and capture is turned on again, as in the constructor, so each case
        // starts from an empty list.
        rows_.clear();
        recorder_.SetKeyboardCapture(true);
        options_ = c.options;
        // The clock wraps between the last two messages.
        EXPECT_EQ(Feed({Down(kA, 1000), Up(kA, 1100), Down(kB, 90000), Up(kB, 5)}), c.words);
    }
    // These checks see the rows of the last case, which has no delay rows, so row 1 is the
    // release.
    EXPECT_EQ(rows_[0].kind, kKindKeyDown);
    EXPECT_EQ(rows_[1].kind, kKindKeyUp);
    EXPECT_EQ(rows_[0].text, "K4");
}

TEST_F(KeyRecorderTest, HeldKeysRecordOnePressAndSameTimeGivesNoDelay) {
    // The presses at 30 and 60 repeat a held key and add nothing; the release delay 0xC03C is 60
    // ms, measured from the press at 0, and the press at 60 right after the release at 60 gets no
    // delay row.
    EXPECT_EQ(Feed({Down(kA, 0), Down(kA, 30), Down(kA, 60), Up(kA, 60), Down(kA, 60)}),
              (std::vector<uint16_t>{0x0004, 0xC03C, 0x4004, 0x0004}));
    // A message without a key code is dropped.
    EXPECT_EQ(Feed({Down(0, 200)}).size(), 4u);
}

TEST_F(KeyRecorderTest, LockKeysRecordPressAndReleaseOnce) {
    const struct {
        bool delays;
        std::vector<uint16_t> words;
    } cases[] = {
        {true, {0x0053, 0xC00A, 0x4053, 0xC01E, 0x0053, 0xC00A, 0x4053}},
        {false, {0x0053, 0x4053, 0x0053, 0x4053}},
    };
    // With delays on, the first press yields press, a 10 ms delay and release, and the second
    // press is preceded by 30 ms, the gap from the press at 0 to the one at 30; with delays off
    // only the press and release words remain.
    for (const auto& c : cases) {
        rows_.clear();
        recorder_.SetKeyboardCapture(true);
        options_.recordDelays = c.delays;
        options_.fixedDelay = false;
        // Two presses in a row are not taken for auto-repeat; the releases add nothing.
        EXPECT_EQ(Feed({Down(kNum, 0), Up(kNum, 10), Down(kNum, 30), Up(kNum, 40)}), c.words);
    }
}

TEST_F(KeyRecorderTest, TheListStopsAt125Rows) {
    options_.recordDelays = false;
    // With delays off each round adds exactly a press and a release, so 62 rounds reach 124 rows
    // and the loop breaks there.
    for (int i = 0; i < 124; ++i) {
        Feed({Down(kA, 0), Up(kA, 0)});
        if (rows_.size() >= 124) break;
    }
    ASSERT_EQ(rows_.size(), 124u);
    EXPECT_FALSE(last_.stop);
    // Row 125 is accepted and the outcome asks recording to stop; the release after it is refused
    // and reports no change.
    Feed({Down(kB, 0)});
    EXPECT_EQ(rows_.size(), 125u);
    EXPECT_TRUE(last_.stop);
    Feed({Up(kB, 0)});
    EXPECT_EQ(rows_.size(), 125u);
    EXPECT_FALSE(last_.rowsChanged);
    // Only the delay still fits; the key row after it is refused.
    rows_.resize(124);
    // With delays on the press at 500 needs a delay row and a key row, and only the delay fits as
    // row 125.
    options_.recordDelays = true;
    Feed({Down(kA, 500)});
    EXPECT_EQ(rows_.size(), 125u);
    EXPECT_EQ(rows_.back().kind, kKindDelay);
}

TEST_F(KeyRecorderTest, InsertPositionReceivesRowsInOrder) {
    options_.recordDelays = false;
    Feed({Down(kA, 0), Up(kA, 0)});
    // Rows go in at insertPosition, which advances by one per row: B's press lands at 1, its
    // release at 2, pushing A's release to 3, and selectRow names the last row inserted.
    recorder_.insertPosition = 1;
    EXPECT_EQ(Feed({Down(kB, 0), Up(kB, 0)}),
              (std::vector<uint16_t>{0x0004, 0x0005, 0x4005, 0x4004}));
    EXPECT_EQ(recorder_.insertPosition, 3);
    EXPECT_EQ(last_.selectRow, 2);
    EXPECT_FALSE(last_.appended);
    // Past the end: appended, and the position still moves on.
    recorder_.insertPosition = 9;
    // Position 9 lies beyond the four rows, so the press is appended as row 4 and selectRow points
    // at it.
    Feed({Down(kA, 0)});
    EXPECT_EQ(rows_.back().event, 0x0004);
    EXPECT_TRUE(last_.appended);
    EXPECT_EQ(last_.selectRow, 4);
}

TEST_F(KeyRecorderTest, CaptureEditTakesPressesAndSwallowRules) {
    const struct {
        bool active, editFocused, recording, release;
        bool swallow, captured, rowAdded;
    } cases[] = {
        {true, true, false, false, true, true, false},
        {true, true, false, true, true, false, false},
        {true, false, true, false, true, false, true},
        {true, false, false, false, false, false, false},
        {false, false, true, false, false, false, true},
        {false, true, false, false, false, true, false},
    };
    // Columns are active window, edit focus, recording and release, then expected swallow, capture
    // and row. A press with the edit focused is captured whether the window is active or not, a
    // release there is only swallowed, recording adds a row in either window, and in these cases
    // swallowing happens only in an active window with the edit focused or recording on.
    for (const auto& c : cases) {
        rows_.clear();
        recorder_.SetKeyboardCapture(true);
        recorder_.recording = c.recording;
        context_ = RecordContext{c.active, c.editFocused};
        // 0x8000|0xE2 is a code with the high bit set; its word moves that bit to 0x1000, giving
        // 0x10E2.
        const KeyMessage m{0x8000 | 0xE2, "Mute", c.release, 0};
        const RecordOutcome o = recorder_.RecordKeyEvent(m, context_, options_, rows_);
        EXPECT_EQ(o.swallow, c.swallow);
        EXPECT_EQ(o.captured, c.captured);
        EXPECT_EQ(!rows_.empty(), c.rowAdded);
        if (c.captured) {
            EXPECT_EQ(o.capturedWord, 0x10E2);
            EXPECT_EQ(o.capturedName, "Mute");
        }
    }
}

TEST(RecordOptionsTest, ComeFromTheRecordsOptionByte) {
    MacroRecord r{};
    NewMacroRecord(r);
    // A new record's option byte 0x05 gives delays on, fixed delay off and 20 ms; setting the byte
    // to kFixedDelayOption alone turns recordDelays off and fixedDelay on, and fixedDelayMs
    // follows SetFixedDelay.
    const RecordOptions fresh = RecordOptions::Of(r);
    EXPECT_TRUE(fresh.recordDelays);
    EXPECT_FALSE(fresh.fixedDelay);
    EXPECT_EQ(fresh.fixedDelayMs, 20);
    r.head[MacroRecord::kRecordOptions] = MacroRecord::kFixedDelayOption;
    r.SetFixedDelay(50);
    const RecordOptions fixed = RecordOptions::Of(r);
    EXPECT_FALSE(fixed.recordDelays);
    EXPECT_TRUE(fixed.fixedDelay);
    EXPECT_EQ(fixed.fixedDelayMs, 50);
}

}  // namespace
}  // namespace z310
