// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <functional>

#include "base/clock.h"

namespace z310::test {

// Fake time for a link whose reports travel through real threads (the hidraw node, the
// backend's reader thread): a pump pass moves time on by one step like FakeClock, but
// first waits for the reports already on their way, so the wire behaves as one with no
// latency and the timeouts of the protocol still run in fake time.
class WireClock final : public Clock {
public:
    // busy: true while some report is on its way and will arrive without further pumping.
    explicit WireClock(std::function<bool()> busy, double stepMs = 1.0);
    ~WireClock() override;
    WireClock(const WireClock&) = delete;
    WireClock& operator=(const WireClock&) = delete;

    uint32_t TickCount() const override { return fake_.TickCount(); }
    double NowMs() const override { return fake_.NowMs(); }
    void PumpOnce(double deadlineMs) override;
    // Called by the node handler while the host sits in a feature call; time that has come
    // already is not passed again, so no timer fires on the handler's thread.
    void BlockUntil(double ms) override;
    std::unique_ptr<TimerImpl> MakeTimer(std::function<void()> onTimeout) override {
        return fake_.MakeTimer(std::move(onTimeout));
    }
    // Passes that had to give up waiting for a report that never came.
    int Stalls() const { return stalls_; }

private:
    FakeClock fake_;
    std::function<bool()> busy_;
    double step_;
    int stalls_ = 0;
};

}  // namespace z310::test
