// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>

#include "device/hid_link.h"
#include "device/keyboard_protocol.h"

namespace z310 {

class StatusTarget;
class TClassDevice;
struct FirmwareBuffer;

// Language texts a firmware update shows.
enum FirmwareStatusText : int {
    kTextDeviceInitial = 222,
    kTextDeviceInitialFailed = 223,
    kTextDataWriting = 224,
    kTextDataWriteFailed = 225,
    kTextDataVerifying = 226,
    kTextDataVerifyFailed = 227,
    kTextDeviceReboot = 228,
    kTextDeviceRestartFailed = 229,
    kTextUpdateDone = 230,
};

// Marks device as the one being updated and hands its link to the flasher: normal traffic
// to it is refused until the keyboard restarts or the scope ends.
class FirmwareUpdateScope {
public:
    explicit FirmwareUpdateScope(TClassDevice& device);
    ~FirmwareUpdateScope();
    FirmwareUpdateScope(const FirmwareUpdateScope&) = delete;
    FirmwareUpdateScope& operator=(const FirmwareUpdateScope&) = delete;

private:
    FirmwareUpdateState saved_;
};

using BootReport = std::array<uint8_t, kbd::kBootReportLength>;

// A boot loader request; at most kBootMaxData bytes of data are taken.
BootReport MakeBootReport(uint8_t command, uint16_t address, const uint8_t* data, int length);

// Flashes image into the device being updated through its boot loader. Runs on the
// user-interface thread and pumps it while it waits.
class FirmwareFlasher {
public:
    static constexpr int kReportAttempts = 101;
    static constexpr int kRetryWaitMs = 1;
    static constexpr int kFlashAttempts = 5;
    static constexpr int kRestartAttempts = 5;
    static constexpr int kRestartWaitMs = 10;
    static constexpr int kReconnectTimeoutMs = 30000;
    static constexpr int kProgressStep = 1024;

    // status may be null.
    FirmwareFlasher(TClassDevice& device, const FirmwareBuffer& image, StatusTarget* status);

    // One boot loader exchange: 0 or the reply's status, 3 for a verify mismatch, -1 when
    // the exchange failed.
    int BootCommand(BootReport& report);
    // 0 once the boot loader runs; 2 for a refused handshake report.
    int EnterBootLoader();
    bool Erase();
    bool WriteImage();
    bool VerifyImage();
    // Restarts into the new firmware and waits until the keyboard is back.
    bool RestartKeyboard();
    // The whole sequence with its status texts; true when the keyboard came back.
    bool FlashFirmware();

private:
    bool LinkOpen() const;
    bool LinkOwned() const;
    // Bytes from the header to the end address; 0 when the end address is not valid.
    int FlashedBytes() const;
    bool SendImage(uint8_t command);
    // One attempt: the boot loader unless entered, then erase, write and verify.
    bool FlashPass(bool& entered);
    void Show(int text);

    TClassDevice& device_;
    const FirmwareBuffer& image_;
    StatusTarget* status_;
};

}  // namespace z310
