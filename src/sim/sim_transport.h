// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "platform/hid_transport.h"

namespace z310::sim {

class VirtualKeyboard;
class SimDevice;

// The HID device controller of a machine whose only HID devices are virtual keyboards.
class SimTransport final : public QObject, public HidTransport {
    Q_OBJECT
public:
    SimTransport();
    ~SimTransport() override;

    // Adds a virtual keyboard (unplugged); the transport owns it.
    VirtualKeyboard& AddKeyboard();
    VirtualKeyboard& Keyboard(size_t index = 0) { return *keyboards_.at(index); }

    HidDevice* CheckOutByCallback(const MatchFn& match) override;
    void CheckIn(HidDevice* device) override;
    std::vector<HidDevice*> Devices() override;
    void Enumerate() override {}

    // Makes opening fail as it does for a user without access to the device node.
    void SetOpenDenied(bool denied) { openDenied_ = denied; }

    // Called by a virtual keyboard.
    void Plugged(VirtualKeyboard& keyboard);
    void Unplugged(VirtualKeyboard& keyboard);
    void DeliverInput(VirtualKeyboard& keyboard, const uint8_t* report, size_t length);
    // Input reports handed to the host so far.
    int DeliveredInputs() const { return deliveredInputs_; }

private:
    void Forget();
    void AnnounceChange();

    std::vector<std::unique_ptr<VirtualKeyboard>> keyboards_;
    std::vector<std::unique_ptr<SimDevice>> devices_;
    bool openDenied_ = false;
    int deliveredInputs_ = 0;
};

}  // namespace z310::sim
