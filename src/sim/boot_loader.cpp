// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "sim/boot_loader.h"

#include <algorithm>
#include <cstring>

#include "base/le.h"
#include "device/firmware_header.h"
#include "sim/virtual_keyboard.h"

namespace z310::sim {

namespace {
// Payload lengths leave out the leading report id byte, which arrives separately as reportId.
constexpr size_t kHandshakePayload = kbd::kBootHandshakeLength - 1;
constexpr size_t kCommandPayload = kbd::kBootReportLength - 1;
// Longest identity the boot loader looks for in a header.
constexpr int kMaxIdentity = 64;
}  // namespace

BootLoader::BootLoader(VirtualKeyboard& keyboard)
    : keyboard_(keyboard), flash_(fw::kImageSpace, 0xFF), reboot_([this] { Reboot(); }) {}

bool BootLoader::Claims(int reportId) const {
    // While the boot loader runs it claims every feature report, so the normal firmware sees none
    // until a restart.
    return running_ || reportId == kbd::kBootCommandReportId || reportId == kbd::kBootDataReportId;
}

// Each refused report, set or get, uses up one count. Example: refuseReports 2 refuses the next
// two boot reports and lets the third through.
bool BootLoader::Refused() {
    if (faults_.refuseReports <= 0) return false;
    --faults_.refuseReports;
    return true;
}

bool BootLoader::OnSetFeature(int reportId, const uint8_t* payload, size_t length) {
    if (Refused()) return false;
    // A handshake is taken only while the boot loader is not running, and a command only while it
    // runs; any other report id is refused.
    if (reportId == kbd::kBootCommandReportId) return !running_ && Handshake(payload, length);
    if (reportId == kbd::kBootDataReportId) return running_ && Command(payload, length);
    return false;
}

bool BootLoader::OnGetFeature(int reportId, uint8_t* payload, size_t length) {
    // Answers with the last reply minus its report id byte, cut to the host's buffer length.
    if (Refused() || !running_ || reportId != kbd::kBootDataReportId) return false;
    // Before its first answer the boot loader leaves the host's buffer as it was.
    if (replied_) std::memcpy(payload, reply_.data() + 1, std::min(length, kCommandPayload));
    return true;
}

void BootLoader::OnPlug() {
    // Before any erase, the factory firmware counts as whole, so a fresh keyboard starts its
    // normal firmware. A plug also drops any half-done handshake, the start command and the last
    // reply.
    running_ = !ApplicationWhole();
    started_ = false;
    replied_ = false;
    handshake_ = 0;
}

bool BootLoader::ApplicationWhole() const {
    if (!erased_) return true;
    // The header's end address bounds the summed range. An end outside the allowed range counts as
    // broken without summing anything.
    const int end = GetLe16(flash_.data() + fw::kEndAddressAt);
    if (end < fw::kMinEndAddress || end > fw::kMaxEndAddress) return false;
    return GetLe32(flash_.data() + fw::kHeaderAddress) == fw::ImageSum(flash_.data(), end);
}

bool BootLoader::Handshake(const uint8_t* payload, size_t length) {
    if (length != kHandshakePayload) return false;
    // handshake_ counts the reports taken: at 0 the opening is expected, and at n, key n-1.
    const uint8_t* expected = handshake_ == 0 ? kbd::kBootOpening : kbd::kBootKeys[handshake_ - 1];
    if (std::memcmp(payload, expected, kHandshakePayload) != 0) {
        // An opening report out of turn starts the handshake afresh.
        handshake_ = std::memcmp(payload, kbd::kBootOpening, kHandshakePayload) == 0 ? 1 : 0;
        // Accepted only when the report was the opening, which restarts the count at 1; any other
        // mismatch resets it to 0 and is refused.
        return handshake_ == 1;
    }
    // The opening plus all kBootKeyCount keys hand over the link. Example: with three keys, the
    // fourth correct report makes handshake_ 4 > 3, and running_ turns on.
    if (++handshake_ > kbd::kBootKeyCount) {
        handshake_ = 0;
        running_ = true;
        started_ = false;
        replied_ = false;
    }
    return true;
}

bool BootLoader::Command(const uint8_t* payload, size_t length) {
    if (length != kCommandPayload) return false;
    Report request{};
    request[0] = kbd::kBootDataReportId;
    std::memcpy(request.data() + 1, payload, kCommandPayload);
    // A valid restart request gets no reply. It arms the reboot timer so the keyboard leaves the
    // bus after kRebootLeaveMs.
    if (request[kbd::kBootCommandByte] == kbd::kBootRestart &&
        request[kbd::kBootStatusByte] == kbd::kBootRestartRequest &&
        request[kbd::kBootChecksumByte] == kbd::BootReportChecksum(request.data())) {
        replied_ = false;
        leaving_ = true;
        reboot_.Start(kRebootLeaveMs);
        return true;
    }
    // The reply echoes the request and then overwrites its status and checksum, so address, length
    // and data come back as sent, except for what a verify fills in.
    reply_ = request;
    reply_[kbd::kBootStatusByte] = Execute(request, reply_);
    reply_[kbd::kBootChecksumByte] = kbd::BootReportChecksum(reply_.data());
    replied_ = true;
    return true;
}

uint8_t BootLoader::Execute(const Report& request, Report& reply) {
    // Checked first, so a request with a bad checksum changes no state, not even the start flag.
    if (request[kbd::kBootChecksumByte] != kbd::BootReportChecksum(request.data()))
        return kStatusBadChecksum;
    const uint8_t command = request[kbd::kBootCommandByte];
    if (command == kbd::kBootStart) {
        started_ = true;
        return 0;
    }
    // Every command except start needs a start since the last handshake or plug.
    if (!started_) return kStatusNotStarted;
    const int address = GetLe16(request.data() + kbd::kBootAddressByte);
    const int length = request[kbd::kBootLengthByte];
    const uint8_t* data = request.data() + kbd::kBootDataByte;
    // The boot loader's own area below the header is never touched.
    auto inApplication = [](int from, int count) {
        return from >= fw::kHeaderAddress && from + count <= fw::kImageSpace;
    };
    // length is one unsigned byte and so is never negative; only its upper bound needs a check.
    if (length > kbd::kBootMaxData) return kStatusBadRange;
    switch (command) {
        case kbd::kBootErase: {
            // An erase carries one data byte, the number of kBootMaxData-sized blocks; any other
            // length is a range error. Example: data[0] 4 erases 4 * kBootMaxData bytes from
            // address.
            const int bytes = length == 1 ? data[0] * kbd::kBootMaxData : -1;
            if (bytes < 0 || !inApplication(address, bytes)) return kStatusBadRange;
            std::fill_n(flash_.begin() + address, bytes, 0xFF);
            erased_ = true;
            return 0;
        }
        case kbd::kBootWrite:
            if (!inApplication(address, length)) return kStatusBadRange;
            // Flash programming only clears bits; only an erase sets them again.
            for (int i = 0; i < length; ++i) flash_[static_cast<size_t>(address + i)] &= data[i];
            return 0;
        case kbd::kBootVerify:
            if (!inApplication(address, length)) return kStatusBadRange;
            std::memcpy(reply.data() + kbd::kBootDataByte, flash_.data() + address,
                        static_cast<size_t>(length));
            // Only the verify that brings the count to zero is corrupted. Example: corruptVerify 2
            // lets the next verify pass and corrupts the one after it.
            if (faults_.corruptVerify > 0 && --faults_.corruptVerify == 0 && length > 0)
                reply[kbd::kBootDataByte] ^= 0x5A;
            return 0;
        default: return kStatusUnknownCommand;
    }
}

void BootLoader::Reboot() {
    // Reboot runs in two steps on the same timer. Leaving unplugs and schedules the return, and
    // the return takes on the flashed version and plugs back in.
    reboot_.Stop();
    if (leaving_) {
        leaving_ = false;
        keyboard_.Unplug();
        if (!faults_.neverReturn) {
            reboot_.Start(kRebootReturnMs);
            return;
        }
        // Used up like the other faults; plugged in by hand, the keyboard starts the
        // firmware it was given.
        faults_.neverReturn = false;
        if (const int version = FlashedVersion(); version >= 0) keyboard_.SetVersion(version);
        return;
    }
    // A header without the marker or without an identity terminator keeps the keyboard's previous
    // version.
    const int version = FlashedVersion();
    if (version >= 0) keyboard_.SetVersion(version);
    keyboard_.Plug();
}

int BootLoader::FlashedVersion() const {
    const uint8_t* image = flash_.data();
    // After the marker, the identity is a zero-terminated string whose length places the version
    // text; with no terminator within kMaxIdentity bytes the header counts as broken.
    if (std::memcmp(image + fw::kMarkerAt, fw::kMarker.data(), fw::kMarker.size()) != 0) return -1;
    int n = 0;
    while (n < kMaxIdentity && image[fw::kIdentityAt + n] != 0) ++n;
    if (n == kMaxIdentity) return -1;
    return fw::ParseVersionChars(image + fw::VersionTextAt(n));
}

}  // namespace z310::sim
