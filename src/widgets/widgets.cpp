// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/widgets.h"

namespace z310 {

// The factory fills edit through its out-parameter, and onChange is moved into whichever call
// runs. Gives nullptr when the factory reports failure.
QLineEdit* Widgets::CreateEdit(QWidget* owner, bool digitsOnly, EditChangeCallback onChange) {
    TCenterEdit* edit = nullptr;
    const bool made = digitsOnly
                          ? Controls().CreateNumberEdit(edit, false, owner, std::move(onChange))
                          : Controls().CreateCentredEdit(edit, false, owner, std::move(onChange));
    return made ? edit : nullptr;
}

// Forwards unchanged to the control factory.
bool Widgets::PlaceOnElement(TSkin* skin, const QString& element, QWidget* control, bool focus) {
    return Controls().PlaceOnElement(skin, element, control, focus);
}

}  // namespace z310
