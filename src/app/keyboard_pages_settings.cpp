// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The performance page and the assignment page: rollover, key repeat, game mode and the
// programmable keys.
#include <QMenu>

#include "app/key_function_menu.h"
#include "app/keyboard_pages.h"
#include "app/keyboard_pages_look.h"
#include "app/main_window.h"
#include "device/class_device5294.h"
#include "lang/language.h"
#include "model/key_caption.h"
#include "model/performance.h"
#include "model/profile_store.h"
#include "shell/registry.h"
#include "skin/skin_button.h"

namespace z310 {

using namespace page_look;

namespace {
// Language text numbers for the repeat captions, each followed by an ending built from the slider
// value.
constexpr int kRepeatDelayText = 95;
constexpr int kRepeatSpeedText = 100;
}  // namespace

// The rollover byte follows the "Key Game Mode" check box on the performance page.
void KeyboardPages::OnRollover(TSkinButton&) {
    Edited()->settingsBlock[settings_block::kRollover] =
        Page(0)->IsChecked(QStringLiteral("Key Game Mode")) ? 1 : 0;
    Preview(0);
}

// The clamped position is kept in repeatDelay_ as well as in the profile, so that RefreshRepeat
// and ApplyRepeatToDesktop use the same value as the record.
void KeyboardPages::OnRepeatDelay(TSkinButton& element) {
    repeatDelay_ = std::clamp(element.sliderPosition, 0, kMaxRepeatDelay);
    Edited()->SetRepeatDelay(repeatDelay_);
    RefreshRepeat();
    ApplyRepeatToDesktop();
}

void KeyboardPages::OnRepeatSpeed(TSkinButton& element) {
    repeatSpeed_ = std::clamp(element.sliderPosition, 0, kMaxRepeatSpeed);
    Edited()->SetRepeatSpeed(repeatSpeed_);
    RefreshRepeat();
    ApplyRepeatToDesktop();
}

// Sliders are set back to the clamped values, so a position beyond the maximum snaps back;
// captions join the language text with the value's ending.
void KeyboardPages::RefreshRepeat() {
    TSkin* page = Page(0);
    if (!page) return;
    page->SetSliderPosition(QStringLiteral("Repeat Delay"), repeatDelay_);
    page->SetSliderPosition(QStringLiteral("Repeat Speed"), repeatSpeed_);
    Caption(*page, QStringLiteral("Repeat Delay Caption"),
            LanguageText(kRepeatDelayText) + RepeatDelayEnding(repeatDelay_), Style::Title);
    Caption(*page, QStringLiteral("Repeat Speed Caption"),
            LanguageText(kRepeatSpeedText) + RepeatSpeedEnding(repeatSpeed_), Style::Title);
}

// Does nothing when there is no device.
void KeyboardPages::ApplyRepeatToDesktop() {
    if (device_) device_->SetRepeat(repeatDelay_, repeatSpeed_, false);
}

void KeyboardPages::OnGameMode(TSkinButton&) {
    Edited()->settingsBlock[settings_block::kGameMode] =
        Page(2)->IsChecked(QStringLiteral("G Mode On")) ? 1 : 0;
    Preview(0);
}

// The matching option's bit follows the check box: bit 0x04 checked with options 0x01 gives 0x05,
// unchecked with 0x05 gives 0x01. Names that match no option leave the byte unchanged but still
// preview.
void KeyboardPages::OnGameOption(TSkinButton& element) {
    uint8_t& options = Edited()->settingsBlock[settings_block::kGameModeOptions];
    for (const GameModeOption& option : kGameModeOptions) {
        if (element.name != QLatin1String(option.element)) continue;
        options = element.checked ? options | option.bit : options & ~option.bit;
    }
    Preview(0);
}

void KeyboardPages::RefreshGameMode() {
    TSkin* page = Page(2);
    ProfileRecord* record = Edited();
    if (!page || !record) return;
    const auto& s = record->settingsBlock;
    page->SetChecked(
        s[settings_block::kGameMode] ? QStringLiteral("G Mode On") : QStringLiteral("G Mode Off"),
        true);
    for (const GameModeOption& option : kGameModeOptions)
        page->SetChecked(QLatin1String(option.element),
                         (s[settings_block::kGameModeOptions] & option.bit) != 0);
    // This option is checked after the bit loop regardless of its bit.
    page->SetChecked(QStringLiteral("G Mode Option Dis win"), true);
}

void KeyboardPages::OnMacroButton(TSkinButton& element) {
    // "Macro Button3" gives key 2; a name without a number gives -2, which RefreshKeyCaption
    // rejects.
    const int key = ElementNumber(element.name, "Macro Button") - 1;
    KeyFunctionMenu& menu = form_.KeyMenu();
    TClassDevice* current = Registry().Current();
    if (!menu.Menu() || !current) return;
    // The menu's item visibility is set for the current device before it opens; the callback keeps
    // that device and the key for the assignment.
    menu.SetVisibility(*current);
    form_.ShowButtonMenu(
        *menu.Menu(), *Page(2), element,
        [this, key, current](int tag) {
            const auto item = static_cast<KeyFunctionItem>(tag);
            if (form_.KeyMenu().AssignKeyFunction(*current, item, key, DefaultBlock(item)))
                RefreshKeyCaption(key);
        },
        true);
}

void KeyboardPages::RefreshKeyCaption(int key) {
    TSkin* page = Page(2);
    ProfileRecord* record = Edited();
    // Keys outside 0..kMacroKeyCount-1 leave captions unchanged.
    if (!page || !record || key < 0 || key >= kMacroKeyCount) return;
    Caption(*page, QStringLiteral("Macro Button%1").arg(key + 1), KeyCaption(*record, key),
            Style::MenuButton);
}

}  // namespace z310
