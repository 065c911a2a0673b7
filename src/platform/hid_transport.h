// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace z310 {

// What the device logic learns of a HID device before and after opening it.
struct HidIdentity {
    QString path;
    int vendorId = 0;
    int productId = 0;
    int version = 0;  // the HID version number (bcdDevice)
    QString productName;
    int usagePage = 0;
    int usage = 0;
    int inputReportLength = 0;  // bytes including the report id, as the platform counts them
    int outputReportLength = 0;
    int featureReportLength = 0;
    std::vector<int> inputReportIds;  // report ids of the value capabilities per report type
    std::vector<int> outputReportIds;
    std::vector<int> featureReportIds;
};

enum class HidOpenError { None, PermissionDenied, Failed };

class HidDevice {
public:
    virtual ~HidDevice() = default;

    const HidIdentity& Identity() const { return identity_; }
    bool IsPluggedIn() const { return pluggedIn_; }
    bool IsCheckedOut() const { return checkedOut_; }
    HidOpenError OpenError() const { return openError_; }

    // buffer[0] is the report id; returns the bytes written or -1.
    virtual int WriteOutput(const uint8_t* buffer, size_t length) = 0;
    virtual bool SetFeature(const uint8_t* buffer, size_t length) = 0;
    // buffer[0] holds the requested report id on entry.
    virtual bool GetFeature(uint8_t* buffer, size_t length) = 0;

protected:
    HidIdentity identity_;
    bool pluggedIn_ = true;
    bool checkedOut_ = false;
    HidOpenError openError_ = HidOpenError::None;
};

// The HID device controller: hands out devices by rule and delivers their events on the
// user-interface thread.
class HidTransport {
public:
    using MatchFn = std::function<bool(const HidDevice&)>;
    using DataFn = std::function<void(HidDevice*, int reportId, const uint8_t* data, int size)>;

    virtual ~HidTransport() = default;

    // Offers every free plugged-in device to match and opens the first one accepted.
    // A device that matches but cannot be opened is skipped and keeps its OpenError.
    virtual HidDevice* CheckOutByCallback(const MatchFn& match) = 0;
    virtual void CheckIn(HidDevice* device) = 0;
    // Every plugged-in device the transport knows, handed out or not.
    virtual std::vector<HidDevice*> Devices() = 0;
    // Looks at the system's devices again; reports a change through onDeviceChange.
    virtual void Enumerate() = 0;

    std::function<void()> onDeviceChange;
    DataFn onDeviceData;
};

}  // namespace z310
