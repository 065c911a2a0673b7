// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/hint_dialog.h"

#include <QKeyEvent>

#include "base/folders.h"
#include "lang/language.h"
#include "skin/modal.h"
#include "skin/skin.h"
#include "skin/skin_focus.h"
#include "widgets/control_factory.h"
#include "widgets/skin_accessible.h"

namespace z310 {

namespace {

int g_modalWindows = 0;

constexpr int kAlignLeft = -1;
constexpr int kAlignCentre = 0;
constexpr uint32_t kWhite = 0xFFFFFF;

// The labels of the dialog; the title, message and second line go to them in this order.
struct LabelSetup {
    const char* name;
    int align;
    int size;
    bool bold;
    bool wrap;
};
// The message wraps over its area: a question with a second line, such as the firmware
// version to be installed, must be read whole.
constexpr LabelSetup kLabels[] = {
    {"Caption Title", kAlignCentre, 16, true, false},
    {"Caption Message", kAlignLeft, 12, true, true},
    {"Caption Message1", kAlignCentre, 8, false, false},
};

struct ButtonSetup {
    const char* name;
    int text;
};
constexpr ButtonSetup kButtons[] = {{"Ok", kTextOk}, {"Cancel", kTextCancel}};
constexpr int kButtonSize = 10;
constexpr uint32_t kButtonNormal = 0x808080, kButtonOver = 0xC0C0C0, kButtonDown = 0xFFFFFF,
                   kButtonDisabled = 0x4B4B4B;

// The elements that answer the dialog, with their answers.
constexpr const char* kAnswerNames[] = {"Ok", "Cancel", "Exit"};
constexpr int kAnswers[] = {TFormHint::kResultOk, TFormHint::kResultCancel,
                            TFormHint::kResultCancel};

}  // namespace

int ModalWindowsOpen() {
    return g_modalWindows;
}

void IncrementModalWindows() {
    ++g_modalWindows;
}

void DecrementModalWindows() {
    if (g_modalWindows > 0) --g_modalWindows;
}

TFormHint::TFormHint(QWidget* placement)
    : QDialog(placement, Qt::Dialog | Qt::FramelessWindowHint),
      placement_(placement),
      skinFolder_(z310::SkinFolder()),
      image_(new TSkinImage(this)) {
    InstallSkinAccessibility();
    image_->move(0, 0);
    HideOverlayControls(this);
}

TFormHint::~TFormHint() = default;

void TFormHint::SetUiFont(const QString& face, int charset) {
    fontFace_ = face;
    charset_ = charset;
}

int TFormHint::ShowHintDialog(const QString& skinFile, const QString& message, const QString& title,
                              const QString& secondLine, EnterAnswer enter) {
    enter_ = enter;
    IncrementModalWindows();
    HideOverlayControls(this);
    DestroySkin(skin_);
    skin_ = CreateSkinOnImage(
        skinFolder_, skinFile, this, image_,
        [this](TSkin* skin, TSkinButton* element) { OnSkinClick(skin, element); }, 0, 0);

    int answer = kResultCancel;
    if (skin_) {
        if (!fontFace_.isEmpty()) skin_->SetSkinFont(fontFace_, charset_, false);
        Place();
        ConfigureElements(message, title, secondLine);
        skin_->ResetMouse();
        skin_->Flush(true);
        answer = ExecModal(*this);
    }
    DestroySkin(skin_);
    DecrementModalWindows();
    return answer;
}

void TFormHint::Place() {
    skin_->CentreOver(placement_, kWhite);
}

void TFormHint::ConfigureElements(const QString& message, const QString& title,
                                  const QString& secondLine) {
    const QString texts[] = {title.isEmpty() ? LanguageText(kTextWarning) : title, message,
                             secondLine};
    for (size_t i = 0; i < std::size(kLabels); ++i) {
        const LabelSetup& l = kLabels[i];
        skin_->SetCaptionFont(QString::fromLatin1(l.name), texts[i], l.align, l.size, kWhite,
                              l.bold ? kFontBold : 0, false, l.wrap);
    }
    // Opening the question reads it: the dialog is named by its title and described by it.
    setAccessibleDescription(secondLine.isEmpty() ? message
                                                  : message + QLatin1Char('\n') + secondLine);
    for (const ButtonSetup& b : kButtons)
        skin_->SetCaptionColors4(QString::fromLatin1(b.name), LanguageText(b.text), kAlignCentre,
                                 kButtonSize, kFontBold, kButtonNormal, kButtonOver, kButtonDown,
                                 kButtonDisabled);
}

void TFormHint::OnSkinClick(TSkin*, TSkinButton* element) {
    if (!element) return;
    const int index =
        IndexOfName(element->name, kAnswerNames, static_cast<int>(std::size(kAnswerNames)));
    if (index >= 0) done(kAnswers[index]);
}

void TFormHint::keyPressEvent(QKeyEvent* event) {
    // A focused button took its own Enter already; here the keys answer as the buttons do.
    switch (event->key()) {
        case Qt::Key_Escape: done(kResultCancel); return;
        case Qt::Key_Return:
        case Qt::Key_Enter: done(enter_ == EnterAnswer::Ok ? kResultOk : kResultCancel); return;
        default: QDialog::keyPressEvent(event);
    }
}

bool TFormHint::focusNextPrevChild(bool next) {
    return MoveSkinFocus(this, next);
}

void TFormHint::reject() {
    done(kResultCancel);
}

}  // namespace z310
