// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The backlight page: effect, brightness, speed, basic colours, custom mode and painting the
// keys of the keyboard picture.
#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "app/keyboard_pages.h"
#include "app/keyboard_pages_look.h"
#include "app/keyboard_picture.h"
#include "app/main_window.h"
#include "device/class_device5294.h"
#include "lang/language.h"
#include "model/backlight.h"
#include "model/key_names.h"
#include "model/profile_store.h"
#include "shell/registry.h"
#include "skin/skin_button.h"
#include "widgets/colour_picker.h"
#include "widgets/control_factory.h"

namespace z310 {

using namespace page_look;
using namespace skin_colour;
namespace sb = settings_block;

namespace {

// Language text number for the custom-mode caption, shown with "-1" appended when the colour map
// index byte is 0.
constexpr int kCustomiseText = 133;
// Opacity passed to every swatch this page colours.
constexpr int kSwatchOpacity = 100;
// Bar i shows Component(colour, i), so the R bar takes the lowest byte and B the third; the same
// order is used for the red, green and blue edits in OnColourEdit and ShowPreviewColour.
const char* const kColourBars[] = {"Color Preview R", "Color Preview G", "Color Preview B"};
const char* const kColourCaptions[] = {"Color Preview R Caption", "Color Preview G Caption",
                                       "Color Preview B Caption", "Color Preview Caption"};
const char* const kSpeedSideCaptions[] = {"Speed Slow Caption", "Speed Fast Caption"};

// Zero-based swatch index to its one-based element name: index 0 gives "Basic Color1". OnSwatch
// undoes this with ElementNumber minus 1.
QString Swatch(int index) {
    return QStringLiteral("Basic Color%1").arg(index + 1);
}

// Byte i of a packed colour, lowest byte first: 0x00A0B0C0 with i = 1 gives 0xB0.
uint32_t Component(uint32_t colour, int i) {
    return (colour >> (8 * i)) & 0xFF;
}

// The stored byte is clamped to the last table entry, so a byte of 200 reads the last basic colour
// instead of reading past the table.
uint32_t BasicColour(const ProfileRecord& record) {
    return kBasicColours[std::min<size_t>(record.settingsBlock[sb::kBasicColour],
                                          kBasicColourCount - 1)];
}

}  // namespace

// The menu opens on the backlight page at the clicked element; the callback gets the picked
// action's code, and only when ChooseEffect accepts it for the edited record are the page
// refreshed and the change previewed. Without an effect menu the click does nothing.
void KeyboardPages::OnEffectButton(TSkinButton& element) {
    if (!effectMenu_) return;
    form_.ShowButtonMenu(
        *effectMenu_, *Page(1), element,
        [this](int code) {
            ProfileRecord* record = Edited();
            if (!record || !ChooseEffect(*record, code)) return;
            RefreshBacklightPage();
            Preview(0);
        },
        true);
}

// The radio state, read after the click, becomes the custom-lighting byte: 1 when the user-mode
// radio is checked, else 0. The refresh follows because swatches, the picture's selectability and
// the paint flags all depend on this byte.
void KeyboardPages::OnLightMode(TSkinButton&) {
    Edited()->settingsBlock[sb::kCustomLighting] =
        Page(1)->IsChecked(QStringLiteral("LightEffect UserMode")) ? 1 : 0;
    RefreshBacklightPage();
    Preview(0);
}

void KeyboardPages::OnBrightness(TSkinButton& element) {
    SetLightingLevel(sb::kBrightness, element.sliderPosition, kMaxBrightness);
}

void KeyboardPages::OnSpeed(TSkinButton& element) {
    SetLightingLevel(sb::kEffectSpeed, element.sliderPosition, kMaxEffectSpeed);
}

// The changed flag is set together with the level; the level is clamped to 0..maximum, so a slider
// position of -3 stores 0.
void KeyboardPages::SetLightingLevel(int setting, int level, int maximum) {
    auto& s = Edited()->settingsBlock;
    s[sb::kLevelChanged] = 1;
    s[static_cast<size_t>(setting)] = static_cast<uint8_t>(std::clamp(level, 0, maximum));
    Preview(0);
}

// Element "Basic Color3" gives index 2; names without a number give -2 and are rejected below.
// Without custom lighting the swatch becomes the effect's basic colour.
void KeyboardPages::OnSwatch(TSkinButton& element) {
    const int index = ElementNumber(element.name, "Basic Color") - 1;
    ProfileRecord& record = *Edited();
    if (index < 0 || index >= kBasicColourCount) return;
    if (!CustomLighting(record)) {
        record.settingsBlock[sb::kBasicColour] = static_cast<uint8_t>(index);
        RefreshBacklightPage();
        Preview(0);
        return;
    }
    // In custom lighting the swatch becomes the paint colour and is painted onto every selected
    // picture key that has an LED position; keys with a negative position are skipped.
    record.paintColour = static_cast<uint8_t>(index);
    RefreshBacklightPage();
    // Read once, so the same Control state reaches PaintKeysWithSwatch for every key.
    const bool ctrl = Page(1)->ControlHeld();
    bool painted = false;
    if (paintable_) {
        for (int key : paintable_->SelectedKeys()) {
            const int position = device_->ledLayout.KeyPosition(key);
            if (position < 0) continue;
            PaintKeysWithSwatch(record, position, index, ctrl, device_->paintFlags);
            painted = true;
        }
    }
    // Preview(1) only when at least one key was painted; otherwise only the colour choice changed
    // and Preview(0) is used.
    Preview(painted ? 1 : 0);
}

// Picture clicks only act in custom lighting. A Control-click toggles the key's selection and
// redraws without painting or previewing.
void KeyboardPages::OnPictureKey(TSkinButton* element) {
    ProfileRecord* record = Edited();
    if (!element || !record || !paintable_ || !CustomLighting(*record)) return;
    const int key = KeyNameIndex(element->name);
    if (key < 0) return;
    if (picture_->ControlHeld()) {
        paintable_->SetSelected(key, !paintable_->Selected(key));
        paintable_->Redraw();
        return;
    }
    // A plain click clears the selection first, even when the key then turns out to have no LED
    // position and nothing is painted.
    paintable_->UnselectKeys();
    const int position = device_->ledLayout.KeyPosition(key);
    if (position < 0) return;
    PaintKeyClick(*record, position, device_->paintFlags);
    Preview(1);
}

// The edited field is found by pointer among the three edits and its number moved to the matching
// bar; text that is not a number gives 0.
void KeyboardPages::OnColourEdit(QLineEdit* edit) {
    const ColourPickerControls& c = *colourControls_;
    TSkin* page = Page(1);
    const QLineEdit* edits[] = {c.red, c.green, c.blue};
    for (int i = 0; i < 3; ++i)
        if (page && edit == edits[i])
            page->SetPercentValue(QLatin1String(kColourBars[i]), edit->text().toInt());
}

// The panel is set only when its colour differs from the effect's basic colour.
void KeyboardPages::OnPanelColour() {
    ProfileRecord* record = Edited();
    if (!record || !colourControls_->panel) return;
    // The panel only shows the effect's colour: a pick goes back to it.
    const uint32_t colour = BasicColour(*record);
    if (colourControls_->panel->Colour() != colour) colourControls_->panel->SetColour(colour);
}

// Hiding hides every control present; showing places only controls that are hidden, so ones
// already shown keep their place. Missing controls are skipped.
void KeyboardPages::ShowColourControls(bool show) {
    const ColourPickerControls& c = *colourControls_;
    const std::pair<const char*, QWidget*> controls[] = {
        {"Color Select Panel", c.panel},  {"Color Select Panel1", c.bar},
        {"Color Preview Edit R", c.red},  {"Color Preview Edit G", c.green},
        {"Color Preview Edit B", c.blue},
    };
    for (const auto& [element, control] : controls) {
        if (!control) continue;
        if (!show)
            control->hide();
        else if (control->isHidden())
            form_.Factory().PlaceOnElement(Page(1), QLatin1String(element), control, false);
    }
}

// The preview swatch, the three bars and the three edits all show bytes 0 to 2 of the colour; the
// panel is set only when it differs.
void KeyboardPages::ShowPreviewColour(uint32_t colour) {
    TSkin& page = *Page(1);
    const ColourPickerControls& c = *colourControls_;
    page.SetSwatchColor(QStringLiteral("Color Preview"), colour, kSwatchOpacity, false);
    QLineEdit* edits[] = {c.red, c.green, c.blue};
    for (int i = 0; i < 3; ++i) {
        const int value = static_cast<int>(Component(colour, i));
        page.SetPercentValue(QLatin1String(kColourBars[i]), value);
        if (edits[i]) edits[i]->setText(QString::number(value));
    }
    if (c.panel && c.panel->Colour() != colour) c.panel->SetColour(colour);
}

// Returns without changes when there is no backlight page or no edited record.
void KeyboardPages::RefreshBacklightPage() {
    TSkin* page = Page(1);
    ProfileRecord* record = Edited();
    if (!page || !record) return;
    const auto& s = record->settingsBlock;
    const BacklightEffect& effect =
        kBacklightEffects[static_cast<size_t>(CurrentEffectEntry(*record))];
    const bool custom = CustomLighting(*record);

    // The caption is the text of the menu action whose data equals the effect code, the last match
    // if several; empty when none matches or there is no menu.
    QString effectCaption;
    if (effectMenu_)
        for (const QAction* a : effectMenu_->actions())
            if (a->data().toInt() == effect.code) effectCaption = a->text();
    Caption(*page, QStringLiteral("Backlight Effect"), effectCaption, Style::MenuButton);
    page->SetChecked(
        custom ? QStringLiteral("LightEffect UserMode") : QStringLiteral("LightEffect"), true);
    Caption(*page, QStringLiteral("Backlight Effect UserMode"),
            s[sb::kColourMapIndex] == 0 ? LanguageText(kCustomiseText) + QStringLiteral("-1")
                                        : QString(),
            Style::Grey10);

    // When speed does not apply the slider shows 0 and is disabled, and its captions turn dark
    // grey.
    const bool speed = SpeedApplies(*record);
    page->SetSliderPosition(QStringLiteral("Speed"), speed ? s[sb::kEffectSpeed] : 0);
    page->SetEnabled(QStringLiteral("Speed"), speed);
    page->SetTextColor(QStringLiteral("Speed Caption"), speed ? kWhite : kDarkGrey, true);
    for (const char* c : kSpeedSideCaptions)
        page->SetTextColor(QLatin1String(c), speed ? kGrey : kDarkGrey, true);

    // A negative colour index means the effect has no basic colour: swatches, bars and captions
    // are disabled and greyed, and the preview swatch is cleared.
    const int colourIndex = ColourIndexOf(*record);
    const bool withColour = colourIndex >= 0;
    page->SetTextColor(QStringLiteral("Basic Color Caption"), withColour ? kWhite : kDarkGrey,
                       true);
    for (const char* c : kColourCaptions)
        page->SetTextColor(QLatin1String(c), withColour ? kGrey : kDarkGrey, true);
    for (int i = 0; i < kBasicColourCount; ++i) {
        page->SetEnabled(Swatch(i), withColour);
        page->SetChecked(Swatch(i), i == colourIndex);
    }
    for (const char* bar : kColourBars) page->SetEnabled(QLatin1String(bar), withColour);
    if (!withColour)
        page->SetSwatchColor(QStringLiteral("Color Preview"), kNoColour, kSwatchOpacity, false);
    // The native colour controls are shown or hidden only while this device is current and its
    // backlight page is in front.
    if (device_ && device_->shownPage == 1 && Registry().Current() == device_)
        ShowColourControls(withColour);

    // The last swatch is a rainbow in normal lighting; in custom lighting it shows the unlit
    // colour instead.
    const QString unlit = Swatch(kBasicColourCount - 1);
    page->SetRainbow(unlit, !custom);
    if (custom) page->SetSwatchColor(unlit, kUnlitSwatchColour, kSwatchOpacity, false);

    if (EffectHasColour(effect.code)) ShowPreviewColour(BasicColour(*record));

    // Picture keys are selectable only in custom lighting, and the device's paint flags are reset
    // to 0 when it is not custom.
    if (paintable_) {
        paintable_->SetKeysSelectable(custom);
        if (!custom && device_) device_->paintFlags = 0;
    }
    // A single flush after all changes above.
    page->Flush(false);
}

}  // namespace z310
