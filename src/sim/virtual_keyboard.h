// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "platform/hid_transport.h"
#include "sim/boot_loader.h"
#include "sim/trace.h"

namespace z310::sim {

class SimTransport;
class VirtualKeyboard;

// What runs behind the virtual keyboard's link. This one only acknowledges; the memory
// model and the boot loader replace it.
class SimFirmware {
public:
    virtual ~SimFirmware() = default;
    // An output report (report id first) reached the keyboard.
    virtual void OnOutput(VirtualKeyboard& keyboard, const uint8_t* report, size_t length);
    // Fills the payload of a declared feature report; false refuses it.
    virtual bool OnGetFeature(VirtualKeyboard& keyboard, int reportId, uint8_t* payload,
                              size_t length);
    virtual bool OnSetFeature(VirtualKeyboard& keyboard, int reportId, const uint8_t* payload,
                              size_t length);
    // The keyboard was plugged in again.
    virtual void OnPlug(VirtualKeyboard&) {}
};

// Faults a test can inject; each counter is used up as reports pass.
struct SimFaults {
    int dropAcks = 0;         // output reports left unacknowledged
    int wrongAcks = 0;        // acknowledgements that carry another code
    int refuseFeatures = 0;   // feature requests refused
    int unplugAfter = -1;     // unplug after this many more output reports
    int wrongFeatureIds = 0;  // feature replies that carry another report id
    // Unplug right after this many more host reports of any kind (output, get or set
    // feature), each one taken and answered first.
    int unplugAfterHostReports = -1;
    int shortReplies = 0;  // acknowledgements sent one byte short
};

// Input reports the keyboard sends on its own, one every intervalMs.
struct SimFlood {
    std::vector<uint8_t> report;  // report id first
    int remaining = 0;
    double intervalMs = 1.0;
    double nextMs = 0;
};

// A model of the keyboard as the wire sees it.
class VirtualKeyboard {
public:
    explicit VirtualKeyboard(SimTransport& link);
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    static std::vector<uint8_t> ReportDescriptor();
    static QString ProductString();

    void Plug();
    void Unplug();
    bool IsPlugged() const { return plugged_; }
    int Instance() const { return instance_; }
    int Version() const { return version_; }
    // Takes effect at the next plug, as a real device's version would.
    void SetVersion(int version) { version_ = version; }
    double LatencyMs() const { return latencyMs_; }
    void SetLatency(double ms) { latencyMs_ = ms; }
    SimFaults& Faults() { return faults_; }
    void SetFirmware(std::unique_ptr<SimFirmware> firmware);
    SimFirmware& Firmware() { return *firmware_; }
    // Answers the boot reports, and everything while it runs in place of the firmware.
    BootLoader& Boot() { return *bootLoader_; }
    Trace& GetTrace() { return trace_; }

    // Keyboard side: sends an input report (report id first) to the host.
    void SendInput(const uint8_t* report, size_t length);
    // The acknowledgement (report id first) of an output report; the ack faults apply.
    void SendReply(const uint8_t* report, size_t length);
    // An acknowledgement with id 8 whose first data byte is code.
    void SendCode(uint8_t code);
    // Starts sending report count times, one every intervalMs from now, as a keyboard gone
    // wild would: a flood of settings reports, acknowledgements nobody asked for, reload
    // requests. A new flood replaces one that runs.
    void Flood(std::vector<uint8_t> report, int count, double intervalMs);
    bool Flooding() const { return flood_.remaining > 0; }
    // Reports waiting on the wire, either way.
    size_t QueuedReports() const { return queue_.size(); }
    // Host reports of any kind the keyboard has taken since it was made.
    int HostReportsTaken() const { return hostReports_; }

    // Host side, called through the transport's device object.
    int HostWriteOutput(const uint8_t* report, size_t length);
    bool HostGetFeature(uint8_t* buffer, size_t length);
    bool HostSetFeature(const uint8_t* buffer, size_t length);

    // Delivers what is due; runs on every pump pass and from a timer.
    void Service();

private:
    struct Pending {
        double due;
        bool toDevice;
        std::vector<uint8_t> bytes;
    };
    void Queue(double due, bool toDevice, const uint8_t* bytes, size_t n);
    void ArmTimer();
    double NextDueMs() const;
    bool FeatureDeclared(int reportId, size_t* payload) const;
    void QueueDueFlood(double now);
    // Holds the host in a synchronous call until untilMs.
    void BlockHost(double untilMs);
    // Counts a host report, also against unplugAfterHostReports; true when the cable goes now.
    bool TakeHostReport();

    SimTransport& link_;
    std::unique_ptr<SimFirmware> firmware_;
    std::unique_ptr<BootLoader> bootLoader_;
    Trace trace_;
    SimFaults faults_;
    bool plugged_ = false;
    int instance_ = 0;
    int version_;
    double latencyMs_;
    std::deque<Pending> queue_;
    SimFlood flood_;
    int hostReports_ = 0;
    // Feature requests under way: the host sits in a system call, and nothing reaches it.
    int hostCalls_ = 0;
    double servingDueMs_ = -1;  // while an output report is handled: when it arrived
    PumpHookId hook_;
    Timer timer_;
};

}  // namespace z310::sim
