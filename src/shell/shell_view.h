// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace z310 {

inline constexpr uint32_t kKeepColour = 0x80000000;

// What the registry and start-up need of the main window, its skin, the tray and the
// windows that live beside it. Element operations address skin elements by name and do
// nothing while the main skin does not exist.
class ShellView {
public:
    virtual ~ShellView() = default;

    virtual bool WindowVisible() const = 0;
    // Visible, repainted, restored and brought to the foreground.
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    // A close that leaves ExitRequested as it is (hides unless the program is ending).
    virtual void CloseWindow() = 0;
    virtual bool IsForeground() const = 0;

    virtual bool HasMainSkin() const = 0;
    virtual void SetCaption(const QString& element, const QString& text,
                            uint32_t colour = kKeepColour) = 0;
    virtual void SetEnabled(const QString& element, bool enabled) = 0;
    virtual void SetVisible(const QString& element, bool visible) = 0;
    virtual void RenameElement(const QString& element, const QString& newName) = 0;
    virtual void ClearHotElement() = 0;
    virtual void SetPicture(const QString& element, const QString& file) = 0;
    virtual void HideTransientParts() = 0;
    virtual void ShowPage(int page) = 0;
    virtual void RefreshUpdateButton() = 0;

    virtual void SetProfileMenu(const QStringList& captions, int defaultItem) = 0;
    // Tray icon and the Config item: plugged = a usable device is there.
    virtual void SetTrayPlugged(bool plugged) = 0;
    virtual bool ConfigEnabled() const = 0;

    // The update window recounts pending updates; the lighting dialog learns the kinds.
    virtual void RecountUpdates() = 0;
    virtual void SetLightSyncKinds(int mask) = 0;
    virtual bool FirmwareUpdating() const = 0;
    // The main skin's pictures read on another thread, for a show that is coming (or, off,
    // let go when it did not come).
    virtual void ReadAheadPictures(bool on) = 0;
    // What the status line ("Not Support Caption") says while a usable keyboard leaves it
    // empty: what the session lacks, where no tray balloon could say it.
    virtual QString StandingNotice() const { return QString(); }
};

}  // namespace z310
