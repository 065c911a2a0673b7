// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "device/firmware_flasher.h"

#include <algorithm>
#include <cstring>

#include "base/clock.h"
#include "base/le.h"
#include "base/wait.h"
#include "device/class_device.h"
#include "device/firmware_image.h"
#include "device/hid_link.h"
#include "device/status_target.h"
#include "platform/hid_transport.h"

namespace z310 {

// The whole update state is copied before this device is marked as updating and writing. The
// destructor writes the copy back, so a nested scope restores the outer state and an early return
// still gives up the link.
FirmwareUpdateScope::FirmwareUpdateScope(TClassDevice& device) : saved_(TheFirmwareUpdate()) {
    FirmwareUpdateState& fw = TheFirmwareUpdate();
    fw.updating = true;
    fw.updatingDevice = &device;
    fw.writing = true;
}

FirmwareUpdateScope::~FirmwareUpdateScope() {
    TheFirmwareUpdate() = saved_;
}

// The length is clamped to 0..kBootMaxData and is 0 when data is null; the bytes not written stay
// zero from the value-initialised array.
BootReport MakeBootReport(uint8_t command, uint16_t address, const uint8_t* data, int length) {
    BootReport report{};
    report[0] = kbd::kBootDataReportId;
    report[kbd::kBootCommandByte] = command;
    PutLe16(report.data() + kbd::kBootAddressByte, address);
    const int n = data ? std::clamp(length, 0, kbd::kBootMaxData) : 0;
    report[kbd::kBootLengthByte] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(report.data() + kbd::kBootDataByte, data, static_cast<size_t>(n));
    return report;
}

FirmwareFlasher::FirmwareFlasher(TClassDevice& device, const FirmwareBuffer& image,
                                 StatusTarget* status)
    : device_(device), image_(image), status_(status) {}

// LinkOpen needs only this device being the one updated and open; LinkOwned also needs writing,
// which is cleared once a restart has been sent.
bool FirmwareFlasher::LinkOpen() const {
    return TheFirmwareUpdate().updatingDevice == &device_ && device_.IsOpen();
}

// The link is the flasher's only while the update marks it as being written; the device's
// own transfers are refused for exactly that time.
bool FirmwareFlasher::LinkOwned() const {
    return TheFirmwareUpdate().writing && LinkOpen();
}

void FirmwareFlasher::Show(int text) {
    if (status_) status_->ShowStatusText(text);
}

int FirmwareFlasher::BootCommand(BootReport& report) {
    if (!LinkOpen()) return -1;
    const uint8_t command = report[kbd::kBootCommandByte];
    // The restart request goes into the status byte before the checksum is computed, so the
    // checksum covers it.
    if (command == kbd::kBootRestart) report[kbd::kBootStatusByte] = kbd::kBootRestartRequest;
    report[0] = kbd::kBootDataReportId;
    report[kbd::kBootChecksumByte] = kbd::BootReportChecksum(report.data());

    Clock& clock = TheClock();
    bool sent = false;
    for (int attempt = 0; attempt < kReportAttempts && !sent; ++attempt) {
        clock.PumpPending();
        // Checked before every send because pumping can run handlers that close the device or end
        // the update.
        if (AppTerminating() || !LinkOwned()) return -1;
        sent = device_.hidDevice->SetFeature(report.data(), report.size());
        if (!sent) WaitPumping(kRetryWaitMs);
    }
    if (!sent) return -1;
    if (command == kbd::kBootRestart) {
        // A restart has no reply to read. Clearing writing ends the flasher's claim on the link,
        // so the device's own transfers are allowed again while it restarts.
        TheFirmwareUpdate().writing = false;
        return 0;
    }

    BootReport reply{};
    bool answered = false;
    for (int attempt = 0; attempt < kReportAttempts && !answered; ++attempt) {
        clock.PumpPending();
        if (AppTerminating() || !LinkOwned()) return -1;
        // Primed so that a buffer the device left alone cannot pass for its answer.
        reply.fill(0);
        reply[0] = kbd::kBootDataReportId;
        // The inverted command never equals the command, so a reply counts only if the device
        // wrote the command byte itself.
        reply[kbd::kBootCommandByte] = static_cast<uint8_t>(~command);
        answered = device_.hidDevice->GetFeature(reply.data(), reply.size()) &&
                   reply[0] == kbd::kBootDataReportId && reply[kbd::kBootCommandByte] == command;
        if (!answered) WaitPumping(kRetryWaitMs);
    }
    if (!answered) return -1;

    // The reply must carry a valid checksum and echo the request's address and length, or the
    // exchange fails.
    if (reply[kbd::kBootChecksumByte] != kbd::BootReportChecksum(reply.data()) ||
        GetLe16(reply.data() + kbd::kBootAddressByte) !=
            GetLe16(report.data() + kbd::kBootAddressByte) ||
        reply[kbd::kBootLengthByte] != report[kbd::kBootLengthByte])
        return -1;
    const int address = GetLe16(report.data() + kbd::kBootAddressByte);
    const int length = report[kbd::kBootLengthByte];
    // For verify, the data the device sends back is compared with the image at the same address,
    // and only while the range lies inside the image space. A mismatch gives 3 whatever status the
    // reply carries.
    if (command == kbd::kBootVerify && length <= kbd::kBootMaxData &&
        address + length <= fw::kImageSpace &&
        std::memcmp(reply.data() + kbd::kBootDataByte, image_.bytes.data() + address,
                    static_cast<size_t>(length)) != 0)
        return 3;
    return reply[kbd::kBootStatusByte];
}

// If the opening report is refused, or the link is not owned, the key reports are skipped and the
// start command is still sent. A key report that is refused, or sent after the link was lost,
// gives 2.
int FirmwareFlasher::EnterBootLoader() {
    if (LinkOwned()) {
        uint8_t report[kbd::kBootHandshakeLength];
        report[0] = kbd::kBootCommandReportId;
        std::memcpy(report + 1, kbd::kBootOpening, sizeof kbd::kBootOpening);
        if (device_.hidDevice->SetFeature(report, sizeof report)) {
            for (const auto& key : kbd::kBootKeys) {
                std::memcpy(report + 1, key, sizeof key);
                if (!LinkOwned() || !device_.hidDevice->SetFeature(report, sizeof report)) return 2;
            }
        }
    }
    BootReport start = MakeBootReport(kbd::kBootStart, 0, nullptr, 0);
    return BootCommand(start);
}

// An end address outside the allowed range gives 0, which makes Erase and SendImage fail.
int FirmwareFlasher::FlashedBytes() const {
    const int end = image_.EndAddress();
    return end >= fw::kMinEndAddress && end <= fw::kMaxEndAddress ? fw::FlashedBytes(end) : 0;
}

bool FirmwareFlasher::Erase() {
    const int total = FlashedBytes();
    if (total == 0) return false;
    // The number of blocks to erase is the byte total divided by kBootMaxData, truncated, and it
    // is sent as a single data byte.
    const uint8_t blocks = static_cast<uint8_t>(total / kbd::kBootMaxData);
    BootReport erase = MakeBootReport(kbd::kBootErase, fw::kHeaderAddress, &blocks, 1);
    return BootCommand(erase) == 0;
}

// Write and verify share this loop. It sends chunks of up to kBootMaxData bytes, starting at the
// header address, and stops at the first failure. If chunks were 60 bytes, progress would be
// reported at 1080 and 2100, the first totals to reach 1024 and 2048.
bool FirmwareFlasher::SendImage(uint8_t command) {
    const int total = FlashedBytes();
    if (total == 0) return false;
    if (status_) status_->SetProgressRange(0, total, 0);
    bool ok = true;
    int nextMark = kProgressStep;
    for (int sent = 0; sent < total;) {
        const int length = std::min(kbd::kBootMaxData, total - sent);
        const int address = fw::kHeaderAddress + sent;
        BootReport chunk = MakeBootReport(command, static_cast<uint16_t>(address),
                                          image_.bytes.data() + address, length);
        ok = BootCommand(chunk) == 0;
        if (!ok) break;
        sent += length;
        if (sent >= nextMark) {
            if (status_) status_->SetProgressPosition(sent);
            nextMark += kProgressStep;
        }
    }
    // Progress is ended whether the loop finished or failed.
    if (status_) status_->EndProgress();
    return ok;
}

bool FirmwareFlasher::WriteImage() {
    return SendImage(kbd::kBootWrite);
}

bool FirmwareFlasher::VerifyImage() {
    return SendImage(kbd::kBootVerify);
}

// Each restart try pumps and waits first; a result of 0 or more means the restart report went out.
// After that the method waits up to the reconnect timeout for the old connection to end, then up
// to the same again for an open connection with a new serial.
bool FirmwareFlasher::RestartKeyboard() {
    Clock& clock = TheClock();
    bool restarted = false;
    for (int attempt = 0; attempt < kRestartAttempts && !restarted; ++attempt) {
        clock.PumpPending();
        WaitPumping(kRestartWaitMs);
        if (AppTerminating() || !LinkOpen()) return false;
        BootReport restart = MakeBootReport(kbd::kBootRestart, 0, nullptr, 0);
        restarted = BootCommand(restart) >= 0;
    }
    if (!restarted) return false;

    // Every connection of the device object is a new instance of the keyboard's device.
    const int instance = device_.connectionSerial;
    double giveUp = clock.NowMs() + kReconnectTimeoutMs;
    while (device_.IsOpen() && device_.connectionSerial == instance) {
        if (AppTerminating() || clock.NowMs() >= giveUp) return false;
        clock.PumpOnce(giveUp);
    }
    giveUp = clock.NowMs() + kReconnectTimeoutMs;
    while (!(device_.IsOpen() && device_.connectionSerial != instance)) {
        if (AppTerminating() || clock.NowMs() >= giveUp) return false;
        clock.PumpOnce(giveUp);
    }
    return true;
}

// entered is shared across passes, so the boot loader handshake is made only until it succeeds
// once.
bool FirmwareFlasher::FlashPass(bool& entered) {
    // The boot loader, once entered, stays so: later passes erase and write again at once.
    if (!entered) {
        Show(kTextDeviceInitial);
        entered = EnterBootLoader() == 0;
        if (!entered) {
            Show(kTextDeviceInitialFailed);
            return false;
        }
    }
    Show(kTextDataWriting);
    if (!Erase() || !WriteImage()) {
        Show(kTextDataWriteFailed);
        return false;
    }
    Show(kTextDataVerifying);
    if (!VerifyImage()) {
        Show(kTextDataVerifyFailed);
        return false;
    }
    return true;
}

bool FirmwareFlasher::FlashFirmware() {
    // The device's feature report must hold a whole boot report.
    if (!LinkOpen() || device_.hidDevice->Identity().featureReportLength < kbd::kBootReportLength) {
        Show(kTextDeviceInitialFailed);
        return false;
    }
    bool entered = false;
    bool passed = false;
    // Up to kFlashAttempts passes; failed passes stop early only when the program ends or the link
    // is lost.
    for (int attempts = kFlashAttempts; attempts > 0 && !passed; --attempts) {
        passed = FlashPass(entered);
        // A gone device or the end of the program leaves no attempt to make.
        if (!passed && (AppTerminating() || !LinkOpen())) break;
    }
    if (!passed) return false;
    // The restart comes only after a pass that wrote and verified the image.
    Show(kTextDeviceReboot);
    const bool back = RestartKeyboard();
    Show(back ? kTextUpdateDone : kTextDeviceRestartFailed);
    return back;
}

}  // namespace z310
