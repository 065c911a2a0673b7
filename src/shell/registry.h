// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

namespace z310 {

class HidDevice;
class KeyboardUi;
class ShellView;
class TClassDevice;
class Timer;

inline constexpr int DEVICE_MAX_COUNT = 32;
inline constexpr int kHeartbeatIntervalMs = 10000;
// A heartbeat that could not go yet tries again after this.
inline constexpr int kHeartbeatRetryMs = 1000;

// Every device object of the run, in the order every walk over them takes.
class DeviceRegistry {
public:
    DeviceRegistry();
    ~DeviceRegistry();

    void SetView(ShellView* view) { view_ = view; }
    // The windows every device object reports to, now and when created; nullptr: none.
    void SetKeyboardUi(KeyboardUi* ui);

    bool CreateDevices();
    void DestroyDevices();
    TClassDevice* Device(int index) const;
    int Count() const { return count_; }
    TClassDevice* Current() const { return Device(currentDevice); }

    bool SelectDevice(int index, bool force);
    bool SelectNextDevice();
    bool SelectPreviousDevice();
    void SwitchProfile(int profile, int deviceIndex);
    void ShowMainWindow(bool show, bool refresh);
    void HandleDeviceChange();
    void HandleInputReport(HidDevice* hid, int reportId, const uint8_t* data, int size);

    void UpdateTrayState();
    void RefreshProfileMenu();
    void RelabelPageButtons();
    void RefreshDeviceCaptions();
    // The clock to one device, or to all for an index outside the registry; the heartbeat
    // then comes a full interval later.
    void SendHeartbeats(int index = -1);
    void SetHeartbeatTimer(Timer* timer) { heartbeat_ = timer; }
    int LightSyncKindMask() const;
    // Hands a lighting record (nullptr: none) to the usable devices of the selected kinds
    // (kindBit < 0: all); returns the registry count.
    int SendLightSync(const uint8_t* record, int mode, int flag, int kindBit);
    bool AnyUsable(bool requireSync) const;

    // Adds a device object (creation and tests); false when the table is full.
    bool Add(std::unique_ptr<TClassDevice> device);

    int currentDevice = 0;

private:
    void ReadAheadPictures(bool on);

    bool SelectStepping(int step);
    void ReportUnopenable();

    std::array<std::unique_ptr<TClassDevice>, DEVICE_MAX_COUNT> devices_;
    int count_ = 0;
    ShellView* view_ = nullptr;
    KeyboardUi* keyboardUi_ = nullptr;
    Timer* heartbeat_ = nullptr;
    QStringList reportedPaths_;
};

DeviceRegistry& Registry();

// The profile label: "PROFILE" followed by the number 1..5; empty outside 0..4.
QString ProfileLabel(int profile);

}  // namespace z310
