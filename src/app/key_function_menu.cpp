// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/key_function_menu.h"

#include <QAction>
#include <QMenu>

#include "base/clock.h"
#include "base/plain_message.h"
#include "device/class_device.h"
#include "lang/language.h"
#include "lang/own_texts.h"
#include "macro/key_function_text.h"
#include "model/key_caption.h"
#include "platform/key_codes.h"
#include "platform/launcher.h"
#include "platform/x11/text_typer.h"
#include "widgets/control_factory.h"

namespace z310 {

namespace {

using I = KeyFunctionItem;

// The submenus; a row of kTop sits on the menu itself.
enum Sub : int { kTop, kMacro, kMultiMedia, kProfile, kDpi, kReportRate, kWindow, kEditor };

// When a row's action is visible; every value except Always and Never depends on the device and is
// set again by SetVisibility.
enum class Show {
    Always,
    Never,  // kept in the menu, never shown
    Mouse,
    MouseDpi,
    MouseRate,
    MouseShift,
};

// A row either opens a submenu (opens != kTop) or is a leaf with its item.
struct Row {
    // The submenu the row is added to.
    Sub parent;
    // The submenu the row opens; kTop marks a leaf.
    Sub opens;
    // Submenu rows also carry an item, but Caption and Visible look items up only among leaves.
    I item;
    // Language text number for the caption.
    int text;
    Show show;
};

// Build makes a submenu when it meets the row that opens it, so that row must come before the
// submenu's children. actions_ follows this table index by index, so every method reads kLayout[i]
// together with actions_[i].
constexpr Row kLayout[] = {
    {kTop, kMacro, I::MacroSelect, 7, Show::Never},
    {kMacro, kTop, I::MacroSelect, 55, Show::Always},
    {kTop, kTop, I::MacroManagement, 54, Show::Always},
    {kTop, kTop, I::AssignLaunch, 76, Show::Always},
    {kTop, kTop, I::AssignString, 101, Show::Always},
    {kTop, kMultiMedia, I::MediaCenter, 8, Show::Always},
    {kMultiMedia, kTop, I::MediaCenter, 22, Show::Always},
    {kMultiMedia, kTop, I::PreviousTrack, 23, Show::Always},
    {kMultiMedia, kTop, I::NextTrack, 24, Show::Always},
    {kMultiMedia, kTop, I::PlayPause, 25, Show::Always},
    {kMultiMedia, kTop, I::Stop, 26, Show::Always},
    {kMultiMedia, kTop, I::Mute, 27, Show::Always},
    {kMultiMedia, kTop, I::VolInc, 28, Show::Always},
    {kMultiMedia, kTop, I::VolDec, 29, Show::Always},
    {kTop, kProfile, I::ProfileCycle, 72, Show::Never},
    {kProfile, kTop, I::ProfileCycle, 73, Show::Always},
    {kProfile, kTop, I::ProfileUp, 74, Show::Always},
    {kProfile, kTop, I::ProfileDown, 75, Show::Always},
    {kTop, kDpi, I::DpiCycle, 9, Show::MouseDpi},
    {kDpi, kTop, I::DpiCycle, 30, Show::Always},
    {kDpi, kTop, I::DpiInc, 31, Show::Always},
    {kDpi, kTop, I::DpiDec, 32, Show::Always},
    {kTop, kReportRate, I::ReportRateCycle, 10, Show::MouseRate},
    {kReportRate, kTop, I::ReportRateCycle, 33, Show::Always},
    {kReportRate, kTop, I::ReportRateInc, 34, Show::Always},
    {kReportRate, kTop, I::ReportRateDec, 35, Show::Always},
    {kTop, kWindow, I::Calculator, 12, Show::Always},
    {kWindow, kTop, I::Calculator, 63, Show::Always},
    {kWindow, kTop, I::Email, 64, Show::Always},
    {kWindow, kTop, I::Favorites, 65, Show::Always},
    {kWindow, kTop, I::WebForward, 66, Show::Always},
    {kWindow, kTop, I::WebBackward, 67, Show::Always},
    {kWindow, kTop, I::WebStop, 68, Show::Always},
    {kWindow, kTop, I::MyComputer, 46, Show::Always},
    {kWindow, kTop, I::WebRefresh, 69, Show::Always},
    {kWindow, kTop, I::ACHome, 47, Show::Always},
    {kWindow, kTop, I::WebSearch, 70, Show::Always},
    {kWindow, kTop, I::Desktop, 52, Show::Always},
    {kWindow, kTop, I::Execute, 53, Show::Never},
    {kWindow, kTop, I::CloseWindow, 48, Show::Never},
    {kWindow, kTop, I::Max, 50, Show::Never},
    {kWindow, kTop, I::Min, 51, Show::Never},
    {kTop, kEditor, I::Cut, 11, Show::Always},
    {kEditor, kTop, I::Cut, 37, Show::Always},
    {kEditor, kTop, I::Copy, 36, Show::Always},
    {kEditor, kTop, I::Paste, 40, Show::Always},
    {kEditor, kTop, I::Cancel, 45, Show::Always},
    {kEditor, kTop, I::SelectAll, 44, Show::Always},
    {kEditor, kTop, I::Search, 49, Show::Always},
    {kEditor, kTop, I::New, 38, Show::Always},
    {kEditor, kTop, I::Save, 43, Show::Always},
    {kEditor, kTop, I::Open, 39, Show::Always},
    {kEditor, kTop, I::Repeat, 42, Show::Never},
    {kEditor, kTop, I::Print, 41, Show::Never},
    {kTop, kTop, I::MouseBtnLeft, 13, Show::Mouse},
    {kTop, kTop, I::MouseBtnRight, 14, Show::Mouse},
    {kTop, kTop, I::MouseBtnMid, 15, Show::Mouse},
    {kTop, kTop, I::MouseBtn4B, 20, Show::Mouse},
    {kTop, kTop, I::MouseBtn5F, 21, Show::Mouse},
    {kTop, kTop, I::MouseBtnLDBClick, 16, Show::Mouse},
    {kTop, kTop, I::FireButton, 61, Show::Mouse},
    {kTop, kTop, I::MouseBtnRepeat, 18, Show::Mouse},
    {kTop, kTop, I::KeyboardRepeat, 17, Show::Always},
    {kTop, kTop, I::HotKey, 19, Show::Always},
    {kTop, kTop, I::ScrollUp, 59, Show::Never},
    {kTop, kTop, I::ScrollDown, 60, Show::Never},
    {kTop, kTop, I::TiltLeft, 57, Show::Never},
    {kTop, kTop, I::TiltRight, 58, Show::Never},
    {kTop, kTop, I::WindowsKey, 62, Show::Never},
    {kTop, kTop, I::OpenDriver, 71, Show::Never},
    {kTop, kTop, I::Shift, 56, Show::MouseShift},
    {kTop, kTop, I::KeyDisabled, 77, Show::Always},
};
constexpr int kRows = static_cast<int>(std::size(kLayout));

// Only leaf rows are matched by item; an item with both kinds of row, such as MacroSelect, is
// found through its leaf.
bool IsLeaf(const Row& r) {
    return r.opens == kTop;
}

// The items that complete their block in a dialog first.
struct SetupRow {
    I item;
    const char* skinFile;
    // Mode handed to the setup dialog.
    int mode;
};
// AssignWithSetup expects a row here for every item that KindOfChoice classes as Setup.
constexpr SetupRow kSetupDialogs[] = {
    {I::HotKey, "skin_shortcut.ini", kSetupShortcut},
    {I::MouseBtnRepeat, "skin_fire_button.ini", kSetupMouseFire},
    {I::KeyboardRepeat, "skin_fire_keyboard.ini", kSetupKeyboardFire},
    {I::MacroManagement, "skin_macro_manager.ini", kSetupMacroManager},
    {I::MacroSelect, "skin_select_macro.ini", kSetupMacroSelect},
};

struct EntryRow {
    I item;
    const char* skinFile;
    // Language text number of the dialog's first hint.
    int hint;
};
constexpr EntryRow kEntryDialogs[] = {
    {I::AssignLaunch, "skin_lanuch_program.ini", 169},
    {I::AssignString, "skin_send_string.ini", 170},
};
// The second hint text number, shared by both entry dialogs.
constexpr int kEntrySecondHint = 178;

// Linear search that returns the first row with the item, or null when there is none.
template <typename T, size_t N>
const T* FindRow(const T (&rows)[N], I item) {
    for (const T& r : rows)
        if (r.item == item) return &r;
    return nullptr;
}

// The final return is reached only for a value outside the enumerators.
bool Shown(Show show, const TClassDevice& d) {
    switch (show) {
        case Show::Always: return true;
        case Show::Never: return false;
        case Show::Mouse: return d.IsMouse();
        case Show::MouseDpi: return d.IsMouse() && d.HasDpiFunctions();
        case Show::MouseRate: return d.IsMouse() && d.HasReportRateFunctions();
        case Show::MouseShift: return d.IsMouse() && d.HasShiftFunction();
    }
    return false;
}

}  // namespace

// Builds only once: a later call keeps the existing menu, and text or visibility changes then go
// through ApplyTexts and SetVisibility. When the factory fails, menu_ stays null, so a later call
// tries again.
bool KeyFunctionMenu::Build(ControlFactory& factory, QWidget* owner) {
    if (menu_) return true;
    if (!factory.CreatePopupMenu(menu_, owner)) return false;
    // Indexed by Sub: the kTop slot holds the popup itself, and the other slots are filled as
    // their opening rows are met.
    QMenu* submenus[kEditor + 1] = {menu_};
    actions_.clear();
    for (const Row& r : kLayout) {
        QMenu* parent = submenus[r.parent];
        QAction* action = nullptr;
        if (IsLeaf(r)) {
            // The caption is left empty here, and ApplyTexts fills every caption after the loop;
            // the data tag identifies the chosen item.
            action = parent->addAction(QString());
            action->setData(static_cast<int>(r.item));
        } else {
            QMenu* sub = parent->addMenu(QString());
            submenus[r.opens] = sub;
            // A submenu row stores the submenu's own action, so hiding it hides the whole submenu.
            action = sub->menuAction();
        }
        // Rows that depend on the device stay visible until SetVisibility is first called.
        action->setVisible(r.show != Show::Never);
        actions_.push_back(action);
    }
    ApplyTexts();
    return true;
}

void KeyFunctionMenu::ApplyTexts() {
    // Before Build, actions_ is empty and nothing changes.
    for (int i = 0; i < static_cast<int>(actions_.size()); ++i)
        actions_[static_cast<size_t>(i)]->setText(MenuCaptionOf(LanguageText(kLayout[i].text)));
}

void KeyFunctionMenu::SetVisibility(const TClassDevice& device) {
    // Only device-dependent rows are touched, so Never rows stay hidden and Always rows keep the
    // visibility Build gave them.
    for (int i = 0; i < static_cast<int>(actions_.size()); ++i)
        if (kLayout[i].show != Show::Always && kLayout[i].show != Show::Never)
            actions_[static_cast<size_t>(i)]->setVisible(Shown(kLayout[i].show, device));
}

// Gives the leaf's present text, which follows the language last applied; empty before Build or
// for an item without a leaf row.
QString KeyFunctionMenu::Caption(KeyFunctionItem item) const {
    for (int i = 0; i < static_cast<int>(actions_.size()); ++i)
        if (IsLeaf(kLayout[i]) && kLayout[i].item == item)
            return actions_[static_cast<size_t>(i)]->text();
    return QString();
}

bool KeyFunctionMenu::Visible(KeyFunctionItem item) const {
    // Before Build nothing is visible.
    if (actions_.size() != std::size(kLayout)) return false;
    for (int i = 0; i < kRows; ++i) {
        const Row& r = kLayout[i];
        if (!IsLeaf(r) || r.item != item) continue;
        bool shown = actions_[static_cast<size_t>(i)]->isVisible();
        // Submenus nest one level: the leaf also needs the row that opens its submenu.
        for (int j = 0; shown && r.parent != kTop && j < kRows; ++j)
            if (kLayout[j].opens == r.parent) shown = actions_[static_cast<size_t>(j)]->isVisible();
        return shown;
    }
    return false;
}

bool KeyFunctionMenu::AssignKeyFunction(TClassDevice& device, KeyFunctionItem item, int key,
                                        const KeyFunctionBlock& block) {
    // The key's slot in the profile being edited.
    const KeySlot slot = device.EditedKey(key);
    switch (KindOfChoice(item)) {
        case KeyChoiceKind::Entry: return AssignText(slot, item, block);
        case KeyChoiceKind::Setup: return AssignWithSetup(slot, item, block);
        case KeyChoiceKind::Block: break;
    }
    // Items of the Block kind are stored directly, with no dialog.
    return AssignBlock(slot, block);
}

bool KeyFunctionMenu::AssignText(const KeySlot& slot, KeyFunctionItem item,
                                 const KeyFunctionBlock& block) {
    const EntryRow& row = *FindRow(kEntryDialogs, item);
    const Utf16Field field = EntryField(slot, item);
    // Without a record or a text field for the item, nothing is asked and nothing changes.
    if (!slot.record || !field) return false;
    if (!entryDialog_) {
        // With no dialog set, the user is told only when a notifier was set, and the key stays
        // unchanged.
        if (unavailable_) unavailable_(Caption(item));
        return false;
    }
    // The dialog opens with the key's stored text already filled in.
    QString text = QString::fromStdU16String(field.Text());
    // Only a result of 1 counts as confirmed; any other value leaves the key unchanged.
    if (entryDialog_(QLatin1String(row.skinFile), Caption(item), row.hint, kEntrySecondHint,
                     text) != 1)
        return false;
    return AssignEntry(slot, item, block, text);
}

bool KeyFunctionMenu::AssignWithSetup(const KeySlot& slot, KeyFunctionItem item,
                                      const KeyFunctionBlock& block) {
    const SetupRow& row = *FindRow(kSetupDialogs, item);
    if (!setupDialog_) {
        if (unavailable_) unavailable_(Caption(item));
        return false;
    }
    // The dialog edits a working copy, and only a completed dialog stores it, so cancelling leaves
    // the record as it was.
    MacroRecord working = SetupStart(slot, item, block);
    if (setupDialog_(QLatin1String(row.skinFile), row.mode, working) != 1) return false;
    AssignSetup(slot, working);
    return true;
}

// Each device and key pair keeps the time of its last allowed launch. The first request always
// passes. For example, a launch allowed at 5000 ms refuses a request at 5400 (400 < 1000) and
// allows one at 6000, which becomes the new stamp; a refused request does not move the stamp.
bool KeyActionLimits::MayLaunch(const TClassDevice& device, int key) {
    const uint32_t now = TheClock().TickCount();
    const auto [it, first] = launches_.try_emplace({&device, key}, now);
    if (first) return true;
    // For example, with a stamp of 0xFFFFFFF0 and a tick count that has wrapped to 10, the
    // difference is 26 in uint32_t arithmetic.
    if (now - it->second < kLaunchIntervalMs) return false;  // unsigned: the tick count wraps
    it->second = now;
    return true;
}

bool KeyActionLimits::BeginTyping(const TClassDevice& device, int key) {
    // set::insert reports false when the pair is already present, so the same key cannot start
    // typing a second time while it is being typed.
    return typing_.insert({&device, key}).second;
}

void KeyActionLimits::EndTyping(const TClassDevice& device, int key) {
    // The lambda captures the pair by value and runs with this object as its context. Because it
    // is queued behind the events gathered while Type was running, those events still find the key
    // busy.
    QMetaObject::invokeMethod(
        this, [this, id = DeviceKey{&device, key}] { typing_.erase(id); }, Qt::QueuedConnection);
}

void RunKeyAction(TClassDevice& device, uint8_t action, KeyActionLimits& limits) {
    const KeyAction a = KeyActionOf(action);
    // A byte that does not decode to a valid action is ignored.
    if (!a.valid) return;
    // The profile running on the keyboard is used, not the one being edited.
    const int profile = device.activeProfile;
    if (a.sendText) {
        const Utf16Field text = device.SendTextOf(a.key, nullptr, profile);
        // A missing or empty text does nothing.
        if (!text || text.Text().empty()) return;
        TextTyper& typer = TheTextTyper();
        if (!typer.Available()) {
            // The message is shown once per process; later requests are dropped silently.
            static bool told = false;
            if (!told) ShowPlainMessage(OwnLanguageText(OwnText::TypingNeedsX11));
            told = true;
            return;
        }
        if (!limits.BeginTyping(device, a.key)) return;
        typer.Type(QString::fromStdU16String(text.Text()));
        limits.EndTyping(device, a.key);
        return;
    }
    const Utf16Field path = device.LaunchPathOf(a.key, nullptr, profile);
    // The path is checked first: MayLaunch records a timestamp, so a key without a path never
    // takes up the launch interval.
    if (path && limits.MayLaunch(device, a.key)) LaunchPath(QString::fromStdU16String(path.Text()));
}

}  // namespace z310
