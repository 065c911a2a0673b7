// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/clock.h"
#include "device/keyboard_protocol.h"

namespace z310::sim {

class VirtualKeyboard;

// Faults a test can inject into the boot loader; each is used up as reports pass.
struct BootLoaderFaults {
    int refuseReports = 0;     // boot reports, set or get, refused
    int corruptVerify = 0;     // this verify reply (1 = the next) returns one wrong byte
    bool neverReturn = false;  // after the next restart the keyboard stays away until plugged
};

// The keyboard's boot loader: opened by the handshake on feature report 6, it takes the
// commands of feature report 5 and owns the link until the keyboard restarts.
class BootLoader {
public:
    // Reply statuses besides 0, success.
    static constexpr uint8_t kStatusBadChecksum = 0x01;
    static constexpr uint8_t kStatusNotStarted = 0x02;
    static constexpr uint8_t kStatusBadRange = 0x04;
    static constexpr uint8_t kStatusUnknownCommand = 0x08;
    // A restart leaves the bus after kRebootLeaveMs and comes back kRebootReturnMs later.
    static constexpr int kRebootLeaveMs = 10;
    static constexpr int kRebootReturnMs = 200;

    explicit BootLoader(VirtualKeyboard& keyboard);
    BootLoader(const BootLoader&) = delete;
    BootLoader& operator=(const BootLoader&) = delete;

    // Whether a feature report is the boot loader's: its own two always, all while it runs.
    bool Claims(int reportId) const;
    bool Running() const { return running_; }
    bool OnSetFeature(int reportId, const uint8_t* payload, size_t length);
    // payload holds what the host put into its buffer.
    bool OnGetFeature(int reportId, uint8_t* payload, size_t length);
    // The keyboard came onto the bus: the normal firmware runs, unless an erase left the
    // application area without a whole image; then the boot loader stays and waits for one.
    void OnPlug();
    // Whether the application area holds a firmware the keyboard can start.
    bool ApplicationWhole() const;

    BootLoaderFaults& Faults() { return faults_; }
    const std::vector<uint8_t>& Flash() const { return flash_; }

private:
    using Report = std::array<uint8_t, kbd::kBootReportLength>;

    bool Handshake(const uint8_t* payload, size_t length);
    bool Command(const uint8_t* payload, size_t length);
    uint8_t Execute(const Report& request, Report& reply);
    bool Refused();
    void Reboot();
    // The version the flashed header names, or -1 when the header is not whole.
    int FlashedVersion() const;

    VirtualKeyboard& keyboard_;
    BootLoaderFaults faults_;
    std::vector<uint8_t> flash_;
    int handshake_ = 0;  // handshake reports taken so far
    bool running_ = false;
    bool started_ = false;  // command 0x80 seen
    bool erased_ = false;   // the factory firmware (not held in flash_) is gone
    bool replied_ = false;
    Report reply_{};
    bool leaving_ = true;  // the next reboot step leaves the bus
    Timer reboot_;
};

}  // namespace z310::sim
