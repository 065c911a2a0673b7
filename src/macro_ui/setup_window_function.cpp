// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The shortcut, mouse-button fire and keyboard-key fire dialogs of the setup window.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "lang/language.h"
#include "macro/key_function_text.h"
#include "macro_ui/setup_window.h"
#include "platform/key_codes.h"
#include "skin/skin.h"
#include "widgets/widgets.h"

namespace z310 {

namespace {

constexpr uint32_t kCaptionColour = 0xFFFFFF;
constexpr uint32_t kHintColour = 0xC0C0C0;
constexpr int kAlignLeft = -1;
constexpr int kAlignCentre = 0;
constexpr int kCaptionSize = 10;
constexpr int kHintSize = 8;
constexpr uint32_t kToggleNormal = 0x808080, kToggleOver = 0xC0C0C0, kToggleDown = 0xFFFFFF,
                   kToggleDisabled = 0x4B4B4B;

// The "None" toggle: while it is checked, the four modifier toggles are disabled and unchecked.
const char* const kNoneToggle = "None";
// Ctrl, Shift, Alt, Win, in the order of the record's bytes and the block's events.
const char* const kModifierToggles[FunctionState::kModifiers] = {"Ctrl", "Shift", "Alt", "Win+"};

// One static caption: the skin element, the language text number, and whether it is a hint. Hints
// are drawn smaller, in kHintColour and not bold.
struct CaptionText {
    const char* element;
    int text;
    bool hint;
};
constexpr CaptionText kShortcutCaptions[] = {{"Caption Single Key", 177, false}};
constexpr CaptionText kFireCaptions[] = {
    {"Button Caption", 171, false},    {"Speed Caption", 172, false},
    {"Times Caption", 173, false},     {"Speed Hint Caption", 174, true},
    {"Times Hint Caption", 175, true},
};

// The centred bold caption of a check toggle, with the four toggle colours passed in their usual
// order.
void SetToggleCaption(TSkin& skin, const QString& name, const QString& text) {
    skin.SetCaptionColors4(name, text, kAlignCentre, kCaptionSize, kFontBold, kToggleNormal,
                           kToggleOver, kToggleDown, kToggleDisabled);
}

}  // namespace

void TFormSetup::SetUpFunctionPage() {
    TSkin& skin = *skin_;
    auto captions = [&skin](const auto& table) {
        for (const CaptionText& c : table)
            skin.SetCaptionFont(QLatin1String(c.element), LanguageText(c.text), kAlignLeft,
                                c.hint ? kHintSize : kCaptionSize,
                                c.hint ? kHintColour : kCaptionColour, c.hint ? 0 : kFontBold);
    };
    // The controls start from the state LoadFunctionState derives from the mode and working_.
    const FunctionState state = LoadFunctionState(mode_, working_);
    if (mode_ == kSetupShortcut) {
        captions(kShortcutCaptions);
        // The shortcut page turns "None" and the four modifiers into check buttons, captioned with
        // the modifier names.
        skin.MakeCheckButton(QLatin1String(kNoneToggle), -1, false);
        SetToggleCaption(skin, QLatin1String(kNoneToggle), LanguageText(kTextNone));
        for (int i = 0; i < FunctionState::kModifiers; ++i) {
            skin.MakeCheckButton(QLatin1String(kModifierToggles[i]), -1, false);
            SetToggleCaption(skin, QLatin1String(kModifierToggles[i]),
                             QLatin1String(kModifierNames[i]));
        }
    } else {
        captions(kFireCaptions);
    }
    if (mode_ == kSetupMouseFire) {
        // The button menu is built once; each action's data is its fire-button index, which comes
        // back as the menu tag. The texts are set again on every opening from the current
        // language.
        if (!buttonMenu_) {
            buttonMenu_ = std::make_unique<QMenu>(this);
            for (int i = 0; i < kFireButtonCount; ++i)
                buttonMenu_->addAction(QString())->setData(i);
        }
        const QList<QAction*> items = buttonMenu_->actions();
        for (int i = 0; i < kFireButtonCount && i < items.size(); ++i)
            items[i]->setText(MenuCaptionOf(LanguageText(kFireButtonTexts[i])));
    }
    // Each edit sits on a skin element. In keyboard fire the key edit takes "btn", the element
    // that mouse fire uses as its menu button.
    auto place = [this](const char* element, QLineEdit* edit, bool focus) {
        if (edit) widgets_.PlaceOnElement(skin_.get(), QLatin1String(element), edit, focus);
    };
    if (mode_ == kSetupShortcut) place("Single Key", keyEdit_, false);
    if (mode_ == kSetupKeyboardFire) place("btn", keyEdit_, false);
    if (mode_ != kSetupShortcut) {
        place("speed", speedEdit_, false);
        place("times", timesEdit_, false);
    }
    FillFunctionControls(state);
    if (mode_ != kSetupMouseFire && keyEdit_ && keyEdit_->isVisibleTo(this)) {
        // The key edit is what the user types into; it takes the focus once the window shows.
        QPointer<QLineEdit> edit = keyEdit_;
        // The focus is set by a zero-delay timer, after the window is shown. The QPointer skips an
        // edit that has been destroyed by then.
        QTimer::singleShot(0, this, [edit] {
            if (edit && edit->isVisible()) edit->setFocus(Qt::OtherFocusReason);
        });
    }
}

void TFormSetup::FillFunctionControls(const FunctionState& s) {
    keyWord_ = s.keyWord;
    if (keyEdit_) keyEdit_->setText(s.keyName);
    if (speedEdit_) speedEdit_->setText(QString::number(s.speed));
    if (timesEdit_) timesEdit_->setText(QString::number(s.times));
    fireButton_ = s.button;
    if (mode_ == kSetupMouseFire) ShowFireButton();
    if (mode_ == kSetupShortcut) {
        // ShowModifierToggles takes the modifier states from working_.head, not from s.
        skin_->SetChecked(QLatin1String(kNoneToggle), s.noModifier);
        ShowModifierToggles();
    }
}

// fireButton_ indexes kFireButtonTexts, so it has to lie in 0..kFireButtonCount-1.
void TFormSetup::ShowFireButton() {
    skin_->SetCaptionColors4(QStringLiteral("btn"), LanguageText(kFireButtonTexts[fireButton_]),
                             kAlignLeft, kCaptionSize, kFontBold, kToggleDown, kToggleDown,
                             kToggleOver, kToggleDisabled);
}

// Example: with the None byte at 0 and only head[kModifierChecks + 1] set, all four toggles are
// enabled and only Shift is checked. With None set, all four are disabled and unchecked.
void TFormSetup::ShowModifierToggles() {
    const bool none = working_.head[MacroRecord::kNoModifier] != 0;
    for (int i = 0; i < FunctionState::kModifiers; ++i) {
        const QString name = QLatin1String(kModifierToggles[i]);
        skin_->SetEnabled(name, !none);
        skin_->SetChecked(
            name,
            !none && working_.head[static_cast<size_t>(MacroRecord::kModifierChecks + i)] != 0);
    }
}

// An unreadable speed or times reads as 0. The modifier fields are read from the skin only on the
// shortcut page and keep their defaults elsewhere.
FunctionState TFormSetup::ReadFunctionControls() const {
    FunctionState s;
    s.button = fireButton_;
    s.speed = EditNumber(speedEdit_, 0);
    s.times = EditNumber(timesEdit_, 0);
    s.keyWord = keyWord_;
    s.keyName = keyEdit_ ? keyEdit_->text() : QString();
    if (mode_ == kSetupShortcut) {
        s.noModifier = skin_->IsChecked(QLatin1String(kNoneToggle));
        for (int i = 0; i < FunctionState::kModifiers; ++i)
            s.modifiers[static_cast<size_t>(i)] =
                skin_->IsChecked(QLatin1String(kModifierToggles[i]));
    }
    return s;
}

void TFormSetup::OnFunctionClick(TSkinButton& element) {
    const QString& name = element.name;
    if (mode_ == kSetupShortcut) {
        // The toggles write straight into working_.head. Toggling None redraws the modifiers from
        // those bytes at once.
        if (name == QLatin1String(kNoneToggle)) {
            working_.head[MacroRecord::kNoModifier] = element.checked ? 1 : 0;
            ShowModifierToggles();
            return;
        }
        for (int i = 0; i < FunctionState::kModifiers; ++i)
            if (name == QLatin1String(kModifierToggles[i]))
                working_.head[static_cast<size_t>(MacroRecord::kModifierChecks + i)] =
                    element.checked ? 1 : 0;
        return;
    }
    // A menu pick outside 0..kFireButtonCount-1 is ignored, and so is one that arrives after the
    // skin is gone. Any other click on the fire pages does nothing.
    if (mode_ == kSetupMouseFire && name == QLatin1String("btn") && buttonMenu_) {
        widgets_.ShowMenu(*buttonMenu_, *skin_, element, [this](int tag) {
            if (tag < 0 || tag >= kFireButtonCount || !skin_) return;
            fireButton_ = tag;
            ShowFireButton();
        });
    }
}

// Its bool decides whether OnSkinClick closes the dialog with kResultOk or kResultCancel.
bool TFormSetup::AssembleRecord() {
    return AssembleFunctionRecord(mode_, ReadFunctionControls(), working_);
}

}  // namespace z310
