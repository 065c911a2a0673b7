// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/le.h"

namespace z310 {

// MacroEvent: one 16-bit word per event. Bits 15-14 action, bit 13 mouse, bit 12 extended
// key code, bits 11-0 key code or button mask; a delay keeps its milliseconds in bits 13-0.
enum class MacroAction { Press = 0, Release = 1, Unused = 2, Delay = 3 };

inline constexpr uint16_t kEventRelease = 0x4000;
inline constexpr uint16_t kEventDelay = 0xC000;
inline constexpr uint16_t kEventMouse = 0x2000;
inline constexpr uint16_t kEventExtended = 0x1000;
inline constexpr uint16_t kEventCodeMask = 0x0FFF;
inline constexpr uint16_t kEventDelayMask = 0x3FFF;
inline constexpr int kMaxDelayMs = 16383;
inline constexpr uint16_t kExtendedKeyCode = 0x8000;

constexpr MacroAction ActionOf(uint16_t word) {
    return static_cast<MacroAction>(word >> 14);
}
constexpr bool IsMouseEvent(uint16_t word) {
    return ActionOf(word) != MacroAction::Delay && (word & kEventMouse) != 0;
}
// keyCode is the 16-bit key code whose bit 15 marks the extended set.
constexpr uint16_t KeyEventWord(uint16_t keyCode, bool release) {
    return static_cast<uint16_t>((keyCode & kEventCodeMask) | (release ? kEventRelease : 0) |
                                 ((keyCode & kExtendedKeyCode) ? kEventExtended : 0));
}
constexpr uint16_t KeyCodeOfEvent(uint16_t word) {
    return static_cast<uint16_t>((word & kEventCodeMask) |
                                 ((word & kEventExtended) ? kExtendedKeyCode : 0));
}
constexpr uint16_t MouseEventWord(uint8_t buttonMask, bool release) {
    return static_cast<uint16_t>(kEventMouse | (release ? kEventRelease : 0) | buttonMask);
}
constexpr uint16_t DelayEventWord(int ms) {
    return static_cast<uint16_t>(kEventDelay | (ms < 1 ? 1 : ms > kMaxDelayMs ? kMaxDelayMs : ms));
}
constexpr int DelayOfEvent(uint16_t word) {
    return word & kEventDelayMask;
}

// What a programmable key does: type, function id, repeat count and up to 125 events.
struct KeyFunctionBlock {
    static constexpr int kSize = 254;
    static constexpr int kType = 0;
    static constexpr int kFunctionId = 1;
    static constexpr int kRepeatCount = 2;
    static constexpr int kEventCount = 3;
    static constexpr int kEvents = 4;
    static constexpr int kMaxEvents = 125;
    // Type bit 7: a macro repeats until its key is pressed again.
    static constexpr uint8_t kRepeatUntilPressed = 0x80;
    static constexpr uint8_t kTypeMacro = 8;

    std::array<uint8_t, kSize> bytes{};

    constexpr uint8_t TypeByte() const { return bytes[kType]; }
    // The type without the macro's repeat flag.
    constexpr uint8_t BaseType() const { return bytes[kType] & 0x7F; }
    constexpr uint8_t FunctionId() const { return bytes[kFunctionId]; }
    constexpr uint8_t RepeatCount() const { return bytes[kRepeatCount]; }
    constexpr uint8_t EventCount() const { return bytes[kEventCount]; }
    // The events in play; a count above the capacity never reads past the block.
    constexpr int UsedEvents() const {
        return EventCount() < kMaxEvents ? EventCount() : kMaxEvents;
    }
    constexpr uint16_t Event(int i) const { return GetLe16(bytes.data() + kEvents + 2 * i); }
    constexpr void SetEvent(int i, uint16_t word) { PutLe16(bytes.data() + kEvents + 2 * i, word); }

    friend constexpr bool operator==(const KeyFunctionBlock&, const KeyFunctionBlock&) = default;
};
static_assert(sizeof(KeyFunctionBlock) == KeyFunctionBlock::kSize);
static_assert(KeyFunctionBlock::kEvents + 2 * KeyFunctionBlock::kMaxEvents ==
              KeyFunctionBlock::kSize);

// Same event count and the same event words; type, id and repeat count do not matter.
bool SameEvents(const KeyFunctionBlock& a, const KeyFunctionBlock& b);

// A block with the given header and leading event words, all other bytes zero. The words
// may outnumber the count: the extra ones are kept but not in play.
constexpr KeyFunctionBlock MakeKeyFunctionBlock(uint8_t type, uint8_t functionId, uint8_t repeat,
                                                uint8_t count,
                                                std::initializer_list<uint16_t> words = {}) {
    KeyFunctionBlock block;
    block.bytes[KeyFunctionBlock::kType] = type;
    block.bytes[KeyFunctionBlock::kFunctionId] = functionId;
    block.bytes[KeyFunctionBlock::kRepeatCount] = repeat;
    block.bytes[KeyFunctionBlock::kEventCount] = count;
    int i = 0;
    for (uint16_t w : words) block.SetEvent(i++, w);
    return block;
}

// The macro default: its first word, a 10 ms delay, stays out of play while the count is 0.
inline constexpr KeyFunctionBlock kMacroDefaultBlock =
    MakeKeyFunctionBlock(KeyFunctionBlock::kTypeMacro, 0x07, 1, 0, {0xC00A});

// A stored macro, and the record a profile keeps per programmable key: the name and the
// editor settings (bytes 0..45) followed by the key-function block.
struct MacroRecord {
    static constexpr int kSize = 300;
    static constexpr int kName = 0;
    static constexpr int kNameUnits = 16;  // 15 characters and a terminator
    static constexpr int kMaxNameChars = kNameUnits - 1;
    static constexpr int kTimes = 32;
    static constexpr int kRecordOptions = 33;
    static constexpr int kFixedDelay = 34;  // signed 32-bit
    static constexpr int kRepeatTimes = 38;
    static constexpr int kRepeatUntilPressed = 39;
    static constexpr int kRepeatWhileHeld = 40;
    static constexpr int kNoModifier = 41;
    static constexpr int kModifierChecks = 42;  // Ctrl, Shift, Alt, Win
    static constexpr int kBlock = 46;

    // Recording options.
    static constexpr uint8_t kRecordDelays = 0x01;
    static constexpr uint8_t kFixedDelayOption = 0x02;
    static constexpr uint8_t kRecordAfter = 0x04;
    static constexpr int kDefaultFixedDelay = 20;

    std::array<uint8_t, kBlock> head{};
    KeyFunctionBlock block;

    std::u16string Name() const;
    // Cuts to 15 characters and zero-fills the rest of the field.
    void SetName(std::u16string_view name);
    int32_t FixedDelay() const { return static_cast<int32_t>(GetLe32(head.data() + kFixedDelay)); }
    void SetFixedDelay(int32_t ms) {
        PutLe32(head.data() + kFixedDelay, static_cast<uint32_t>(ms));
    }

    friend bool operator==(const MacroRecord&, const MacroRecord&) = default;
};
static_assert(sizeof(MacroRecord) == MacroRecord::kSize);
static_assert(offsetof(MacroRecord, block) == MacroRecord::kBlock);
static_assert(std::is_trivially_copyable_v<MacroRecord> && std::is_standard_layout_v<MacroRecord>);

// The defaults of a new macro: the macro default block, times 1, measured delays recorded
// after the selected event, fixed delay 20, repeat mode "times".
void NewMacroRecord(MacroRecord& record);

}  // namespace z310
