// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "model/key_assignment.h"
#include "model/key_catalogue.h"

class QAction;
class QMenu;
class QWidget;

namespace z310 {

class ControlFactory;
class TClassDevice;

// The popup menu a programmable key takes its function from, and the dialogs a choice goes
// through before it reaches the key. Leaf items carry their KeyFunctionItem as tag.
class KeyFunctionMenu {
public:
    // The setup dialog of shortcut, fire and macro functions: 1 when it completed working.
    using SetupDialog = std::function<int(const QString& skinFile, int mode, MacroRecord& working)>;
    // The program or text entry dialog; text comes in with the present value and goes out
    // with the entered one: 1 when it was confirmed.
    using EntryDialog = std::function<int(const QString& skinFile, const QString& title, int hint,
                                          int secondHint, QString& text)>;
    // Tells the user that a dialog is missing; the key stays unchanged.
    using Unavailable = std::function<void(const QString& caption)>;

    bool Build(ControlFactory& factory, QWidget* owner);
    QMenu* Menu() const { return menu_; }
    void ApplyTexts();
    // The device's kind decides which items show.
    void SetVisibility(const TClassDevice& device);
    QString Caption(KeyFunctionItem item) const;
    bool Visible(KeyFunctionItem item) const;

    void SetSetupDialog(SetupDialog dialog) { setupDialog_ = std::move(dialog); }
    void SetEntryDialog(EntryDialog dialog) { entryDialog_ = std::move(dialog); }
    void SetUnavailable(Unavailable tell) { unavailable_ = std::move(tell); }

    // Stores the item's function on the device's key (0..3) in the edited profile, through
    // its dialog where it has one. True when the key's record changed.
    bool AssignKeyFunction(TClassDevice& device, KeyFunctionItem item, int key,
                           const KeyFunctionBlock& block);

private:
    bool AssignText(const KeySlot& slot, KeyFunctionItem item, const KeyFunctionBlock& block);
    bool AssignWithSetup(const KeySlot& slot, KeyFunctionItem item, const KeyFunctionBlock& block);

    QMenu* menu_ = nullptr;
    // One per row of the layout, in display order.
    std::vector<QAction*> actions_;
    SetupDialog setupDialog_;
    EntryDialog entryDialog_;
    Unavailable unavailable_;
};

// What a flood of key actions may start: a key launches at most once per kLaunchIntervalMs,
// and its text is not typed again while it is still being typed.
class KeyActionLimits : public QObject {
public:
    static constexpr uint32_t kLaunchIntervalMs = 1000;
    bool MayLaunch(const TClassDevice& device, int key);
    bool BeginTyping(const TClassDevice& device, int key);
    // Typing blocks the event loop, so the reports a flood sent meanwhile are handled after
    // it; the key is free again only once the events queued by then have run.
    void EndTyping(const TClassDevice& device, int key);

private:
    using DeviceKey = std::pair<const TClassDevice*, int>;
    std::map<DeviceKey, uint32_t> launches_;
    std::set<DeviceKey> typing_;
};

// Runs what the keyboard asked for with a key action byte: types the key's text into the
// focused window or launches the key's program, from the profile the keyboard runs.
void RunKeyAction(TClassDevice& device, uint8_t action, KeyActionLimits& limits);

}  // namespace z310
