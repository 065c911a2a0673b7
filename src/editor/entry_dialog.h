// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

#include "editor/edit_form.h"

namespace z310 {

// The program-to-launch and text-to-send dialogs: a title, two hints and two texts; the
// caller reads the second text after an OK.
class TFormEntry final : public TFormEdit {
public:
    using TFormEdit::TFormEdit;

    // 1 for OK, 2 for Cancel or Exit and when the skin cannot be loaded. A null text shows
    // as empty.
    int Open(const QString& skinFile, const QString* firstText, const QString* secondText,
             const QString& title, const QString& hint, const QString& secondHint);
    QString SecondText() const { return ExeEdit()->text(); }
};

// What the key-function menu asks for: the present value in text, the entered one out on 1.
int RunEntryDialog(TFormEntry& form, const QString& skinFile, const QString& title, int hint,
                   int secondHint, QString& text);

}  // namespace z310
