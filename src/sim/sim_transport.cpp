// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "sim/sim_transport.h"

#include <algorithm>

#include "device/keyboard_protocol.h"
#include "platform/hid_descriptor.h"
#include "sim/virtual_keyboard.h"

namespace z310::sim {

// The device object the controller hands out for one plug of a virtual keyboard.
class SimDevice final : public HidDevice {
public:
    // Each plug gets its own device object. All I/O fails (-1 or false) once it is unplugged, even
    // while a holder still has it checked out.
    SimDevice(VirtualKeyboard& keyboard, HidIdentity identity) : keyboard_(&keyboard) {
        identity_ = std::move(identity);
    }
    VirtualKeyboard* Keyboard() const { return keyboard_; }
    void SetPluggedIn(bool on) { pluggedIn_ = on; }
    void SetCheckedOut(bool on) { checkedOut_ = on; }
    void SetOpenError(HidOpenError e) { openError_ = e; }

    int WriteOutput(const uint8_t* buffer, size_t length) override {
        return pluggedIn_ ? keyboard_->HostWriteOutput(buffer, length) : -1;
    }
    bool SetFeature(const uint8_t* buffer, size_t length) override {
        return pluggedIn_ && keyboard_->HostSetFeature(buffer, length);
    }
    bool GetFeature(uint8_t* buffer, size_t length) override {
        return pluggedIn_ && keyboard_->HostGetFeature(buffer, length);
    }

private:
    VirtualKeyboard* keyboard_;
};

SimTransport::SimTransport() = default;

// Devices hold pointers to keyboards, so the devices are destroyed first.
SimTransport::~SimTransport() {
    devices_.clear();
    keyboards_.clear();
}

VirtualKeyboard& SimTransport::AddKeyboard() {
    keyboards_.push_back(std::make_unique<VirtualKeyboard>(*this));
    return *keyboards_.back();
}

// The first plugged-in, free, matching device is handed out. When opening is denied, each match
// records PermissionDenied and the search goes on, ending in null.
HidDevice* SimTransport::CheckOutByCallback(const MatchFn& match) {
    for (auto& d : devices_) {
        if (!d->IsPluggedIn() || d->IsCheckedOut() || !match(*d)) continue;
        d->SetOpenError(openDenied_ ? HidOpenError::PermissionDenied : HidOpenError::None);
        if (openDenied_) continue;
        d->SetCheckedOut(true);
        return d.get();
    }
    return nullptr;
}

// A checked-in device that is already unplugged is dropped by Forget.
void SimTransport::CheckIn(HidDevice* device) {
    for (auto& d : devices_)
        if (d.get() == device) d->SetCheckedOut(false);
    Forget();
}

std::vector<HidDevice*> SimTransport::Devices() {
    std::vector<HidDevice*> out;
    for (auto& d : devices_)
        if (d->IsPluggedIn()) out.push_back(d.get());
    return out;
}

// A fresh device is added on each plug. Devices from earlier plugs of the same keyboard stay until
// checked in.
void SimTransport::Plugged(VirtualKeyboard& keyboard) {
    HidIdentity id;
    const std::vector<uint8_t> descriptor = VirtualKeyboard::ReportDescriptor();
    ParseReportDescriptor(descriptor, id);
    id.path = QStringLiteral("virtual:z310/%1").arg(keyboard.Instance());
    id.vendorId = kbd::kVendorId;
    id.productId = kbd::kProductId;
    id.version = keyboard.Version();
    id.productName = VirtualKeyboard::ProductString();
    devices_.push_back(std::make_unique<SimDevice>(keyboard, std::move(id)));
    AnnounceChange();
}

void SimTransport::Unplugged(VirtualKeyboard& keyboard) {
    for (auto& d : devices_)
        if (d->Keyboard() == &keyboard) d->SetPluggedIn(false);
    Forget();
    AnnounceChange();
}

// Input goes only to the plugged-in, checked-out device of this keyboard. Byte 0 is passed
// separately as the report ID, and the rest as data.
void SimTransport::DeliverInput(VirtualKeyboard& keyboard, const uint8_t* report, size_t length) {
    if (!onDeviceData || length == 0) return;
    for (auto& d : devices_) {
        if (d->Keyboard() != &keyboard || !d->IsPluggedIn() || !d->IsCheckedOut()) continue;
        ++deliveredInputs_;
        onDeviceData(d.get(), report[0], report + 1, static_cast<int>(length - 1));
        return;
    }
}

void SimTransport::Forget() {
    // Unplugged devices live on until the device object that holds one gives it back.
    devices_.erase(
        std::remove_if(devices_.begin(), devices_.end(),
                       [](const auto& d) { return !d->IsPluggedIn() && !d->IsCheckedOut(); }),
        devices_.end());
}

// The change notice is queued, so listeners run after the current plug or unplug call has
// returned, not inside it.
void SimTransport::AnnounceChange() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (onDeviceChange) onDeviceChange();
        },
        Qt::QueuedConnection);
}

}  // namespace z310::sim
