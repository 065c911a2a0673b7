// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "sim/virtual_keyboard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "device/keyboard_protocol.h"
#include "sim/sim_transport.h"

namespace z310::sim {

namespace {

// A decimal, 0x-prefixed hex or 0-prefixed octal value is accepted, so "0x0102" gives 258.
// Trailing text, or a value outside 0..0xFFFF, falls back to 6, the same as an unset or empty
// variable.
int VersionFromEnvironment() {
    const char* text = std::getenv("Z310_SIM_VERSION");
    if (!text || !*text) return 6;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 0);
    return (end && *end == '\0' && v >= 0 && v <= 0xFFFF) ? static_cast<int>(v) : 6;
}

void Emit(std::vector<uint8_t>& d, std::initializer_list<int> bytes) {
    for (int b : bytes) d.push_back(static_cast<uint8_t>(b));
}

}  // namespace

// Answers an output report by sending back its command byte as the acknowledgement code. Reports
// too short to hold that byte get no answer.
void SimFirmware::OnOutput(VirtualKeyboard& keyboard, const uint8_t* report, size_t length) {
    if (length > kbd::kOutCommand) keyboard.SendCode(report[kbd::kOutCommand]);
}

// Accepts every declared feature report and answers with an all-zero payload.
bool SimFirmware::OnGetFeature(VirtualKeyboard&, int, uint8_t* payload, size_t length) {
    std::memset(payload, 0, length);
    return true;
}

bool SimFirmware::OnSetFeature(VirtualKeyboard&, int, const uint8_t*, size_t) {
    return true;
}

// Trace times are measured from the clock reading at construction. The pump hook and the timer
// both lead to Service, and the hook asks NextDueMs for the next deadline.
VirtualKeyboard::VirtualKeyboard(SimTransport& link)
    : link_(link),
      firmware_(std::make_unique<SimFirmware>()),
      bootLoader_(std::make_unique<BootLoader>(*this)),
      trace_(TheClock().NowMs()),
      version_(VersionFromEnvironment()),
      latencyMs_(1.0),
      hook_(AddPumpHook([this] { Service(); }, [this] { return NextDueMs(); })),
      timer_([this] { Service(); }) {}

// Removes the hook whose callbacks capture this object.
VirtualKeyboard::~VirtualKeyboard() {
    RemovePumpHook(hook_);
}

// Declares one input and one output item under the shared report id, then one feature item per
// declared feature report. Each feature length is split into two bytes, low byte first: a length
// of 300 gives 0x2C, 0x01.
std::vector<uint8_t> VirtualKeyboard::ReportDescriptor() {
    std::vector<uint8_t> d;
    Emit(d, {0x06, kbd::kUsagePage & 0xFF, kbd::kUsagePage >> 8});  // usage page (vendor)
    Emit(d, {0x0A, kbd::kUsage & 0xFF, kbd::kUsage >> 8});          // usage
    Emit(d, {0xA1, 0x01});                                          // application collection
    Emit(d, {0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08});            // bytes 0..255
    Emit(d, {0x85, kbd::kReportId, 0x09, 0x01, 0x95, kbd::kInputDataBytes, 0x81, 0x02});
    Emit(d, {0x85, kbd::kReportId, 0x09, 0x02, 0x95, kbd::kInputDataBytes, 0x91, 0x02});
    for (const kbd::FeatureReport& f : kbd::kFeatureReports)
        Emit(d, {0x85, f.id, 0x09, 0x03, 0x96, f.length & 0xFF, f.length >> 8, 0xB1, 0x02});
    Emit(d, {0xC0});
    return d;
}

QString VirtualKeyboard::ProductString() {
    return QStringLiteral("Corvanta Z310 Virtual Keyboard");
}

void VirtualKeyboard::SetFirmware(std::unique_ptr<SimFirmware> firmware) {
    firmware_ = std::move(firmware);
}

// Each plug raises the instance count, so the first plug is instance 1. The boot loader hears of
// the plug before the firmware, and the transport hears last.
void VirtualKeyboard::Plug() {
    if (plugged_) return;
    plugged_ = true;
    ++instance_;
    trace_.Plug(TheClock().NowMs(), true, instance_);
    bootLoader_->OnPlug();
    firmware_->OnPlug(*this);
    link_.Plugged(*this);
}

// Pending reports in both directions are discarded and any flood stops. A report under way is
// therefore lost, not delivered after a replug.
void VirtualKeyboard::Unplug() {
    if (!plugged_) return;
    plugged_ = false;
    queue_.clear();
    flood_.remaining = 0;
    timer_.Stop();
    trace_.Plug(TheClock().NowMs(), false, instance_);
    link_.Unplugged(*this);
}

// While Service hands an output report to the firmware, servingDueMs_ holds that report's arrival
// time. With latency 1, an output due at 10.0 but serviced at 13.0 gets its answer due at 11.0,
// not 14.0.
void VirtualKeyboard::SendInput(const uint8_t* report, size_t length) {
    if (!plugged_) return;
    // An answer leaves when the keyboard got the report, however late the host looked.
    const double now = servingDueMs_ >= 0 ? servingDueMs_ : TheClock().NowMs();
    trace_.Report(now, false, "in", report, length);
    Queue(now + latencyMs_, false, report, length);
}

// A dropped acknowledgement returns before the other ack faults are checked, so it does not use
// them up. A wrong code and a short length can both hit the same reply.
void VirtualKeyboard::SendReply(const uint8_t* report, size_t length) {
    if (faults_.dropAcks > 0) {
        --faults_.dropAcks;
        return;
    }
    std::vector<uint8_t> reply(report, report + length);
    if (faults_.wrongAcks > 0 && length > 1) {
        --faults_.wrongAcks;
        // Flips the top bit of the code byte, so code 0x12 is sent as 0x92.
        reply[1] = static_cast<uint8_t>(reply[1] ^ 0x80);
    }
    if (faults_.shortReplies > 0 && length > 1) {
        --faults_.shortReplies;
        reply.pop_back();
    }
    SendInput(reply.data(), reply.size());
}

// An empty report or a negative count leaves no flood. The interval floor of 0.001 ms keeps
// QueueDueFlood's loop finite, and the first report is due at once.
void VirtualKeyboard::Flood(std::vector<uint8_t> report, int count, double intervalMs) {
    flood_.report = std::move(report);
    flood_.remaining = flood_.report.empty() ? 0 : std::max(count, 0);
    flood_.intervalMs = std::max(intervalMs, 0.001);
    flood_.nextMs = TheClock().NowMs();
    ArmTimer();
}

// Each flood report is traced and queued at its own scheduled time, not at the time of the pass
// that queues it.
void VirtualKeyboard::QueueDueFlood(double now) {
    // Only what is due goes onto the wire, so a long flood costs no memory up front.
    while (plugged_ && flood_.remaining > 0 && flood_.nextMs <= now) {
        trace_.Report(flood_.nextMs, false, "in", flood_.report.data(), flood_.report.size());
        queue_.push_back(Pending{flood_.nextMs + latencyMs_, false, flood_.report});
        flood_.nextMs += flood_.intervalMs;
        --flood_.remaining;
    }
}

// Service returns at once while hostCalls_ is non-zero. Re-arming the timer afterwards schedules
// the reports that came due during the block.
void VirtualKeyboard::BlockHost(double untilMs) {
    // Input reports that fall due meanwhile wait, as they do in the kernel while a feature
    // ioctl blocks: the host cannot take them before the call returns.
    ++hostCalls_;
    TheClock().BlockUntil(untilMs);
    --hostCalls_;
    ArmTimer();
}

// A counter of 0 or -1 never fires. Starting from 2, the first call leaves 1 and returns false,
// and the second leaves 0 and returns true. The counter then stays at 0.
bool VirtualKeyboard::TakeHostReport() {
    ++hostReports_;
    return faults_.unplugAfterHostReports > 0 && --faults_.unplugAfterHostReports == 0;
}

void VirtualKeyboard::SendCode(uint8_t code) {
    uint8_t report[kbd::kReportLength] = {};
    report[0] = kbd::kReportId;
    report[1] = code;
    SendReply(report, sizeof report);
}

// Returns -1 when unplugged, otherwise the full length as written. The report reaches the
// keyboard, and the trace, only once Service takes it after one latency.
int VirtualKeyboard::HostWriteOutput(const uint8_t* report, size_t length) {
    if (!plugged_) return -1;
    Queue(TheClock().NowMs() + latencyMs_, true, report, length);
    return static_cast<int>(length);
}

// On a miss, *payload is left untouched, so callers keep their initial 0.
bool VirtualKeyboard::FeatureDeclared(int reportId, size_t* payload) const {
    for (const kbd::FeatureReport& f : kbd::kFeatureReports) {
        if (f.id != reportId) continue;
        *payload = f.length;
        return true;
    }
    return false;
}

// The first buffer byte is the report id. With latency 1 and a call at 100, the request is traced
// at 101 and the host gets the result at 102. This holds whether the request is answered or
// refused.
bool VirtualKeyboard::HostGetFeature(uint8_t* buffer, size_t length) {
    if (!plugged_ || length == 0) return false;
    // The request reaches the keyboard after one latency and the answer is back after two.
    const double atKeyboard = TheClock().NowMs() + latencyMs_;
    const int id = buffer[0];
    trace_.GetFeatureRequest(atKeyboard, id);
    size_t declared = 0;
    bool ok = FeatureDeclared(id, &declared);
    // The refusal fault is used up only by declared ids; an unknown id is refused anyway.
    if (ok && faults_.refuseFeatures > 0) {
        --faults_.refuseFeatures;
        ok = false;
    }
    std::vector<uint8_t> reply(declared + 1, 0);
    reply[0] = static_cast<uint8_t>(id);
    if (ok && bootLoader_->Claims(id)) {
        // The boot loader starts from a copy of what the host put in its buffer, truncated to the
        // declared size plus the id byte.
        std::memcpy(reply.data(), buffer, std::min(length, reply.size()));
        ok = bootLoader_->OnGetFeature(id, reply.data() + 1, declared);
    } else if (ok) {
        ok = firmware_->OnGetFeature(*this, id, reply.data() + 1, declared);
    }
    if (!ok) {
        trace_.Refused(atKeyboard, "get-feature", id);
        BlockHost(atKeyboard + latencyMs_);
        if (TakeHostReport()) Unplug();
        return false;
    }
    // Sends the answer under the next report id, so the host sees a reply it did not ask for.
    if (faults_.wrongFeatureIds > 0) {
        --faults_.wrongFeatureIds;
        reply[0] = static_cast<uint8_t>(id + 1);
    }
    trace_.Report(atKeyboard, false, "get-feature", reply.data(), reply.size());
    BlockHost(atKeyboard + latencyMs_);
    // The host buffer is zeroed before the copy, so bytes beyond the reply read as zero. A buffer
    // shorter than the reply gets only its first length bytes.
    std::memset(buffer, 0, length);
    std::memcpy(buffer, reply.data(), std::min(length, reply.size()));
    if (TakeHostReport()) Unplug();
    return true;
}

bool VirtualKeyboard::HostSetFeature(const uint8_t* buffer, size_t length) {
    if (!plugged_ || length == 0) return false;
    const double atKeyboard = TheClock().NowMs() + latencyMs_;
    const int id = buffer[0];
    trace_.Report(atKeyboard, true, "set-feature", buffer, length);
    size_t declared = 0;
    // The payload may be shorter than declared but not longer. With 32 declared bytes, a 33-byte
    // buffer (id plus 32) passes and a 34-byte one is refused.
    bool ok = FeatureDeclared(id, &declared) && length - 1 <= declared;
    if (ok && faults_.refuseFeatures > 0) {
        --faults_.refuseFeatures;
        ok = false;
    }
    if (ok)
        ok = bootLoader_->Claims(id) ? bootLoader_->OnSetFeature(id, buffer + 1, length - 1)
                                     : firmware_->OnSetFeature(*this, id, buffer + 1, length - 1);
    if (!ok) trace_.Refused(atKeyboard, "set-feature", id);
    // The host is held for the full round trip even when the report is refused.
    BlockHost(atKeyboard + latencyMs_);
    if (TakeHostReport()) Unplug();
    return ok;
}

// Reports are appended in arrival order, and Service takes them only from the front.
void VirtualKeyboard::Queue(double due, bool toDevice, const uint8_t* bytes, size_t n) {
    queue_.push_back(Pending{due, toDevice, std::vector<uint8_t>(bytes, bytes + n)});
    ArmTimer();
}

// Returns kNoDeadline when nothing is queued and no flood runs on a plugged keyboard.
double VirtualKeyboard::NextDueMs() const {
    double next = plugged_ && flood_.remaining > 0 ? flood_.nextMs : kNoDeadline;
    for (const Pending& p : queue_) next = std::min(next, p.due);
    return next;
}

void VirtualKeyboard::ArmTimer() {
    if (queue_.empty() && (!plugged_ || flood_.remaining == 0)) {
        timer_.Stop();
        return;
    }
    // The wait is rounded up to whole milliseconds and never goes below zero. A wait of 0.3 arms 1
    // ms, and a past due time arms 0.
    const double wait = NextDueMs() - TheClock().NowMs();
    timer_.Start(std::max(0, static_cast<int>(std::ceil(wait))));
}

void VirtualKeyboard::Service() {
    // Nothing moves while the host is blocked in a feature call; BlockHost re-arms the timer when
    // the call ends.
    if (hostCalls_ > 0) return;
    const double now = TheClock().NowMs();
    // Due flood reports join the queue first, so they compete with queued reports by due time.
    QueueDueFlood(now);
    // Reports travel in order in each direction, so only the head can be due.
    while (!queue_.empty() && queue_.front().due <= now) {
        Pending p = std::move(queue_.front());
        queue_.pop_front();
        if (p.toDevice) {
            trace_.Report(p.due, true, "out", p.bytes.data(), p.bytes.size());
            // The arrival time is exposed only for the firmware call, so replies sent from
            // OnOutput are timed from arrival.
            servingDueMs_ = p.due;
            // While the boot loader runs, output reports are still traced and counted but reach no
            // firmware.
            if (!bootLoader_->Running()) firmware_->OnOutput(*this, p.bytes.data(), p.bytes.size());
            servingDueMs_ = -1;
            const bool unplugDue = TakeHostReport();
            // When the host-report fault fires, unplugAfter is not counted down, because the ||
            // skips it. When unplugAfter reaches 0 it becomes -1, so it cannot fire again.
            if (unplugDue || (faults_.unplugAfter > 0 && --faults_.unplugAfter == 0)) {
                if (!unplugDue) faults_.unplugAfter = -1;
                Unplug();
                return;
            }
        } else {
            link_.DeliverInput(*this, p.bytes.data(), p.bytes.size());
        }
        // After an unplug during the pass, the queue is empty and the timer stopped, so the pass
        // ends without re-arming.
        if (!plugged_) return;
    }
    ArmTimer();
}

}  // namespace z310::sim
