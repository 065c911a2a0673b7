// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/key_caption.h"

#include <algorithm>

#include "base/utf16le.h"
#include "lang/language.h"
#include "macro/key_function_text.h"

namespace z310 {

namespace {

// Action byte layout as KeyActionOf reads it: the top bit marks a usable action, the next bit sets
// sendText, and the low six bits carry the key number.
constexpr uint8_t kActionValid = 0x80;
constexpr uint8_t kActionSendText = 0x40;
constexpr uint8_t kActionKeyMask = 0x3F;
// Device-function bytes the keyboard handles itself (open driver, profile keys).
constexpr uint8_t kFirstDeviceAction = 0xF0;
constexpr uint8_t kLastDeviceAction = 0xF3;

QString FieldText(const std::array<uint8_t, kPathBytes>& field) {
    return QString::fromStdU16String(ReadUtf16Le(field.data(), kPathUnits));
}

}  // namespace

KeyAction KeyActionOf(uint8_t action) {
    KeyAction a;
    // Example: 0xC2 is valid, has sendText set and key 2. 0xF1 has the top bit set but falls in
    // the device range, so it is not valid.
    a.valid =
        (action & kActionValid) && (action < kFirstDeviceAction || action > kLastDeviceAction);
    a.sendText = (action & kActionSendText) != 0;
    a.key = action & kActionKeyMask;
    return a;
}

QString KeyCaption(const ProfileRecord& record, int key) {
    // A key outside 0..3 gives an empty string instead of indexing past macroKeys.
    if (key < 0 || key >= kMacroKeyCount) return QString();
    const size_t k = static_cast<size_t>(key);
    const MacroRecord& macro = record.macroKeys[k];
    const KeyFunctionBlock& block = macro.block;
    // Setup-made blocks (the fire, shortcut and macro types) get their caption from the record's
    // contents, whatever their function id.
    switch (block.BaseType()) {
        case 2: return KeyFunctionText(kSetupMouseFire, macro);
        case 3: return KeyFunctionText(kSetupShortcut, macro);
        case 4: return KeyFunctionText(kSetupKeyboardFire, macro);
        case KeyFunctionBlock::kTypeMacro: return KeyFunctionText(kSetupMacroSelect, macro);
        default: break;
    }
    // A block with neither a function id nor events is an empty key and reads as off.
    if (block.FunctionId() == 0 && block.EventCount() == 0) return LanguageText(kButtonOffText);
    if (block.FunctionId() == kLaunchFunctionId) {
        // Profiles made on other systems keep backslash paths.
        const QString path = FieldText(record.launchPaths[k]);
        // The name starts after whichever separator comes last. Example: "C:\Tools\app.exe" has no
        // '/' (-1) and its last '\' at 8, so mid(9) gives "app.exe". With no separator, max(-1,
        // -1) + 1 = 0 keeps the whole path, and a trailing separator leaves an empty name.
        const QString name = path.mid(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
        return name.isEmpty() ? LanguageText(kAssignLaunchText) : name;
    }
    if (block.FunctionId() == kSendTextFunctionId) {
        const QString text = FieldText(record.sendTexts[k]);
        return text.isEmpty() ? LanguageText(kAssignStringText) : text;
    }
    // Any other function id doubles as the language text index, so the key-off id 0x4D reads text
    // 77.
    return LanguageText(block.FunctionId());
}

}  // namespace z310
