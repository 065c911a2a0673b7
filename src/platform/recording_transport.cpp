// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/recording_transport.h"

#include "base/clock.h"

namespace z310 {

// Wraps one device of the inner transport. Each write and feature call goes to the inner device,
// and the transport then records it with a failure flag, so exchanges are logged in the order they
// crossed the link.
class RecordingDevice final : public HidDevice {
public:
    RecordingDevice(RecordingTransport& owner, HidDevice* inner) : owner_(owner), inner_(inner) {
        // Takes the first copy of the inner device's state, so a new wrapper shows it before the
        // transport is asked again.
        Refresh();
    }
    HidDevice* Inner() const { return inner_; }
    // The state is the inner device's; ours is a copy taken whenever the transport is asked.
    void Refresh() {
        identity_ = inner_->Identity();
        pluggedIn_ = inner_->IsPluggedIn();
        checkedOut_ = inner_->IsCheckedOut();
        openError_ = inner_->OpenError();
    }

    int WriteOutput(const uint8_t* buffer, size_t length) override {
        const int written = inner_->WriteOutput(buffer, length);
        // A short write counts as failed. For example, 64 bytes asked with 60 or -1 written
        // records failed = true, and the whole buffer is logged either way.
        owner_.Record(HidExchange::Kind::Output, buffer, length,
                      written != static_cast<int>(length));
        return written;
    }
    bool SetFeature(const uint8_t* buffer, size_t length) override {
        const bool ok = inner_->SetFeature(buffer, length);
        owner_.Record(HidExchange::Kind::SetFeature, buffer, length, !ok);
        return ok;
    }
    bool GetFeature(uint8_t* buffer, size_t length) override {
        // Logged before the call, while the buffer still holds what the caller put there: only its
        // first byte, the report id, or nothing for an empty buffer.
        owner_.Record(HidExchange::Kind::GetFeatureRequest, buffer, length > 0 ? 1 : 0, false);
        const bool ok = inner_->GetFeature(buffer, length);
        // On success the whole buffer is the answer. After a refusal only the id byte is kept,
        // marked failed.
        owner_.Record(HidExchange::Kind::GetFeature, buffer, ok ? length : 1, !ok);
        return ok;
    }

private:
    RecordingTransport& owner_;
    HidDevice* inner_;
};

RecordingTransport::RecordingTransport(HidTransport& inner) : inner_(inner) {
    // Device changes pass straight through. The wrappers in devices_ are kept, so pointers handed
    // out earlier stay usable.
    inner_.onDeviceChange = [this] {
        if (onDeviceChange) onDeviceChange();
    };
    inner_.onDeviceData = [this](HidDevice* hid, int reportId, const uint8_t* data, int size) {
        // Wrap also refreshes the copy, so the check-out test below sees the inner device's
        // current state.
        RecordingDevice* ours = Wrap(hid);
        // Only a checked-out device's reports are logged. The id is put in front so Input
        // exchanges share the others' layout: id 3 with 8 data bytes becomes 9 bytes starting with
        // 3.
        if (ours->IsCheckedOut()) {
            std::vector<uint8_t> report(static_cast<size_t>(size) + 1);
            report[0] = static_cast<uint8_t>(reportId);
            std::copy(data, data + size, report.begin() + 1);
            Record(HidExchange::Kind::Input, report.data(), report.size(), false);
        }
        // The listener gets our wrapper rather than the inner device, so the pointer it keeps is
        // one CheckIn and Inner know.
        if (onDeviceData) onDeviceData(ours, reportId, data, size);
    };
}

RecordingTransport::~RecordingTransport() {
    // The inner transport is only referenced and may raise events later. These callbacks capture
    // this, so they are cleared first.
    inner_.onDeviceChange = nullptr;
    inner_.onDeviceData = nullptr;
}

RecordingDevice* RecordingTransport::Wrap(HidDevice* inner) {
    // A device seen before gets its existing wrapper back with fresh state, so each inner device
    // has one wrapper.
    for (auto& d : devices_)
        if (d->Inner() == inner) {
            d->Refresh();
            return d.get();
        }
    devices_.push_back(std::make_unique<RecordingDevice>(*this, inner));
    return devices_.back().get();
}

HidDevice* RecordingTransport::Inner(const HidDevice* device) const {
    for (const auto& d : devices_)
        if (d.get() == device) return d->Inner();
    return nullptr;
}

HidDevice* RecordingTransport::CheckOutByCallback(const MatchFn& match) {
    HidDevice* inner = inner_.CheckOutByCallback(
        [this, &match](const HidDevice& candidate) {
            // The match is written against our devices, so each candidate is wrapped, and thereby
            // kept in devices_, before it is judged.
            return match(*Wrap(const_cast<HidDevice*>(&candidate)));
        });
    // Devices() refreshes every wrapper, copying what the check-out changed on the inner devices.
    Devices();  // open errors and check-outs show on ours too
    return inner ? Wrap(inner) : nullptr;
}

void RecordingTransport::CheckIn(HidDevice* device) {
    if (HidDevice* inner = Inner(device)) inner_.CheckIn(inner);
    Devices();
}

std::vector<HidDevice*> RecordingTransport::Devices() {
    std::vector<HidDevice*> out;
    for (HidDevice* inner : inner_.Devices()) out.push_back(Wrap(inner));
    return out;
}

void RecordingTransport::Enumerate() {
    inner_.Enumerate();
}

void RecordingTransport::Record(HidExchange::Kind kind, const uint8_t* bytes, size_t n,
                                bool failed) {
    // The bytes are copied, so the caller may reuse its buffer. The time is on the shared clock's
    // scale.
    exchanges_.push_back({TheClock().NowMs(), kind, std::vector<uint8_t>(bytes, bytes + n), failed});
}

}  // namespace z310
