// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <functional>

#include "widgets/control_factory.h"
#include "widgets/hint_dialog.h"

class QLineEdit;
class QMenu;
class QWidget;

namespace z310 {

class TSkin;
class TSkinButton;

// The shared controls as a skinned window reaches them: the shell hands one to every window,
// so that all of them show the same edits, menus and message dialog.
class Widgets {
public:
    virtual ~Widgets() = default;

    // Where the window's overlay controls, colour pickers, menus and timers come from.
    virtual ControlFactory& Controls() = 0;
    // Folder the skin file names are relative to.
    virtual QString SkinFolder() const = 0;
    // A centred edit on owner; digitsOnly drops every key but digits and control keys.
    virtual QLineEdit* CreateEdit(QWidget* owner, bool digitsOnly, EditChangeCallback onChange);
    // Lays control over the element's text area in the element's font and colours; false,
    // and the control hidden, when the skin has no such element.
    virtual bool PlaceOnElement(TSkin* skin, const QString& element, QWidget* control, bool focus);
    // Pops menu up below the element; a chosen item's tag goes to onChoice.
    virtual void ShowMenu(QMenu& menu, TSkin& skin, const TSkinButton& element,
                          const std::function<void(int tag)>& onChoice) = 0;
    // The message dialog drawn by skinFile; true for its OK.
    virtual bool Ask(const QString& skinFile, const QString& message, const QString& title,
                     EnterAnswer enter) = 0;
};

}  // namespace z310
