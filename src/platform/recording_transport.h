// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/hid_transport.h"

namespace z310 {

// One report that crossed a device's link, as the backend saw it: bytes begin with the
// report id. A get-feature request carries only the id; its answer follows as its own
// exchange (or a refusal).
struct HidExchange {
    enum class Kind { Output, Input, SetFeature, GetFeatureRequest, GetFeature };
    double ms = 0;  // on the clock's NowMs scale
    Kind kind = Kind::Output;
    std::vector<uint8_t> bytes;
    bool failed = false;

    bool ToDevice() const { return kind != Kind::Input && kind != Kind::GetFeature; }
};

class RecordingDevice;

// A transport in front of another that keeps every exchange of the devices it hands out,
// with its time, and changes nothing on the way.
class RecordingTransport final : public HidTransport {
public:
    explicit RecordingTransport(HidTransport& inner);
    ~RecordingTransport() override;

    HidDevice* CheckOutByCallback(const MatchFn& match) override;
    void CheckIn(HidDevice* device) override;
    std::vector<HidDevice*> Devices() override;
    void Enumerate() override;

    const std::vector<HidExchange>& Exchanges() const { return exchanges_; }
    // The device of the inner transport behind one of ours.
    HidDevice* Inner(const HidDevice* device) const;

private:
    friend class RecordingDevice;
    RecordingDevice* Wrap(HidDevice* inner);
    void Record(HidExchange::Kind kind, const uint8_t* bytes, size_t n, bool failed);

    HidTransport& inner_;
    std::vector<std::unique_ptr<RecordingDevice>> devices_;
    std::vector<HidExchange> exchanges_;
};

}  // namespace z310
