// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QLineEdit>
#include <QMenu>
#include <functional>

#include "../support/test_env.h"
#include "macro/setup_window.h"
#include "skin/skin.h"

namespace z310::test {

// What the main window gives the setup window, made plain for tests: line edits on the
// elements, and every menu answered with *menuChoice at once.
inline SetupServices PlainSetupServices(int* menuChoice) {
    SetupServices s;
    s.createEdit = [](QWidget* owner, bool, SetupServices::EditChange onChange) {
        auto* edit = new QLineEdit(owner);
        if (onChange)
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [edit, onChange] { onChange(edit); });
        return edit;
    };
    s.placeOnElement = [](TSkin* skin, const QString& name, QWidget* control, bool) {
        const TSkinButton* b = skin->FindButton(name);
        if (!b) {
            control->hide();
            return false;
        }
        control->setGeometry(b->textRect.ToQRect().translated(skin->Image()->pos()));
        control->show();
        return true;
    };
    s.showMenu = [menuChoice](QMenu&, TSkin&, const TSkinButton&,
                              const std::function<void(int)>& onChoice) { onChoice(*menuChoice); };
    s.skinFolder = BuiltProgramFolder() + "skins/";
    return s;
}

}  // namespace z310::test
