// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro/function_state.h"

#include <QStringList>
#include <algorithm>

#include "lang/language.h"
#include "platform/key_codes.h"

namespace z310 {

namespace {

// Fire blocks hold press, delay, release, delay, so index 1 is the delay whose low byte is the
// speed; shortcut blocks hold four modifier words at 0..3 and the key word at 4.
constexpr int kSpeedEvent = 1;
constexpr int kShortcutKeyEvent = 4;
constexpr int kFireEventCount = 4;
constexpr int kShortcutEventCount = 5;
constexpr uint8_t kFireButtonMasks[kFireButtonCount] = {0x01, 0x02, 0x04};
constexpr uint16_t kActionBits = 0xC000;

int LowByte(uint16_t word) {
    return word & 0xFF;
}

// Both action bits are cleared before the release bit is set, so the mouse, extended and code bits
// survive: a left-button press 0x2001 becomes 0x6001.
uint16_t ReleaseOf(uint16_t press) {
    return static_cast<uint16_t>((press & ~kActionBits) | kEventRelease);
}

}  // namespace

QString KeyNameOfEvent(uint16_t word) {
    const uint16_t code = KeyCodeOfEvent(word);
    return code ? KeyNameOfCode(code).name : QString();
}

FunctionState LoadFunctionState(int mode, const MacroRecord& record) {
    FunctionState s;
    const KeyFunctionBlock& b = record.block;
    const bool any = b.EventCount() != 0;
    switch (mode) {
        case 1:  // mouse fire
            if (any) {
                const uint16_t first = b.Event(0);
                // Right (0x02) reads as 1 and middle (0x04) as 2; left and any other mask read as
                // 0. With no events the state keeps its defaults.
                s.button = (first & 0x02) ? 1 : (first & 0x04) ? 2 : 0;
                s.speed = LowByte(b.Event(kSpeedEvent));
                s.times = b.RepeatCount();
            }
            break;
        case 2: {  // keyboard fire
            // Loads only when the first word names a key; otherwise every field keeps its default
            // and keyWord stays 0, which AssembleFunctionRecord refuses.
            const QString name = any ? KeyNameOfEvent(b.Event(0)) : QString();
            if (!name.isEmpty()) {
                s.keyName = name;
                s.keyWord = b.Event(0);
                s.speed = LowByte(b.Event(kSpeedEvent));
                s.times = b.RepeatCount();
            }
            break;
        }
        case 0: {  // shortcut
            // Read whatever the event count says; the modifier checks below come from the settings
            // bytes, not from the block's words 0..3.
            const uint16_t key = b.Event(kShortcutKeyEvent);
            s.keyName = KeyNameOfEvent(key);
            if (!s.keyName.isEmpty()) s.keyWord = key;
            s.noModifier = record.head[MacroRecord::kNoModifier] != 0;
            if (!s.noModifier)
                for (int i = 0; i < FunctionState::kModifiers; ++i)
                    s.modifiers[static_cast<size_t>(i)] =
                        record.head[static_cast<size_t>(MacroRecord::kModifierChecks + i)] != 0;
            break;
        }
        default: break;
    }
    return s;
}

bool AssembleFunctionRecord(int mode, const FunctionState& s, MacroRecord& record) {
    KeyFunctionBlock& b = record.block;
    if (mode == 1 || mode == 2) {
        uint16_t base = 0;
        if (mode == 1) {
            const int button = std::clamp(s.button, 0, kFireButtonCount - 1);
            base = MouseEventWord(kFireButtonMasks[button], false);
        } else {
            base = s.keyWord;
        }
        // Only a keyboard fire without a captured key gets here, and it returns before any byte is
        // written.
        if (base == 0) return false;
        const int speed = std::clamp(s.speed, 0, FunctionState::kMaxValue);
        const int times = std::clamp(s.times, 0, FunctionState::kMaxValue);
        // The speed becomes the delay's milliseconds and follows both the press and the release:
        // speed 30 gives 0xC01E twice.
        const auto delay = static_cast<uint16_t>(kEventDelay | speed);
        b.SetEvent(0, base);
        b.SetEvent(1, delay);
        b.SetEvent(2, ReleaseOf(base));
        b.SetEvent(3, delay);
        b.bytes[KeyFunctionBlock::kEventCount] = kFireEventCount;
        b.bytes[KeyFunctionBlock::kRepeatCount] = static_cast<uint8_t>(times);
        return true;
    }
    if (mode != 0) return false;
    // Masks are gathered first so that the refusal below leaves the record untouched.
    uint16_t masks[FunctionState::kModifiers] = {};
    bool anyModifier = false;
    if (!s.noModifier)
        for (int i = 0; i < FunctionState::kModifiers; ++i)
            if (s.modifiers[static_cast<size_t>(i)]) {
                masks[i] = kModifierMasks[i];
                anyModifier = true;
            }
    if (s.keyWord == 0 && !anyModifier) return false;
    // With no-modifier set, the stored check bytes are left as they were; LoadFunctionState
    // ignores them in that case.
    if (!s.noModifier)
        for (int i = 0; i < FunctionState::kModifiers; ++i)
            record.head[static_cast<size_t>(MacroRecord::kModifierChecks + i)] =
                s.modifiers[static_cast<size_t>(i)] ? 1 : 0;
    // Stores 1 only when no-modifier is chosen; a shortcut with checked modifiers, or a bare key
    // with the option off, stores 0.
    record.head[MacroRecord::kNoModifier] = anyModifier ? 0 : (s.noModifier ? 1 : 0);
    // All four words are written, zero for unchecked modifiers, so words of an earlier function do
    // not stay in play.
    for (int i = 0; i < FunctionState::kModifiers; ++i) b.SetEvent(i, masks[i]);
    b.SetEvent(kShortcutKeyEvent, s.keyWord);
    b.bytes[KeyFunctionBlock::kEventCount] = kShortcutEventCount;
    b.bytes[KeyFunctionBlock::kRepeatCount] = 0;
    return true;
}

QString FunctionStateText(int mode, const FunctionState& s) {
    switch (mode) {
        case 1:
            return LanguageText(kFireButtonTexts[std::clamp(s.button, 0, kFireButtonCount - 1)]);
        case 2: return s.keyName;
        case 0: {
            QStringList parts;
            if (!s.noModifier)
                for (int i = 0; i < FunctionState::kModifiers; ++i)
                    if (s.modifiers[static_cast<size_t>(i)])
                        parts << QLatin1String(kModifierNames[i]);
            if (!s.keyName.isEmpty()) parts << s.keyName;
            // Ctrl and Shift checked with key "A" give "Ctrl+Shift+A"; no modifiers and no key
            // give an empty string.
            return parts.join(QLatin1Char('+'));
        }
        default: return QString();
    }
}

}  // namespace z310
