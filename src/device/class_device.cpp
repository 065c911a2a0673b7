// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "device/class_device.h"

#include <algorithm>
#include <cstring>

#include "base/clock.h"
#include "base/le.h"
#include "base/wait.h"
#include "device/hid_link.h"
#include "device/keyboard_ui.h"
#include "platform/hid_transport.h"

namespace z310 {

namespace {
// Feature buffers up to this payload live on the stack, larger ones on the heap.
constexpr int kStackFeaturePayload = 1024;

// A buffer of n bytes that stays on the stack for the usual report sizes.
class ReportBuffer {
public:
    // Base behaviour for a HID keyboard object: it finds and opens the device through the global
    // transport, sends commands and feature reports with pacing, and keeps profile, page and
    // program-path state. Poll checks out a device that MatchHidDevice accepts, and on unplug
    // checks it back in and resets the connection state. connectionSerial rises with each new
    // connection, so a transfer whose saved transferSerial no longer matches knows the connection
    // changed. Transfers wait in WaitQuiet until kQuietGapMs has passed since the last stamp, and
    // SendCommand then pumps the clock until RouteInputReport records an acknowledgement equal to
    // the command. OnInputReport and MatchHidDevice default to accepting nothing.
    explicit ReportBuffer(int n) : size_(n) {
        // n includes the report-id byte, so a 1024-byte payload (n = 1025) stays on the stack and
        // a 1025-byte payload goes to the heap.
        if (n > kStackFeaturePayload + 1) heap_.resize(static_cast<size_t>(n));
        std::memset(data(), 0, static_cast<size_t>(n));
    }
    // An empty heap_ means the stack buffer is in use.
    uint8_t* data() { return heap_.empty() ? stack_ : heap_.data(); }
    int size() const { return size_; }

private:
    int size_;
    uint8_t stack_[kStackFeaturePayload + 1];
    std::vector<uint8_t> heap_;
};
}  // namespace

TClassDevice::TClassDevice(int vendor, int product) : vendorId(vendor), productId(product) {
    StampTransfer();
}

TClassDevice::~TClassDevice() {
    // The device goes back to the transport only while a global transport is still installed.
    if (hidDevice && TheHidTransport()) TheHidTransport()->CheckIn(hidDevice);
}

bool TClassDevice::OnInputReport(int, const uint8_t*, int) {
    return false;
}

void TClassDevice::ResetFirmwareInfo() {
    firmwareName.clear();
    firmwareImageVersion = -1;
    firmwareImage = nullptr;
    firmwareImageSize = 0;
}

bool TClassDevice::MatchHidDevice(const HidDevice&) const {
    return false;
}

void TClassDevice::ActivateProfile(bool) {
    // Reselects the active profile only when the device is present or open, and ignores the
    // argument.
    if (IsPresent() || IsOpen()) SelectProfile(activeProfile);
}

void TClassDevice::ApplyProfile(bool makeHome) {
    if (makeHome) homeProfile = editProfile;
}

// Without a ui_, every caller shares one static empty KeyboardUi.
KeyboardUi& TClassDevice::Ui() const {
    static KeyboardUi none;
    return ui_ ? *ui_ : none;
}

KeySlot TClassDevice::EditedKey(int key) {
    KeySlot slot;
    slot.key = key;
    // A negative key returns a slot with only the key set.
    if (key < 0) return slot;
    slot.record = MacroKeyRecord(key, -1);
    slot.launchPath = LaunchPathOf(key, nullptr, -1);
    slot.sendText = SendTextOf(key, nullptr, -1);
    return slot;
}

int TClassDevice::PageTable(std::vector<PageEntry>* outTable) const {
    // The returned count must match the table size. PageEntryAt clamps to the smaller of the two.
    static const PageEntry kPages[] = {{87, 87}, {88, 88}, {89, 89}};
    if (outTable) outTable->assign(std::begin(kPages), std::end(kPages));
    return 3;
}

int TClassDevice::MatchProgramPath(int profile, const QString& path) const {
    if (profile < 0 || profile >= kProfileCount) return -1;
    // A case-insensitive match gives homeProfile, not the profile that was asked about.
    return ProgramPath(profile).compare(path, Qt::CaseInsensitive) == 0 ? homeProfile : -1;
}

int TClassDevice::BuildPages(const QString&, QWidget*, int, int) {
    for (auto& p : pages) p.reset();
    activePage = 0;
    return 1;
}

void TClassDevice::SetPageFont(const QString& fontName, int charset) {
    for (auto& p : pages)
        if (p) p->SetPageFont(fontName, charset, true);
}

bool TClassDevice::IsOpen() const {
    // Open means both plugged in and checked out. A checked-out device that was unplugged is not
    // open, and Poll then releases it.
    return hidDevice && hidDevice->IsPluggedIn() && hidDevice->IsCheckedOut();
}

bool TClassDevice::IsUsable(bool requireSync) const {
    const FirmwareUpdateState& fw = TheFirmwareUpdate();
    const bool beingUpdated = fw.updating && fw.updatingDevice == this;
    // A device being updated counts even when absent. During any update, or when sync is not
    // required, presence alone suffices.
    if (!(beingUpdated || IsPresent() || IsOpen())) return false;
    if (fw.updating || !requireSync) return true;
    return synchronised;
}

void TClassDevice::SetDemoMode(bool on) {
    demoMode = on;
    ResetFirmwareInfo();
}

void TClassDevice::StampTransfer() {
    lastTransferMs_ = TheClock().NowMs();
    lastTransferTick = TheClock().TickCount();
}

bool TClassDevice::TransferAllowed() const {
    const FirmwareUpdateState& fw = TheFirmwareUpdate();
    // Blocks transfers while firmware is being written to this device, and for unsupported or
    // closed devices.
    return supported && !(fw.writing && fw.updatingDevice == this) && IsOpen();
}

bool TClassDevice::WaitQuiet() {
    Clock& clock = TheClock();
    // Pumps the clock until the gap passes. It returns false if the device closed or a reconnect
    // changed connectionSerial meanwhile.
    const double quietAt = lastTransferMs_ + kQuietGapMs;
    while (!AppTerminating() && IsOpen() && transferSerial == connectionSerial &&
           clock.NowMs() < quietAt)
        clock.PumpOnce(quietAt);
    return transferSerial == connectionSerial && IsOpen();
}

bool TClassDevice::SendCommand(uint8_t command, uint16_t param, const uint8_t* data, int length) {
    busy = true;
    // Poll raises connectionSerial on a new connection, so a reconnect during the waits below
    // makes the two differ and fails the command.
    transferSerial = connectionSerial;
    bool ok = false;
    if (hidDevice && TransferAllowed() && length >= 0 && length <= kMaxCommandPayload) {
        // Layout: report id, command, param as little-endian 16 bits, length, then the payload
        // from offset 5. Unused bytes stay zero.
        uint8_t buffer[256] = {};
        buffer[0] = static_cast<uint8_t>(OutputReportId());
        buffer[1] = command;
        PutLe16(buffer + 2, param);
        buffer[4] = static_cast<uint8_t>(length);
        if (data && length > 0) std::memcpy(buffer + 5, data, static_cast<size_t>(length));
        // Cleared so that an acknowledgement from an earlier command cannot satisfy this one.
        lastAck = -1;
        if (!WaitQuiet()) {
            // Stamped even when the wait failed, so the next transfer waits a full gap again.
            StampTransfer();
        } else {
            // Clipped to the buffer, so a larger declared output report sends only 256 bytes and
            // then counts as a short write.
            const int reportLength =
                std::min(hidDevice->Identity().outputReportLength, static_cast<int>(sizeof buffer));
            const int written = hidDevice->WriteOutput(buffer, static_cast<size_t>(reportLength));
            StampTransfer();
            if (written == reportLength) {
                Clock& clock = TheClock();
                const double giveUp = clock.NowMs() + kAckTimeoutMs;
                // Ends on a matching acknowledgement, a timeout, application exit, the device
                // closing, or a reconnect.
                while (!AppTerminating() && transferSerial == connectionSerial && IsOpen() &&
                       lastAck != command && clock.NowMs() < giveUp)
                    clock.PumpOnce(giveUp);
                ok = transferSerial == connectionSerial && lastAck == command;
            }
        }
    }
    busy = false;
    transferSerial = connectionSerial;
    return ok;
}

bool TClassDevice::ReadFeature(int reportId, uint8_t* out, int length) {
    transferSerial = connectionSerial;
    bool ok = false;
    if (length > 0 && TransferAllowed()) {
        // One extra byte in front holds the report id, as the device's GetFeature call expects.
        ReportBuffer buffer(length + 1);
        buffer.data()[0] = static_cast<uint8_t>(reportId);
        if (WaitQuiet()) {
            ok = hidDevice->GetFeature(buffer.data(), static_cast<size_t>(buffer.size())) &&
                 buffer.data()[0] == static_cast<uint8_t>(reportId);
            if (ok && out) std::memcpy(out, buffer.data() + 1, static_cast<size_t>(length));
        }
        StampTransfer();
    }
    transferSerial = connectionSerial;
    return ok;
}

bool TClassDevice::WriteFeature(int reportId, const uint8_t* data, int length) {
    transferSerial = connectionSerial;
    bool ok = false;
    if (length > 0 && data && TransferAllowed()) {
        ReportBuffer buffer(length + 1);
        buffer.data()[0] = static_cast<uint8_t>(reportId);
        std::memcpy(buffer.data() + 1, data, static_cast<size_t>(length));
        if (WaitQuiet())
            ok = hidDevice->SetFeature(buffer.data(), static_cast<size_t>(buffer.size()));
        StampTransfer();
    }
    transferSerial = connectionSerial;
    return ok;
}

bool TClassDevice::SendClock() {
    const int id = ClockReportId();
    // A ClockReportId of 0 means the device takes no clock report.
    if (id == 0) return false;
    uint8_t tick[4];
    // The tick count goes out as 4 little-endian bytes.
    PutLe32(tick, TheClock().TickCount());
    return WriteFeature(id, tick, 4);
}

int TClassDevice::Poll() {
    if (AppTerminating()) return 0;
    int result = 0;
    HidTransport* transport = TheHidTransport();
    // An unplugged device that is still checked out is released, and all per-connection state is
    // reset.
    if (hidDevice && hidDevice->IsCheckedOut() && !hidDevice->IsPluggedIn()) {
        if (transport) transport->CheckIn(hidDevice);
        hidDevice = nullptr;
        firmwareVersion = -1;
        productName.clear();
        synchronised = false;
        busy = false;
        updateNeeded = false;
        updateIdle = true;
        ResetFirmwareInfo();
        ClearProgramPaths();
        OnDisconnected();
        StampTransfer();
        // The same call then tries to check out a device again, so a fast replug can turn this -1
        // into 1.
        result = -1;
    }
    if (hidDevice) return result;
    if (transport)
        hidDevice = transport->CheckOutByCallback(
            [this](const HidDevice& candidate) { return MatchHidDevice(candidate); });
    // A present device reports 1 on its first poll even when nothing is opened.
    if (IsPresent() && !pollDone) result = 1;
    if (!IsPresent() && !IsOpen()) return result;
    if (IsOpen()) {
        // Starts a new connection, which invalidates any transfer still waiting on the previous
        // one.
        ++connectionSerial;
        StampTransfer();
        busy = false;
        firmwareVersion = hidDevice->Identity().version;
        productName = hidDevice->Identity().productName;
        // Supported only when the firmware version lies within both limits, inclusive.
        supported =
            MinFirmwareVersion() <= firmwareVersion && firmwareVersion <= MaxFirmwareVersion();
        ResetFirmwareInfo();
    } else {
        // A present but unopened device counts as supported, because there is no version to judge.
        supported = true;
    }
    ClearProgramPaths();
    OnConnected();
    // The clock goes only to an open device, after OnConnected has run.
    if (IsOpen()) SendClock();
    pollDone = true;
    return 1;
}

bool TClassDevice::RouteInputReport(HidDevice* hid, int reportId, int size, const uint8_t* data) {
    // Reports from other devices, or arriving while unsupported or closed, are dropped without
    // touching lastAck.
    if (AppTerminating() || !supported || hid != hidDevice || !IsOpen()) return false;
    if (!OnInputReport(reportId, data, size)) return false;
    // The first byte of an accepted report becomes the acknowledgement that SendCommand waits for.
    lastAck = size > 0 ? data[0] : -1;
    return true;
}

void TClassDevice::SelectProfile(int index) {
    index = MapProfileIndex(index);
    if (index < 0 || index >= kProfileCount) return;
    editProfile = index;
    OnProfileSelected(index);
}

void TClassDevice::SelectPage(int index) {
    index = MapPageIndex(index);
    if (index < 0) return;
    shownPage = index;
    if (index < kPageSlots && pages[static_cast<size_t>(index)]) {
        // Covered, a page could not be seen; hidden, it keeps no pictures. Hidden first, so
        // that two pages never hold them at once.
        for (int k = 0; k < kPageSlots; ++k)
            if (k != index && pages[static_cast<size_t>(k)])
                pages[static_cast<size_t>(k)]->LeaveFront();
        pages[static_cast<size_t>(index)]->ShowPage();
        activePage = index;
        OnPageShown(index);
    }
}

void TClassDevice::ReadAheadPage(bool on) {
    // Turning read-ahead on reaches only the next page, while turning it off reaches every page.
    const int next = MapPageIndex(NextPage());
    for (int k = 0; k < kPageSlots; ++k)
        if (pages[static_cast<size_t>(k)] && (!on || k == next))
            pages[static_cast<size_t>(k)]->ReadAhead(on);
}

void TClassDevice::HidePages() {
    for (auto& p : pages)
        if (p) p->HidePage();
}

const PageEntry* TClassDevice::PageEntryAt(int index, std::vector<PageEntry>& table) const {
    const int count = PageTable(&table);
    // Guards against PageTable returning a count larger than the table it filled.
    const int n = std::min(count, static_cast<int>(table.size()));
    return index >= 0 && index < n ? &table[static_cast<size_t>(index)] : nullptr;
}

int TClassDevice::PageCaption(int index) const {
    std::vector<PageEntry> table;
    const PageEntry* e = PageEntryAt(index, table);
    return e ? e->caption : -1;
}

int TClassDevice::PageHint(int index) const {
    std::vector<PageEntry> table;
    const PageEntry* e = PageEntryAt(index, table);
    return e ? e->hint : -1;
}

void TClassDevice::SetProgramPath(int profile, const QString& path) {
    if (profile < 0 || profile >= kProfileCount) return;
    auto& entry = programPaths[static_cast<size_t>(profile)];
    entry.fill(0);
    // Truncated to leave at least one zero, which ProgramPath needs because fromUtf16 reads up to
    // the first zero.
    const int n = std::min(static_cast<int>(path.size()), kProgramPathChars - 1);
    for (int i = 0; i < n; ++i) entry[static_cast<size_t>(i)] = path[i].unicode();
}

QString TClassDevice::ProgramPath(int profile) const {
    if (profile < 0 || profile >= kProfileCount) return QString();
    const auto& entry = programPaths[static_cast<size_t>(profile)];
    return QString::fromUtf16(entry.data());
}

void TClassDevice::ClearProgramPaths() {
    for (auto& entry : programPaths) entry.fill(0);
}

}  // namespace z310
