// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "platform/hid_transport.h"

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace z310 {

class HidapiDevice;

// HID devices of the system through hidapi's hidraw backend; arrival and removal come from
// a udev monitor, input reports from one reader thread per open device.
class HidapiTransport final : public QObject, public HidTransport {
    Q_OBJECT
public:
    HidapiTransport();
    ~HidapiTransport() override;

    HidDevice* CheckOutByCallback(const MatchFn& match) override;
    void CheckIn(HidDevice* device) override;
    std::vector<HidDevice*> Devices() override;
    void Enumerate() override;

private:
    void OnUdevEvent();
    void Deliver(int deviceSerial, QByteArray report);

    std::vector<std::unique_ptr<HidapiDevice>> devices_;
    int nextSerial_ = 1;
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace z310
