// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace z310 {

class TClassDevice;
class TClassDevice5294;

// The picture of the keyboard on the keyboard pages, addressed by key name index (0..125)
// and by indicator (Num, Caps, Scroll, Windows-key lock, fifth).
class KeyboardPicture {
public:
    virtual ~KeyboardPicture() = default;
    virtual void UnselectKeys() = 0;
    // Unselectable keys also lose their selection.
    virtual void SetKeysSelectable(bool selectable) = 0;
    // colour: red in the low byte.
    virtual void PaintKey(int key, uint32_t colour, int opacity) = 0;
    virtual void PaintIndicator(int indicator, uint32_t colour, int opacity) = 0;
    virtual void Redraw() = 0;
};

// What the keyboard's exchanges need of the windows: the main window's control lock,
// visibility and key actions, the keyboard pages with their picture, and the program switch.
// The shell hands its own to the device objects at start-up; until then, and in the
// command-line tool, this default stands in: there is no window, so it answers "not
// visible", "no picture", and does nothing.
class KeyboardUi {
public:
    virtual ~KeyboardUi() = default;
    // Builds the keyboard's pages on the main window at (left, top) into device.pages; the
    // bit set of the pages built, 0 on failure. Without windows there are no pages to build.
    virtual int BuildPages(TClassDevice5294&, const QString&, QWidget*, int, int) { return 1; }
    // Puts the page texts of the active language on the pages.
    virtual void ApplyLanguage() {}
    // The main window's nested user-interface lock.
    virtual void SetUiBusy(bool) {}
    virtual bool MainWindowVisible() const { return false; }
    // Input code 0x11: the main window runs the key action of that byte for the device.
    virtual void PostKeyAction(const TClassDevice&, uint8_t) {}
    virtual void RefreshPages() {}
    // Page 0: the repeat test field, emptied, goes over "Repeat Delay Test".
    virtual void PlaceRepeatTestField() {}
    virtual void RefreshBacklightPage() {}
    // The main window's share of the LED timer's conditions: the device is the one shown,
    // and the window is visible, active, in the foreground, with no popup or modal dialog.
    virtual bool LedViewWanted(const TClassDevice&) const { return false; }
    // Whether the LED view can be wanted at all without the window changing first: it is
    // visible and active with this device's pages and picture. The window calls the device's
    // LedConditionsChanged whenever this may have changed, so the LED timer sleeps otherwise.
    virtual bool LedViewPossible(const TClassDevice&) const { return false; }
    virtual KeyboardPicture* Picture() { return nullptr; }
    // The program switch is suspended (false) while the profiles' program paths are
    // rewritten, and resumed (true) after.
    virtual void SetProgramSwitchActive(bool, bool) {}
};

}  // namespace z310
