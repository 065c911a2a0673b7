// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

#include "base/clock.h"

class QLineEdit;

namespace z310 {

class TClassDevice;
class TSkin;
class TSkinButton;
class TSkinImage;
class UpdateHost;
class Widgets;

// The update window (TFormUpdate): counts the connected devices whose firmware is older
// than the image the program carries, lists them on its list page and flashes the ticked
// ones one after another, with its firmware page as their status display.
class TFormUpdate final : public QDialog {
public:
    enum : int { kResultClosed = 2 };
    enum class Page { List, Firmware };
    static constexpr int kRows = 10;
    static constexpr int kStartDelayMs = 100;

    TFormUpdate(UpdateHost& host, Widgets& widgets, QWidget* parent);
    ~TFormUpdate() override;

    // Marks the devices that need an update and tells the main window their count; false
    // (and nothing changed) while updates run.
    bool RecountUpdates();
    // A line break and the row text of every marked device, in registry order.
    QString UpdateSummary() const;
    static QString UpdateRowText(const TClassDevice& device);
    // Modal; 2 from every way of closing, and at once when a skin does not load.
    int OpenUpdateWindow(bool fromUpdateButton);
    void SetUiFont(const QString& face, int charset);
    // An exit request waits for the flasher: the firmware page says so.
    void ShowExitHeld();

    bool UpdateRunning() const { return updateRunning_; }
    bool FirmwarePageShown() const { return firmwarePageShown_; }
    // The page skins while the window is open, else nullptr.
    TSkin* ListPage() const { return listPage_.get(); }
    TSkin* FirmwarePage() const { return firmwarePage_.get(); }
    QLineEdit* FirmwareNameEdit() const { return editLocalFirmwareName_; }
    const std::array<int, kRows>& RowDevices() const { return rowDevice_; }
    bool StartTimerActive() const { return startTimer_.IsActive(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnSkinClick(TSkin* skin, TSkinButton* element);
    void SetUpListPage();
    void SetUpFirmwarePage();
    void ShowUpdatePage(Page page);
    int CountSelectedRows() const;
    void RefreshListButtons();
    void RunDeviceUpdates();
    void OnStartTimer();
    // After one device's update: a loader failure stays on the page with what to do next.
    // True when the loader ran (its state text is on the page).
    bool TellOutcome(int result);
    void SetFirmwareButtonsEnabled(bool enabled);
    void ComeToFront();
    // How a flash ended, painted at once.
    void PaintFlashEnd();
    void SetHintText(const QString& extra);
    void Close();
    // Closes by the window manager or Escape only when nothing runs.
    void reject() override;

    UpdateHost& host_;
    Widgets& widgets_;
    QString fontFace_;
    int charset_ = 1;
    bool fromUpdateButton_ = false;
    bool firmwarePageShown_ = false;
    bool updateRunning_ = false;
    bool flashing_ = false;  // an update started by the timer or a run is in progress
    std::array<int, kRows> rowDevice_{};
    TSkinImage* listImage_ = nullptr;
    TSkinImage* firmwareImage_ = nullptr;
    QLineEdit* editLocalFirmwareName_ = nullptr;
    std::unique_ptr<TSkin> listPage_;
    std::unique_ptr<TSkin> firmwarePage_;
    Timer startTimer_;
};

}  // namespace z310
