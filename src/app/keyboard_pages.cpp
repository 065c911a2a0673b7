// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/keyboard_pages.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>
#include <algorithm>

#include "app/keyboard_pages_look.h"
#include "app/keyboard_picture.h"
#include "app/main_window.h"
#include "device/class_device5294.h"
#include "device/page_skin.h"
#include "lang/language.h"
#include "model/backlight.h"
#include "model/key_names.h"
#include "model/performance.h"
#include "model/profile_store.h"
#include "platform/key_codes.h"
#include "shell/program_switch.h"
#include "shell/registry.h"
#include "shell/shell_state.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "widgets/colour_picker.h"
#include "widgets/control_factory.h"

namespace z310 {

namespace {

using namespace page_look;

// The index in this list is the page number 0 to 2 that Page, kPageTexts and kClicks use.
const char* const kPageFiles[] = {"Z310/skin_performance.ini", "Z310/skin_backlight.ini",
                                  "Z310/skin_assignment.ini"};
// The page number given to events from the keyboard picture; it lies outside 0 to 2, so
// OnPageEvent can send these events to OnPictureKey.
constexpr int kPictureEvents = 3;
// Number of "Macro Button1" to "Macro Button10" elements that SetUpAssignment prepares.
constexpr int kProgrammableButtons = 10;

// A page skin as the device object keeps it; the keyboard picture shows over every page.
class SkinPage final : public PageSkin {
public:
    // Owns the page's skin. The picture is shared by all pages and owned by KeyboardPages, and it
    // is null when it could not be built.
    SkinPage(std::unique_ptr<TSkin> skin, TSkin* picture)
        : skin_(std::move(skin)), picture_(picture) {}
    // The picture is raised after the page so that it lies above it.
    void ShowPage() override {
        skin_->ShowPage();
        skin_->BringToFront();
        if (picture_) {
            picture_->ShowPage();
            picture_->BringToFront();
        }
    }
    void HidePage() override {
        skin_->HidePage();
        if (picture_) picture_->HidePage();
    }
    // Hides only the page skin and leaves the picture as it is.
    void LeaveFront() override { skin_->HidePage(); }
    void ReadAhead(bool on) override {
        skin_->ReadAhead(on);
        if (picture_) picture_->ReadAhead(on);
    }
    void SetPageFont(const QString& face, int charset, bool relayout) override {
        skin_->SetPageFont(face, charset, relayout);
        if (picture_) picture_->SetPageFont(face, charset, relayout);
    }

private:
    std::unique_ptr<TSkin> skin_;
    TSkin* picture_;
};

// A caption put on an element of a page: the page number, the element name, the language text
// number and its style.
struct PageText {
    int page;
    const char* element;
    int text;
    Style style;
};

// Texts of the pages in the active language.
const PageText kPageTexts[] = {
    {0, "Key Mode Caption", 94, Style::Title},
    {0, "Key Std Mode Caption", 96, Style::SubCaption},
    {0, "Key Std Mode", 96, Style::Radio},
    {0, "Key Game Mode Caption", 97, Style::SubCaption},
    {0, "Key Game Mode", 97, Style::Radio},
    {0, "Slow Caption", 98, Style::SubCaption},
    {0, "Repeat Speed Slow Caption", 98, Style::SubCaption},
    {0, "Fast Caption", 99, Style::SubCaption},
    {0, "Repeat Speed Fast Caption", 99, Style::SubCaption},
    {0, "Test Repeat Caption", 85, Style::Grey10},
    {1, "LightEffect", 110, Style::Check12},
    {1, "Backlight Effect Caption", 110, Style::Title},
    {1, "LightEffect UserMode", 133, Style::Check12},
    {1, "Basic Color Caption", 109, Style::Title},
    {1, "Brightness Caption", 111, Style::Title},
    {1, "Brightness Dark Caption", 112, Style::SubCaption},
    {1, "Brightness Light Caption", 113, Style::SubCaption},
    {1, "Speed Caption", 114, Style::Title},
    {1, "Speed Slow Caption", 98, Style::SubCaption},
    {1, "Speed Fast Caption", 99, Style::SubCaption},
    {1, "Color Preview Caption", 115, Style::SubCaption},
    {2, "Macro Button Caption", 116, Style::Title},
    {2, "G Mode On Caption", 117, Style::SubCaption},
    {2, "G Mode On", 117, Style::Radio},
    {2, "G Mode Off Caption", 118, Style::SubCaption},
    {2, "G Mode Off", 118, Style::Radio},
    {2, "G Mode Function Caption", 119, Style::Title},
    {2, "G Mode Option Dis Alt_Tab", 120, Style::Radio},
    {2, "G Mode Option Dis Alt_F4", 121, Style::Radio},
    {2, "G Mode Option Dis Shift_Tab", 122, Style::Radio},
    {2, "G Mode Option Dis win", 123, Style::White10},
    {2, "G Mode Option Swap WASD", 176, Style::Radio},
};

QStringList Names(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* n : names) list << QLatin1String(n);
    return list;
}

}  // namespace

// The first entry whose page and name match handles the click. Numbered entries match names made
// of the element plus a positive number, such as "Basic Color3" or "Macro Button7".
const KeyboardPages::Click KeyboardPages::kClicks[] = {
    {0, "Key Std Mode", false, &KeyboardPages::OnRollover},
    {0, "Key Game Mode", false, &KeyboardPages::OnRollover},
    {0, "Repeat Delay", false, &KeyboardPages::OnRepeatDelay},
    {0, "Repeat Speed", false, &KeyboardPages::OnRepeatSpeed},
    {1, "Backlight Effect", false, &KeyboardPages::OnEffectButton},
    {1, "LightEffect", false, &KeyboardPages::OnLightMode},
    {1, "LightEffect UserMode", false, &KeyboardPages::OnLightMode},
    {1, "Brightness", false, &KeyboardPages::OnBrightness},
    {1, "Speed", false, &KeyboardPages::OnSpeed},
    {1, "Basic Color", true, &KeyboardPages::OnSwatch},
    {2, "G Mode On", false, &KeyboardPages::OnGameMode},
    {2, "G Mode Off", false, &KeyboardPages::OnGameMode},
    {2, "G Mode Option Dis Alt_Tab", false, &KeyboardPages::OnGameOption},
    {2, "G Mode Option Dis Alt_F4", false, &KeyboardPages::OnGameOption},
    {2, "G Mode Option Dis Shift_Tab", false, &KeyboardPages::OnGameOption},
    {2, "G Mode Option Swap WASD", false, &KeyboardPages::OnGameOption},
    {2, "Macro Button", true, &KeyboardPages::OnMacroButton},
};

KeyboardPages::KeyboardPages(TForm1& form)
    : form_(form), colourControls_(std::make_unique<ColourPickerControls>()) {}

KeyboardPages::~KeyboardPages() = default;

// Null outside 0 to 2 and for a page that was not built.
TSkin* KeyboardPages::Page(int index) const {
    return index >= 0 && index < 3 ? pages_[index] : nullptr;
}

KeyboardPicture* KeyboardPages::Picture() {
    return paintable_.get();
}

void KeyboardPages::SetProgramSwitchActive(bool active, bool remember) {
    // Does nothing when the form has no automatic program switch.
    if (ProgramSwitch* s = form_.AutoSwitch()) s->SetShellHookActive(active, remember);
}

// Null until BuildPages has set a device. The edited profile number is clamped into the store's
// range, so -1 picks the first record.
ProfileRecord* KeyboardPages::Edited() const {
    if (!device_) return nullptr;
    return &TheProfileStore()[static_cast<size_t>(
        std::clamp(device_->editProfile, 0, kProfileCount - 1))];
}

void KeyboardPages::Preview(int part) {
    if (device_) device_->PreviewUpdate(part);
}

// Returns 7, one bit for each of pages 0 to 2, only when all three page skins were built;
// otherwise it returns 0. When a control cannot be created, it returns before the device is
// recorded.
int KeyboardPages::BuildPages(TClassDevice5294& device, const QString& skinFolder, QWidget* owner,
                              int left, int top) {
    ControlFactory& factory = form_.Factory();
    if (!factory.CreateTextEdit(repeatTestField_, false, &form_) ||
        !factory.CreatePopupMenu(effectMenu_, &form_) ||
        !factory.CreateColourPicker(
            *colourControls_, [this](QWidget*) { OnPanelColour(); }, &form_,
            [this](QLineEdit* edit) { OnColourEdit(edit); }))
        return 0;
    device_ = &device;
    ProfileOwner profiles = device.ProfileState();
    LoadProfiles(profiles, -1);
    // The painter wraps *picture_, so it is released first and never refers to a picture that has
    // already been freed.
    paintable_.reset();
    picture_.reset();
    std::unique_ptr<TSkin> skins[3];
    int built = 0;
    for (int i = 0; i < 3; ++i) {
        pages_[i] = nullptr;
        skins[i] = CreateSkin(
            skinFolder, QLatin1String(kPageFiles[i]), owner,
            [this, i](TSkin*, TSkinButton* b) { OnPageEvent(i, b); }, left, top);
        // Building stops at the first skin that fails, and the later pages stay null.
        if (!skins[i]) break;
        skins[i]->SetMovable(false);
        skins[i]->HidePage();
        pages_[i] = skins[i].get();
        // For example, when pages 0 and 1 are built and page 2 fails, built is 3 and the function
        // returns 0.
        built |= 1 << i;
    }
    if (pages_[0]) SetUpPerformance(*pages_[0]);
    if (pages_[1]) {
        SetUpBacklight(*pages_[1]);
        // The picture belongs to the backlight page and is placed at its "Keyboard Pos" element,
        // so without page 1 there is no picture.
        picture_ = BuildPicture(*pages_[1], skinFolder, owner, left, top);
        if (picture_) {
            picture_->HidePage();
            paintable_ = std::make_unique<SkinKeyboardPicture>(*picture_);
            paintable_->SetKeysSelectable(false);
        }
    }
    if (pages_[2]) SetUpAssignment(*pages_[2]);
    // Ownership of each built skin passes to the device's pages; pages_ keeps plain pointers into
    // them.
    for (int i = 0; i < 3; ++i)
        if (skins[i])
            device.pages[static_cast<size_t>(i)] =
                std::make_unique<SkinPage>(std::move(skins[i]), picture_.get());
    return built == 7 ? built : 0;
}

void KeyboardPages::SetUpPerformance(TSkin& page) {
    page.MakeCheckButtons(Names({"Key Std Mode", "Key Game Mode"}), 1);
    page.MakeSlider(QStringLiteral("Repeat Delay"), 0, kMaxRepeatDelay, 1, false, true, false, 0, 0,
                    0, 0, false);
    page.MakeSlider(QStringLiteral("Repeat Speed"), 0, kMaxRepeatSpeed, kMaxRepeatSpeed, false,
                    true, false, 0, 0, 0, 0, false);
}

void KeyboardPages::SetUpBacklight(TSkin& page) {
    page.MakeCheckButtons(Names({"LightEffect", "LightEffect UserMode"}), 1);
    Caption(page, QStringLiteral("Backlight Effect UserMode"), QString(), Style::Grey10);
    FillEffectMenu();
    // Swatches 1 to kBasicColourCount-1 take fixed colours, for example "Basic Color1" takes
    // kBasicColours[0]; the last swatch gets none, and the rainbow is set on "Basic Color9" below.
    for (int i = 1; i <= kBasicColourCount; ++i) {
        const QString swatch = QStringLiteral("Basic Color%1").arg(i);
        page.MakeCheckButton(swatch, -1, false);
        page.MakeSwatch(swatch, false);
        if (i < kBasicColourCount)
            page.SetSwatchColor(swatch, kBasicColours[static_cast<size_t>(i - 1)], 100, false);
    }
    page.SetRainbow(QStringLiteral("Basic Color9"), true);
    // Each channel gets a right-aligned caption such as "R:" and a bar from 0 to 255.
    for (const char* c : {"R", "G", "B"}) {
        Caption(page, QStringLiteral("Color Preview %1 Caption").arg(QLatin1String(c)),
                QStringLiteral("%1:").arg(QLatin1String(c)), Style::SubCaption, kAlignRight);
        const QString bar = QStringLiteral("Color Preview %1").arg(QLatin1String(c));
        Caption(page, bar, QString(), Style::Grey10);
        page.MakePercentBar(bar, 0, 255, 0, 0, false, false);
    }
    page.MakeSwatch(QStringLiteral("Color Preview"), false);
    page.SetEnabled(QStringLiteral("Color Preview"), false);
    page.MakeSlider(QStringLiteral("Brightness"), 0, kMaxBrightness, 0, false, true, false, 0, 0, 0,
                    0, false);
    page.MakeSlider(QStringLiteral("Speed"), 0, kMaxEffectSpeed, 0, false, true, false, 0, 0, 0, 0,
                    false);
    page.SetEnabledMany(Names({"Color Select Panel", "Color Select Panel1", "Color Preview Edit R",
                               "Color Preview Edit G", "Color Preview Edit B"}),
                        false);
}

// Returns null when the page has no "Keyboard Pos" element or the picture skin cannot be created.
// The marker is hidden, and its rectangle offsets the picture from the page's origin.
std::unique_ptr<TSkin> KeyboardPages::BuildPicture(TSkin& page, const QString& skinFolder,
                                                   QWidget* owner, int left, int top) {
    const TSkinButton* pos = page.FindButton(QStringLiteral("Keyboard Pos"));
    if (!pos) return nullptr;
    page.SetVisible(QStringLiteral("Keyboard Pos"), false);
    auto picture = CreateSkin(
        skinFolder, QStringLiteral("Z310/skin_keyboard.ini"), owner,
        [this](TSkin*, TSkinButton* b) { OnPageEvent(kPictureEvents, b); },
        left + pos->body.rect.left, top + pos->body.rect.top);
    if (!picture) return nullptr;
    picture->SetMovable(false);
    picture->SetBoxSelect(true);
    // Every element except KEY_ENTER_EXT is tinted, and KEY_ENTER_EXT is linked to KEY_ENTER
    // instead.
    for (const auto& b : picture->Buttons())
        if (b->name != QLatin1String("KEY_ENTER_EXT")) picture->MakeTint(b->name, 100);
    picture->LinkArea(QStringLiteral("KEY_ENTER"), QStringLiteral("KEY_ENTER_EXT"), false, true,
                      false);
    // Kept as tinted elements, but not shown.
    QStringList hidden;
    for (const char* n : kHiddenExtraKeys) hidden << QLatin1String(n);
    for (const char* n : kIndicatorNames) hidden << QLatin1String(n);
    picture->SetVisibleMany(hidden, false);
    picture->Redraw(QString(), false);
    return picture;
}

void KeyboardPages::SetUpAssignment(TSkin& page) {
    // For example, k = 3 links "Macro Button3" to "MacroExtRect3" and labels it "G3".
    for (int k = 1; k <= kProgrammableButtons; ++k) {
        const QString button = QStringLiteral("Macro Button%1").arg(k);
        page.LinkArea(button, QStringLiteral("MacroExtRect%1").arg(k), false, false, false);
        Caption(page, button, QString(), Style::MenuButton);
        Caption(page, QStringLiteral("MacroLabel%1").arg(k), QStringLiteral("G%1").arg(k),
                Style::White10);
    }
    page.MakeCheckButtons(Names({"G Mode On", "G Mode Off"}), 1);
    for (const GameModeOption& option : kGameModeOptions)
        page.MakeCheckButton(QLatin1String(option.element), -1, false);
    page.SetChecked(QStringLiteral("G Mode Option Dis win"), true);
}

// Rebuilt from scratch so that a change of language replaces every caption; each action's data
// holds the effect code. Does nothing before the menu has been created.
void KeyboardPages::FillEffectMenu() {
    if (!effectMenu_) return;
    effectMenu_->clear();
    for (const BacklightEffect& e : kBacklightEffects)
        effectMenu_->addAction(MenuCaptionOf(LanguageText(e.text)))->setData(e.code);
}

void KeyboardPages::ApplyLanguage() {
    FillEffectMenu();
    for (const PageText& t : kPageTexts)
        if (TSkin* page = Page(t.page))
            Caption(*page, QLatin1String(t.element), LanguageText(t.text), t.style);
    // Each page is refreshed only when it was built.
    if (Page(0)) RefreshRepeat();
    if (Page(1)) RefreshBacklightPage();
    if (Page(2))
        for (int key = 0; key < kMacroKeyCount; ++key) RefreshKeyCaption(key);
}

// part -1 refreshes everything, 0 the repeat controls and 2 the key captions; the backlight page
// and the game mode are refreshed for every part.
void KeyboardPages::RefreshPages(int part) {
    ProfileRecord* record = Edited();
    if (!record) return;
    device_->RefreshLedView(true);
    const auto& s = record->settingsBlock;
    if (TSkin* page = Page(0))
        page->SetChecked(s[settings_block::kRollover] ? QStringLiteral("Key Game Mode")
                                                      : QStringLiteral("Key Std Mode"),
                         true);
    if (TSkin* page = Page(1)) {
        RefreshBacklightPage();
        page->SetSliderPosition(QStringLiteral("Brightness"), s[settings_block::kBrightness]);
    }
    RefreshGameMode();
    // The cached repeat values are updated for every part, although page 0's controls are redrawn
    // only for -1 or 0.
    repeatDelay_ = record->RepeatDelay();
    repeatSpeed_ = record->RepeatSpeed();
    if (part == -1 || part == 0) RefreshRepeat();
    if (part == -1 || part == 2)
        for (int key = 0; key < kMacroKeyCount; ++key) RefreshKeyCaption(key);
    ApplyRepeatToDesktop();
}

void KeyboardPages::OnPageEvent(int page, TSkinButton* element) {
    if (page == kPictureEvents) {
        OnPictureKey(element);
        return;
    }
    // A click is ignored when it has no element or when there is no edited record.
    if (!element || !Edited()) return;
    for (const Click& c : kClicks) {
        if (c.page != page) continue;
        if (c.numbered ? ElementNumber(element->name, c.element) > 0
                       : element->name == QLatin1String(c.element)) {
            (this->*c.handler)(*element);
            return;
        }
    }
}

// Empties the test field and places it on page 0's "Repeat Delay Test" element.
void KeyboardPages::PlaceRepeatTestField() {
    if (!repeatTestField_) return;
    repeatTestField_->clear();
    form_.Factory().PlaceOnElement(Page(0), QStringLiteral("Repeat Delay Test"), repeatTestField_,
                                   false);
}

void KeyboardPages::SetUiBusy(bool busy) {
    form_.SetUiBusy(!busy);
}

bool KeyboardPages::MainWindowVisible() const {
    return form_.isVisible();
}

// The action sits in the low 8 bits and the device's registry index in the bits above it; for
// example, action 0x05 on device 2 gives 0x205. A device missing from the registry posts nothing,
// and when a device appears more than once, the last index wins.
void KeyboardPages::PostKeyAction(const TClassDevice& device, uint8_t action) {
    int index = -1;
    for (int i = 0; i < Registry().Count(); ++i)
        if (Registry().Device(i) == &device) index = i;
    if (index < 0) return;
    const uint32_t wParam = action | static_cast<uint32_t>(index) << 8;
    // As a posted message: the action runs after the report that carried it.
    QMetaObject::invokeMethod(
        &form_,
        [this, wParam] { form_.HandleShellMessage(WM_SHELL_KEY_ACTION, wParam, ShellMarker); },
        Qt::QueuedConnection);
}

// Beyond what is possible, the device must also be the registry's current one, and no popup or
// modal window may be active.
bool KeyboardPages::LedViewWanted(const TClassDevice& device) const {
    return LedViewPossible(device) && Registry().Current() == &device &&
           !QApplication::activePopupWidget() && !QApplication::activeModalWidget();
}

// The device must also be the one these pages were built for, show a page and have a keyboard
// picture.
bool KeyboardPages::LedViewPossible(const TClassDevice& device) const {
    // The window tells the device when it is shown, hidden, activated or deactivated, so a
    // window in the background leaves the timer asleep.
    return MainWindowVisible() && form_.isActiveWindow() && &device == device_ &&
           device.shownPage >= 0 && paintable_;
}

}  // namespace z310
