#include "macro/key_function_text.h"

#include <QStringList>

#include "lang/language.h"
#include "skin/key_codes.h"

namespace z310 {

namespace {

// Captions of the fire dialog's button menu: "LB Click", "RB Click", "MB Click".
constexpr int kButtonTexts[] = {102, 103, 104};
constexpr int kShortcutKeyEvent = 4;
const char* const kModifierNames[] = {"Ctrl", "Shift", "Alt", "Win"};

QString KeyName(uint16_t code) {
    return code ? KeyNameOfCode(code).name : QString();
}

}  // namespace

int FireButtonOf(const KeyFunctionBlock& block) {
    if (block.EventCount() == 0) return 0;
    const uint16_t first = block.Event(0);
    if (first & 0x02) return 1;
    if (first & 0x04) return 2;
    return 0;
}

uint16_t FireKeyOf(const KeyFunctionBlock& block) {
    return block.EventCount() == 0 ? 0 : KeyCodeOfEvent(block.Event(0));
}

QString KeyFunctionText(int mode, const MacroRecord& record) {
    switch (mode) {
        case kSetupMacroManager:
        case kSetupMacroSelect: return QString::fromStdU16String(record.Name());
        case kSetupMouseFire: return LanguageText(kButtonTexts[FireButtonOf(record.block)]);
        case kSetupKeyboardFire: return KeyName(FireKeyOf(record.block));
        case kSetupShortcut: {
            QStringList parts;
            if (!record.head[MacroRecord::kNoModifier])
                for (int i = 0; i < 4; ++i)
                    if (record.head[static_cast<size_t>(MacroRecord::kModifierChecks + i)])
                        parts << QLatin1String(kModifierNames[i]);
            const QString key = KeyName(KeyCodeOfEvent(record.block.Event(kShortcutKeyEvent)));
            if (!key.isEmpty()) parts << key;
            return parts.join(QLatin1Char('+'));
        }
        default: return QString();
    }
}

}  // namespace z310
