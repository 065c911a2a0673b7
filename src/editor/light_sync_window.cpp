// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "editor/light_sync_window.h"

#include <QMenu>
#include <algorithm>

#include "base/le.h"
#include "base/wait.h"
#include "lang/language.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_colours.h"
#include "skin/skin_types.h"
#include "widgets/hint_dialog.h"

namespace z310 {

namespace {

namespace ls = light_sync;
using namespace skin_colour;

constexpr int kAlignCentre = 0, kAlignLeft = -1;
// Typing in a channel edit or picking a colour calls RestartTimer on this 100 ms timer. OnTimer
// stops it and applies the edits' colour once.
constexpr int kTimerMs = 100;
// The LED-mode byte is compared with 1 for RGB mode; any other value means single mode.
// kEffectColourCycle (tag 2) is compared with the effect byte in ColourChoice.
constexpr int kModeRgb = 1;
constexpr int kEffectColourCycle = 2;
// The speed and brightness sliders run 0..3 and each colour channel runs 0..255. The same limits
// clamp the values written into the record.
constexpr int kMaxLevel = 3;
constexpr int kMaxChannel = 255;
// A user slot holding all ones counts as empty: its swatch shows kNoColour, AppendToUser may pick
// it, and selecting it loads black.
constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;
constexpr int kIconGroup = -1;  // independent check buttons
// The mode radios and the user swatches each form a check group, while the device icons use
// kIconGroup so each one toggles on its own.
constexpr int kModeGroup = 2;
constexpr int kUserGroup = 3;
constexpr int kSwatchOpacity = 100;

// Position n in this table is kind bit n, both in presentKinds_ and in the record's kind mask.
constexpr const char* kIcons[TFormLightSync::kKindCount] = {
    "Device Icon Keyboard", "Device Icon Mouse",   "Device Icon MousePad", "Device Icon Headset",
    "Device Icon Speaker",  "Device Icon Chassis", "Device Icon Fan",      "Device Icon Hub"};
// Index c in these three tables is the colour channel (0 red, 1 green, 2 blue), the byte that
// Channel shifts out by 8*c.
constexpr const char* kSliders[3] = {"red", "green", "blue"};
constexpr const char* kNumbers[3] = {"red_caption", "green_caption", "blue_caption"};
constexpr const char* kEditHosts[3] = {"red_edit", "green_edit", "blue_edit"};

struct EffectItem {
    int tag;
    int text;
};
// tag is the value stored in the record's effect byte and in each menu action's data; text is the
// language entry shown for it.
constexpr EffectItem kEffects[] = {{0, 127}, {1, 128}, {2, 129}, {3, 125}};

struct LabelRow {
    const char* element;
    int text;  // -1: the fixed text
    const char* fixed;
    int size;
};
// SetUpElements centres labels with a size above 10 and left-aligns the rest. The three channel
// captions use fixed text.
constexpr LabelRow kLabels[] = {
    {"Caption Title", 182, nullptr, 16},           {"Light Effect Caption", 110, nullptr, 10},
    {"Light Speed Caption", 114, nullptr, 10},     {"Light Speed Slow Caption", 98, nullptr, 8},
    {"Light Speed Fast Caption", 99, nullptr, 8},  {"Light Bright Caption", 111, nullptr, 10},
    {"Light Bright Off Caption", 112, nullptr, 8}, {"Light Bright Bright Caption", 113, nullptr, 8},
    {"Caption UserDef", 109, nullptr, 10},         {"Caption current color", 115, nullptr, 10},
    {"Color Preview R Caption", -1, "R:", 10},     {"Color Preview G Caption", -1, "G:", 10},
    {"Color Preview B Caption", -1, "B:", 10},
};

// Slot 0 gives "UserDef1" and slot 4 gives "UserDef5". The same name serves both a check button
// and a swatch.
QString UserName(int slot) {
    return QStringLiteral("UserDef%1").arg(slot + 1);
}

int IndexIn(const QString& name, const char* const* names, int count) {
    return IndexOfName(name, names, count);
}

// Returns byte number channel of colour: for 0x00332211, channel 0 gives 0x11 and channel 2 gives
// 0x33.
uint32_t Channel(uint32_t colour, int channel) {
    return (colour >> (8 * channel)) & 0xFF;
}

// Replaces one byte and keeps the others. For 0x00332211, channel 1 and value 0x80, the mask
// clears 0x0000FF00 and the result is 0x00338011. value is cut to 8 bits first.
uint32_t WithChannel(uint32_t colour, int channel, int value) {
    const int shift = 8 * channel;
    return (colour & ~(0xFFu << shift)) | (static_cast<uint32_t>(value & 0xFF) << shift);
}

// Puts the low-byte-first stored colour into RRGGBB order: 0x00332211 becomes "112233",
// zero-padded to six upper-case digits.
QString HexText(uint32_t colour) {
    const uint32_t rgb = Channel(colour, 0) << 16 | Channel(colour, 1) << 8 | Channel(colour, 2);
    return QStringLiteral("%1").arg(rgb, 6, 16, QChar('0')).toUpper();
}

}  // namespace

// The picker reports panel and bar changes through OnPickerColour and edit changes through
// OnChannelEdit. The effect menu gets one action per kEffects row, in table order, with its tag as
// data; SetUpElements sets the action texts later.
TFormLightSync::TFormLightSync(Widgets& widgets, QWidget* parent) : TFormEdit(widgets, parent) {
    ControlFactory& factory = Factory();
    factory.CreateColourPicker(
        picker_, [this](QWidget* sender) { OnPickerColour(sender); }, this,
        [this](QLineEdit* edit) { OnChannelEdit(edit); });
    factory.CreatePopupMenu(effectMenu_, this);
    for (const EffectItem& e : kEffects) AddMenuItem(effectMenu_, QString(), e.tag);
    // Choosing an effect stores the action's tag in the working record, redraws the effect
    // controls and previews at once.
    QObject::connect(effectMenu_, &QMenu::triggered, this, [this](QAction* a) {
        working_[ls::kEffect] = static_cast<uint8_t>(a->data().toInt());
        RefreshEffect();
        Preview();
    });
    factory.CreateTimer(
        timer_, kTimerMs, this, [this](Timer*) { OnTimer(); }, false);
}

TFormLightSync::~TFormLightSync() = default;

// True while a typed or picked colour is still waiting for OnTimer.
bool TFormLightSync::PreviewPending() const {
    return timer_ && timer_->IsActive();
}

// All edits go to working_, a copy of record, and only OK writes it back. On any other answer,
// including a skin that fails to load, send_ gets a null record with kind bit -1.
int TFormLightSync::Open(const QString& skinFile, LightSyncRecord& record, uint32_t presentKinds) {
    IncrementModalWindows();
    AutoSwitch(false);
    HideOverlayControls(this);
    working_ = record;
    presentKinds_ = presentKinds;
    // current_ mirrors the 24-bit colour word of working_ and is reloaded from it on every
    // RefreshColour.
    current_ = GetLe32(working_.data() + ls::kColour);
    int answer = kResultCancel;
    if (LoadSkin(skinFile)) {
        Place({});
        SetUpElements();
        PlaceHostedControls();
        RefreshIcons();
        RefreshEffect();
        Preview();
        answer = RunModal();
    }
    // Stopping the timer keeps a pending OnTimer from firing after the dialog has returned.
    if (timer_) timer_->Stop();
    // RefreshColour may have disabled the picker controls; they are left enabled when the dialog
    // returns.
    for (QWidget* w : std::initializer_list<QWidget*>{picker_.panel, picker_.bar, picker_.red,
                                                      picker_.green, picker_.blue})
        if (w) w->setEnabled(true);
    if (answer == kResultOk)
        record = working_;
    else if (send_)
        send_(nullptr, 0, 0, -1);
    AutoSwitch(true);
    DecrementModalWindows();
    return answer;
}

// Runs after each successful skin load and before RefreshIcons and RefreshEffect, which drive the
// controls made here.
void TFormLightSync::SetUpElements() {
    TSkin& s = *Skin();
    for (const LabelRow& l : kLabels)
        SetLabel(l.element, l.text >= 0 ? LanguageText(l.text) : QString::fromLatin1(l.fixed),
                 l.size > 10 ? kAlignCentre : kAlignLeft, l.size, true);
    SetButtonCaption("Ok", 83);
    SetButtonCaption("Cancel", 82);
    // Icons start disabled; RefreshIcons then enables those whose kind is present.
    for (const char* icon : kIcons) {
        s.MakeCheckButton(QLatin1String(icon), kIconGroup, false);
        s.SetEnabled(QLatin1String(icon), false);
    }
    s.MakeCheckButton(QStringLiteral("Led RGB Mode"), kModeGroup, false);
    s.MakeCheckButton(QStringLiteral("Led Single Mode"), kModeGroup, false);
    for (const char* slider : {"Light Speed TrackBar", "Light Bright TrackBar"})
        s.MakeSlider(QLatin1String(slider), 0, kMaxLevel, 0, false, true, false, 0, 0, 0, 0, false);
    for (int c = 0; c < 3; ++c) {
        s.MakeSlider(QLatin1String(kSliders[c]), 0, kMaxChannel, 0, false, true, false, 0, 0, 0, 0,
                     false);
        s.MakeSpin(QLatin1String(kNumbers[c]), 0, kMaxChannel, 0, true, QString());
    }
    s.MakeSwatch(QStringLiteral("current color"), false);
    s.SetEnabled(QStringLiteral("current color"), false);
    for (int i = 0; i < ls::kUserColourCount; ++i) {
        s.MakeCheckButton(UserName(i), kUserGroup, false);
        s.MakeSwatch(UserName(i), false);
    }
    // Texts are matched to menu actions by position. This works because the constructor added one
    // action per kEffects row in the same order.
    for (size_t i = 0; i < std::size(kEffects); ++i)
        effectMenu_->actions()[static_cast<int>(i)]->setText(LanguageText(kEffects[i].text));
}

void TFormLightSync::PlaceHostedControls() {
    TSkin* s = Skin();
    // The bar follows the shape of its skin element: narrower than tall gives a vertical bar,
    // anything else a horizontal one.
    if (const TSkinButton* b = s->FindButton(QStringLiteral("color_select_bar")))
        picker_.bar->SetOrientation(b->body.rect.Width() < b->body.rect.Height() ? Qt::Vertical
                                                                                 : Qt::Horizontal);
    // found_ records, in panel, bar, red, green, blue order, whether each control found its
    // element. RefreshColour only shows the controls that did.
    found_[0] = Factory().PlaceOnElement(s, QStringLiteral("color_select"), picker_.panel, false);
    found_[1] = Factory().PlaceOnElement(s, QStringLiteral("color_select_bar"), picker_.bar, false);
    QLineEdit* edits[] = {picker_.red, picker_.green, picker_.blue};
    for (int c = 0; c < 3; ++c)
        found_[static_cast<size_t>(2 + c)] =
            Factory().PlaceOnElement(s, QLatin1String(kEditHosts[c]), edits[c], false);
}

// With no skin loaded, only the mask is stored and nothing is redrawn or previewed.
void TFormLightSync::SetPresentKinds(uint32_t presentKinds) {
    presentKinds_ = presentKinds;
    if (!Skin()) return;
    RefreshIcons();
    Preview();
}

void TFormLightSync::RefreshIcons() {
    TSkin& s = *Skin();
    const uint32_t selected = GetLe32(working_.data() + ls::kKindMask);
    for (int n = 0; n < kKindCount; ++n) {
        // An icon is checked only when its kind is present and its bit is set in the record's
        // mask. An absent kind keeps its mask bit but shows unchecked.
        const bool present = presentKinds_ & (1u << n);
        s.SetEnabled(QLatin1String(kIcons[n]), present);
        s.SetChecked(QLatin1String(kIcons[n]), present && (selected & (1u << n)));
    }
    s.Flush(false);
}

// The colour controls apply only when the LED mode is not RGB and the effect is not tag 2.
bool TFormLightSync::ColourChoice() const {
    return working_[ls::kLedMode] != kModeRgb && working_[ls::kEffect] != kEffectColourCycle;
}

void TFormLightSync::RefreshEffect() {
    TSkin& s = *Skin();
    s.SetSliderPosition(QStringLiteral("Light Bright TrackBar"), working_[ls::kBrightness]);
    QString effectName;
    for (const QAction* a : effectMenu_->actions())
        if (a->data().toInt() == working_[ls::kEffect]) effectName = a->text();
    SetLabel("Light Effect Select", effectName, kAlignLeft, 10, true);
    s.SetSliderPosition(QStringLiteral("Light Speed TrackBar"), working_[ls::kSpeed]);
    // Speed can be changed in RGB mode, or in single mode when the effect tag is not 0.
    s.SetEnabled(QStringLiteral("Light Speed TrackBar"),
                 working_[ls::kLedMode] == kModeRgb || working_[ls::kEffect] != 0);
    // Checks the radio that matches the mode byte: 1 gives RGB, any other value gives single.
    s.SetChecked(working_[ls::kLedMode] == kModeRgb ? QStringLiteral("Led RGB Mode")
                                                    : QStringLiteral("Led Single Mode"),
                 true);
    // Always ends with a full colour refresh that includes the picker panel.
    RefreshColour(true);
}

// Reloads current_ from the record, then redraws the swatches, channel controls and hex label, and
// also the panel when setPanel is true. Callers driven by the panel pass false so the panel is not
// written back to itself.
void TFormLightSync::RefreshColour(bool setPanel) {
    TSkin& s = *Skin();
    current_ = GetLe32(working_.data() + ls::kColour);
    const bool choice = ColourChoice();
    for (int i = 0; i < ls::kUserColourCount; ++i) {
        const uint32_t c = UserColour(i);
        // Empty slots show kNoColour, and so do all slots while ColourChoice is false.
        s.SetSwatchColor(UserName(i), choice && c != kEmptySlot ? c : kNoColour, kSwatchOpacity,
                         false);
    }
    QLineEdit* edits[] = {picker_.red, picker_.green, picker_.blue};
    if (choice) {
        // suppress_ makes OnChannelEdit and OnPickerColour ignore the changes these setters cause,
        // so the refresh does not feed back into the record.
        suppress_ = true;
        for (int c = 0; c < 3; ++c) {
            const int v = static_cast<int>(Channel(current_, c));
            s.SetSliderPosition(QLatin1String(kSliders[c]), v);
            s.SetSpinValue(QLatin1String(kNumbers[c]), v, QString());
            edits[c]->setText(QString::number(v));
        }
        suppress_ = false;
    }
    s.SetSwatchColor(QStringLiteral("current color"), choice ? current_ : kNoColour, kSwatchOpacity,
                     false);
    QWidget* controls[] = {picker_.panel, picker_.bar, edits[0], edits[1], edits[2]};
    for (size_t i = 0; i < std::size(controls); ++i) {
        controls[i]->setEnabled(choice);
        // Controls are disabled whenever colour is not a choice, and they are shown only if their
        // skin element was found.
        controls[i]->setVisible(choice && found_[i]);
    }
    // The hex label is updated even when colour is not a choice.
    SetLabel("rgb_edit", HexText(current_), kAlignCentre, 10, true);
    if (setPanel && choice && picker_.panel->Colour() != current_) {
        // The panel reports what it is given; that is no pick of the user's.
        suppress_ = true;
        picker_.panel->SetColour(current_);
        suppress_ = false;
    }
    s.Flush(false);
}

// Sends the whole working record with mode 0 and flag 1. kindBit -1 targets all kinds; n targets
// only kind n.
void TFormLightSync::Preview(int kindBit) {
    if (send_) send_(working_.data(), 0, 1, kindBit);
}

// Keeps only the low 24 bits in both the record and current_, so a top byte from the panel or bar
// is dropped.
void TFormLightSync::SetCurrent(uint32_t colour) {
    PutLe32(working_.data() + ls::kColour, colour & 0xFFFFFF);
    current_ = colour & 0xFFFFFF;
}

uint32_t TFormLightSync::UserColour(int slot) const {
    return GetLe32(working_.data() + ls::kUserColours + slot * ls::kColourBytes);
}

void TFormLightSync::SetUserColour(int slot, uint32_t colour) {
    PutLe32(working_.data() + ls::kUserColours + slot * ls::kColourBytes, colour);
}

// Builds a colour from the three edits. Text that is not a number gives 0 for that channel, and
// numbers are clamped to 0..255, so "300" becomes 255.
uint32_t TFormLightSync::ColourFromEdits() const {
    const QLineEdit* edits[] = {picker_.red, picker_.green, picker_.blue};
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) {
        bool ok = false;
        const int v = edits[c]->text().toInt(&ok);
        colour = WithChannel(colour, c, ok ? std::clamp(v, 0, kMaxChannel) : 0);
    }
    return colour;
}

// Handlers are tried in this order: device icons, channel sliders, channel spins, user swatches,
// then the named controls. The first match handles the element.
void TFormLightSync::OnElement(TSkinButton* element) {
    TSkin& s = *Skin();
    const QString& name = element->name;
    if (const int n = IndexIn(name, kIcons, kKindCount); n >= 0) {
        uint32_t mask = GetLe32(working_.data() + ls::kKindMask);
        // The icon's new checked state sets or clears its kind bit, and only that kind is
        // previewed.
        mask = s.IsChecked(name) ? mask | (1u << n) : mask & ~(1u << n);
        PutLe32(working_.data() + ls::kKindMask, mask);
        Preview(n);
        return;
    }
    if (const int c = IndexIn(name, kSliders, 3); c >= 0)
        return OnChannel(c, element->sliderPosition);
    if (const int c = IndexIn(name, kNumbers, 3); c >= 0) return OnChannel(c, element->spinValue);
    for (int i = 0; i < ls::kUserColourCount; ++i)
        if (name == UserName(i)) return OnUserSwatch(i);
    if (name == QLatin1String("Light Effect Select")) {
        const SkinRect& r = element->body.rect;
        // Opens the effect menu at the element's bottom-left corner, mapped from the skin image to
        // the screen. The choice arrives through the menu's triggered handler.
        effectMenu_->popup(s.Image()->mapToGlobal(QPoint(r.left, r.bottom)));
    } else if (name == QLatin1String("Light Speed TrackBar") ||
               name == QLatin1String("Light Bright TrackBar")) {
        const int field =
            name == QLatin1String("Light Speed TrackBar") ? ls::kSpeed : ls::kBrightness;
        // The slider position is clamped to 0..3 before it is stored as a byte.
        working_[static_cast<size_t>(field)] =
            static_cast<uint8_t>(std::clamp(element->sliderPosition, 0, kMaxLevel));
        RefreshEffect();
        Preview();
    } else if (name == QLatin1String("Led RGB Mode") || name == QLatin1String("Led Single Mode")) {
        working_[ls::kLedMode] = name == QLatin1String("Led RGB Mode") ? kModeRgb : 0;
        RefreshEffect();
        Preview();
    } else if (name == QLatin1String("AppendToUser")) {
        OnAppendToUser();
    }
}

// Clamps value to 0..255, replaces that channel of current_ and previews at once.
void TFormLightSync::OnChannel(int channel, int value) {
    SetCurrent(WithChannel(current_, channel, std::clamp(value, 0, kMaxChannel)));
    RefreshColour(true);
    Preview();
}

void TFormLightSync::OnChannelEdit(QLineEdit* edit) {
    // Only an edit with focus counts. Besides the suppress_ guard, this ignores text set by code,
    // such as RefreshColour's setText calls.
    if (suppress_ || !edit->hasFocus() || !Skin()) return;
    QLineEdit* edits[] = {picker_.red, picker_.green, picker_.blue};
    const int c = static_cast<int>(std::find(edits, edits + 3, edit) - edits);
    if (c >= 3) return;
    // Text that is not a number becomes 0 through toInt.
    const int value = std::clamp(edit->text().toInt(), 0, kMaxChannel);
    const QString slider = QLatin1String(kSliders[c]);
    // If the skin has the channel slider, the value goes through it and the slider's position is
    // read back. Otherwise the colour is built from all three edits.
    if (TSkinButton* b = Skin()->FindButton(slider)) {
        Skin()->SetSliderPosition(slider, value);
        OnChannel(c, b->sliderPosition);
    } else {
        SetCurrent(ColourFromEdits());
        RefreshColour(true);
        Preview();
    }
    // After the immediate preview the timer restarts, so OnTimer later re-reads all three edits
    // and previews once more.
    RestartTimer(*timer_, true);
}

// Ignored while colour is not a choice. A pick equal to current_ changes nothing and does not
// restart the timer.
void TFormLightSync::OnPickerColour(QWidget* sender) {
    if (suppress_ || !Skin() || !ColourChoice()) return;
    const uint32_t picked =
        (sender == picker_.bar ? picker_.bar->Colour() : picker_.panel->Colour()) & 0xFFFFFF;
    if (picked == current_) return;
    SetCurrent(picked);
    // setPanel is false, so the panel that produced the pick is not set back.
    RefreshColour(false);
    RestartTimer(*timer_, true);
}

// Fires once: it stops itself, then takes the colour from the edits and previews.
void TFormLightSync::OnTimer() {
    timer_->Stop();
    if (!Skin()) return;
    SetCurrent(ColourFromEdits());
    RefreshColour(false);
    Preview();
}

void TFormLightSync::OnUserSwatch(int slot) {
    TSkin& s = *Skin();
    // While ControlHeld reports true, the slot is overwritten with current_ and nothing is
    // selected or previewed.
    if (s.ControlHeld()) {
        SetUserColour(slot, current_);
        RefreshColour(false);
        return;
    }
    for (int i = 0; i < ls::kUserColourCount; ++i) s.SetChecked(UserName(i), i == slot);
    const uint32_t c = UserColour(slot);
    // An empty slot loads as black (0).
    SetCurrent(c == kEmptySlot ? 0 : c);
    RefreshColour(true);
    Preview();
    s.SetEnabled(QStringLiteral("AppendToUser"), true);
}

// The target is the checked slot if there is one, else the first empty slot, which then becomes
// checked. With neither, AppendToUser is disabled and nothing is stored.
void TFormLightSync::OnAppendToUser() {
    TSkin& s = *Skin();
    int target = -1;
    for (int i = 0; i < ls::kUserColourCount && target < 0; ++i)
        if (s.IsChecked(UserName(i))) target = i;
    for (int i = 0; i < ls::kUserColourCount && target < 0; ++i)
        if (UserColour(i) == kEmptySlot) {
            target = i;
            for (int j = 0; j < ls::kUserColourCount; ++j) s.SetChecked(UserName(j), j == i);
        }
    if (target < 0) {
        s.SetEnabled(QStringLiteral("AppendToUser"), false);
        s.Flush(false);
        return;
    }
    SetUserColour(target, current_);
    RefreshColour(false);
}

}  // namespace z310
