// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "editor/entry_dialog.h"

#include "lang/language.h"
#include "skin/skin.h"
#include "widgets/hint_dialog.h"

namespace z310 {

namespace {
constexpr int kAlignCentre = 0, kAlignLeft = -1;
constexpr int kTitleSize = 16, kHintSize = 12, kSecondHintSize = 8;
}  // namespace

// Every path runs inside one IncrementModalWindows/DecrementModalWindows pair. If LoadSkin fails,
// nothing is placed or shown and kResultCancel is returned.
int TFormEntry::Open(const QString& skinFile, const QString* firstText, const QString* secondText,
                     const QString& title, const QString& hint, const QString& secondHint) {
    IncrementModalWindows();
    int answer = kResultCancel;
    if (LoadSkin(skinFile)) {
        Place({});
        SetLabel("Caption Title", title, kAlignCentre, kTitleSize, true);
        SetLabel("Hint Caption", hint, kAlignLeft, kHintSize, true);
        SetLabel("Hint1 Caption", secondHint, kAlignLeft, kSecondHintSize, false);
        SetButtonCaption("Ok", kTextOk);
        SetButtonCaption("Cancel", kTextCancel);
        PlaceEdits();
        // A null text pointer gives an empty edit, so a caller can fill only one of the two texts.
        NameEdit()->setText(firstText ? *firstText : QString());
        ExeEdit()->setText(secondText ? *secondText : QString());
        // chooserFile_ is read back from the second edit after setText, so it matches exactly what
        // that edit shows.
        chooserFile_ = ExeEdit()->text();
        answer = RunModal();
    }
    DecrementModalWindows();
    return answer;
}

int RunEntryDialog(TFormEntry& form, const QString& skinFile, const QString& title, int hint,
                   int secondHint, QString& text) {
    // Open takes the second text by pointer, so a local copy is passed. The caller's text changes
    // only on OK, when it takes what the second edit holds.
    const QString present = text;
    const int answer =
        form.Open(skinFile, nullptr, &present, title, LanguageText(hint), LanguageText(secondHint));
    if (answer == TFormEdit::kResultOk) text = form.SecondText();
    return answer;
}

}  // namespace z310
