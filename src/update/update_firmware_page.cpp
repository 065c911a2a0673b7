// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The update window's firmware page: file name, state, progress, and the update it starts
// by itself when opened from the main window's "Update Button".
#include <QLineEdit>

#include "base/text.h"
#include "base/wait.h"
#include "device/class_device.h"
#include "lang/language.h"
#include "lang/own_texts.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "update/update_host.h"
#include "update/update_look.h"
#include "update/update_window.h"
#include "widgets/widgets.h"

namespace z310 {

namespace {

using namespace skin_colour;
using namespace update_look;

// Element names on the firmware page skin, shared by setup, page switching and the update run.
const QString kTitle = QStringLiteral("Caption Title");
const QString kFileName = QStringLiteral("local file name");
const QString kProgress = QStringLiteral("ProgressBar");
const QString kState = QStringLiteral("Caption State");
const QString kDownload = QStringLiteral("Caption Download FileName");
const QString kHint = QStringLiteral("Caption Hint");
// Both are switched together, disabled while firmware is flashing.
const QStringList kCloseButtons{QStringLiteral("Close"), QStringLiteral("Exit")};

// Each row is applied in order by ApplyLook, its text taken through TextOf.
const ElementLook kFirmwareElements[] = {
    {"Caption Title", kNoText, kCentre, 16, Flat(kWhite), kFontBold, kLabel | kAutoSize},
    {"Caption Path", kTextPath, kLeft, 10, Flat(kWhite), kFontBold, kLabel | kAutoSize},
    {"local file name", kNoText, kLeft, 9, Flat(kWhite), kFontBold, 0},
    {"ProgressBar", kNoText, kCentre, 8, Flat(kWhite), 0, kLabel},
    {"Caption State", kNoText, kLeft, 12, Flat(kWhite), kFontBold, kLabel | kAutoSize},
    {"Caption Download FileName", kNoText, kCentre, 10, Flat(kWhite), kFontBold,
     kLabel | kAutoSize},
    {"Caption Hint", kTextDoNotUnplug, kCentre, 14, Flat(kRed), kFontBold,
     kLabel | kWordWrap | kAutoSize},
    {"Close", kTextClose, kCentre, 10, kButtonSet, kFontBold, 0},
};

// The progress bar runs from 0 to this, so its value is itself a percent.
constexpr int kProgressMax = 100;

// Said beside the warning; the language tables have no text for these.

QString TextOf(int index) {
    // kNoText gives an empty caption instead of a language lookup.
    return index == kNoText ? QString() : LanguageText(index);
}

}  // namespace

void TFormUpdate::SetUpFirmwarePage() {
    // The skin font is set before the looks are applied.
    if (!fontFace_.isEmpty()) firmwarePage_->SetSkinFont(fontFace_, charset_, false);
    for (const ElementLook& e : kFirmwareElements) ApplyLook(*firmwarePage_, e, TextOf(e.text));
    // Range 0 to 100, starting at 0, with a threshold of 100. PercentFill never exceeds 100, so
    // the Down picture always fills; the percent text is shown.
    firmwarePage_->MakePercentBar(kProgress, 0, kProgressMax, 0, kProgressMax, true, false);
    // The hint is still drawn when hidden.
    firmwarePage_->SetDrawWhenHidden(kHint, true);
    firmwarePage_->Redraw(QString(), false);
}

void TFormUpdate::ShowUpdatePage(Page page) {
    TSkin* skin = page == Page::Firmware ? firmwarePage_.get() : listPage_.get();
    // A page whose skin was not created is not shown.
    if (!skin) return;
    // The edit box is hidden for either page and placed again only on the firmware page.
    editLocalFirmwareName_->hide();
    firmwarePageShown_ = page == Page::Firmware;
    if (firmwarePageShown_) {
        skin->SetText(kTitle, LanguageText(kTextUpdateTitle));
        skin->SetText(kDownload, QString());
        // The close buttons start enabled only when the window came from the update button.
        SetFirmwareButtonsEnabled(fromUpdateButton_);
    }
    skin->BringToFront();
    if (!firmwarePageShown_) return;
    // Each showing resets the hint to visible and red, and empties the file name box before
    // placing it over its element.
    skin->SetVisible(kHint, true);
    skin->SetTextColor(kHint, kRed, true);
    editLocalFirmwareName_->clear();
    editLocalFirmwareName_->deselect();
    editLocalFirmwareName_->setCursorPosition(0);
    widgets_.PlaceOnElement(skin, kFileName, editLocalFirmwareName_, true);
}

void TFormUpdate::SetFirmwareButtonsEnabled(bool enabled) {
    if (firmwarePage_) firmwarePage_->SetEnabledMany(kCloseButtons, enabled);
}

void TFormUpdate::SetHintText(const QString& extra) {
    if (!firmwarePage_) return;
    QString text = LanguageText(kTextDoNotUnplug);
    if (!extra.isEmpty()) text += QStringLiteral("\n") + extra;
    firmwarePage_->SetText(kHint, text);
}

void TFormUpdate::ShowExitHeld() {
    // The note appears only while an update is running.
    if (flashing_) SetHintText(OwnLanguageText(OwnText::ExitHeldWhileFlashing));
}

bool TFormUpdate::TellOutcome(int result) {
    const TSkinButton* state = firmwarePage_ ? firmwarePage_->FindButton(kState) : nullptr;
    // The loader always leaves a state text; without one nothing was sent to the device.
    const bool loaderRan = state && !state->caption.isEmpty();
    // A failure gets the retry hint only if the loader reached the device.
    if (result != 0 && loaderRan) SetHintText(OwnLanguageText(OwnText::UpdateFailedTryAgain));
    return loaderRan;
}

void TFormUpdate::OnStartTimer() {
    // Runs once: it returns unless the timer is active, then stops it.
    if (!startTimer_.IsActive()) return;
    startTimer_.Stop();
    if (AppTerminating() || !firmwarePage_) return;
    TClassDevice* d = host_.CurrentDevice();
    // flashing_ brackets the blocking update so ShowExitHeld can react meanwhile, and the close
    // buttons stay disabled until it ends.
    flashing_ = true;
    SetFirmwareButtonsEnabled(false);
    // With no current device, result stays 1 and the update counts as failed.
    int result = 1;
    if (d) {
        firmwarePage_->SetText(
            kDownload,
            d->ModelName() +
                FormatText("(V: %s)", VersionText(d->firmwareImageVersion).toUtf8().constData()));
        // The state text is emptied first so TellOutcome can tell whether the loader wrote one.
        firmwarePage_->SetText(kState, QString());
        result = host_.RunFirmwareUpdate(*d, editLocalFirmwareName_, true, kState, kProgress,
                                         firmwarePage_.get());
    }
    flashing_ = false;
    SetFirmwareButtonsEnabled(true);
    ComeToFront();
    if (result == 0) {
        // On success the hint falls back to the bare warning.
        SetHintText(QString());
        PaintFlashEnd();
        return;
    }
    // Nothing flashed (no image, a bad one, or declined): the window has nothing to show.
    if (!TellOutcome(result)) {
        // The dialog closes with kResultClosed.
        done(kResultClosed);
        return;
    }
    PaintFlashEnd();
}

}  // namespace z310
