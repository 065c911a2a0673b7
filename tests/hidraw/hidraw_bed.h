// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "sim/keyboard_firmware.h"
#include "sim/sim_transport.h"
#include "sim/trace.h"
#include "sim/virtual_keyboard.h"

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace z310::test {

class HidrawNode;

// A umockdev test bed holding the sysfs and /dev view of the keyboard as the kernel shows
// it: the USB device 3d7c:2f6d with a vendor interface (HID device, report descriptor,
// hidraw node) and an ordinary boot-keyboard interface. The vendor node is answered by a
// virtual keyboard running the keyboard's firmware model; the model's plugging and
// unplugging (its boot loader's restart too) become remove and add uevents.
//
// Threads: umockdev answers the node on a worker thread of its own. Writes are handed to
// the model on the user-interface thread; feature calls are answered on the worker while
// the user-interface thread sits in the ioctl, as the kernel answers them while the
// caller blocks, so the model is never used by two threads at once.
//
// The model answers with no latency. Given one (Keyboard().SetLatency), the bed runs on the
// real clock only: the worker then sleeps through a feature call's two latencies while the
// host blocks in it, as a control transfer holds the caller, and a fake clock would move on
// that thread.
class HidrawBed final : public QObject {
    Q_OBJECT
public:
    // Builds the test bed; the model's trace goes to modelTracePath, the trace of what
    // crossed the node (same format) to nodeTracePath. Empty paths write no trace.
    HidrawBed(const QString& modelTracePath, const QString& nodeTracePath);
    ~HidrawBed() override;

    // Whether umockdev's preload library is in this process.
    static bool InMockEnvironment();

    sim::VirtualKeyboard& Keyboard() { return *keyboard_; }
    sim::KeyboardFirmware& Firmware() { return *firmware_; }

    // Plugs the model in (or out); the test bed follows at once with its uevents.
    void Plug();
    void Unplug();
    // The node path of the vendor interface while plugged, else empty.
    QString NodePath() const;

    // Reports on their way that arrive without pumping: outputs not yet taken by the model,
    // inputs the host has not read, reads being answered, reads the backend has not handed on.
    bool Busy() const;
    // Counts the input reports the transport handed to the program; Busy() waits for them.
    void CountDelivery() { ++delivered_; }

    // The next read is answered by the node going away: the read fails, the node and its
    // sysfs devices are removed with their uevents.
    void VanishOnNextRead() { vanishOnRead_ = true; }
    // Opening the node fails with EACCES while denied, as it does for a user the device
    // node is not given to.
    void DenyOpen(bool deny);

    // Reports the node refused for their length or report id; a sound host sends none.
    QStringList Rejected() const;

private:
    friend class HidrawNode;
    void Sync();
    void AddDevices();
    void RemoveDevices();
    void TakeOutputs();
    void Input(const uint8_t* report, size_t length);

    UMockdevTestbed* bed_ = nullptr;
    sim::SimTransport link_;
    sim::VirtualKeyboard* keyboard_ = nullptr;
    sim::KeyboardFirmware* firmware_ = nullptr;
    HidDevice* modelDevice_ = nullptr;
    std::unique_ptr<sim::Trace> nodeTrace_;
    std::vector<std::unique_ptr<HidrawNode>> nodes_;  // the last one is the current node
    HidrawNode* current_ = nullptr;
    int plugInstance_ = 0;
    QStringList syspaths_;  // devices of the current plug, parents first
    int pumpHook_ = 0;

    mutable std::mutex lock_;  // guards what follows, and the node trace
    std::deque<std::vector<uint8_t>> outputs_;
    QStringList rejected_;
    std::atomic<int> handedOut_{0};
    std::atomic<int> delivered_{0};
    std::atomic<bool> vanishOnRead_{false};
};

}  // namespace z310::test
