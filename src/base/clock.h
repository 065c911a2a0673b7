// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

// All program time comes from one clock so that tests can replace it with a fake one:
// a 5000 ms acknowledgement timeout then takes microseconds, and nothing sleeps.
namespace z310 {

class TimerImpl {
public:
    virtual ~TimerImpl() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// A pump pass with this deadline waits for the next event however long it takes.
inline constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds, wrapping like the platform tick count.
    virtual uint32_t TickCount() const = 0;
    // Milliseconds with sub-millisecond precision, for gaps and traces.
    virtual double NowMs() const = 0;
    // One pass of the message pump, as every wait for the keyboard does: handles what is
    // pending, then sleeps until the next event or deadlineMs (on the NowMs scale).
    virtual void PumpOnce(double deadlineMs) = 0;
    // Handles what is pending without waiting.
    void PumpPending() { PumpOnce(NowMs()); }
    // Blocks without pumping until ms (on the NowMs scale), as a synchronous device call does.
    virtual void BlockUntil(double ms) = 0;
    virtual std::unique_ptr<TimerImpl> MakeTimer(std::function<void()> onTimeout) = 0;
};

// The clock in force; the system clock unless a test installed another one.
Clock& TheClock();
// Installs a clock (nullptr restores the system clock); the caller keeps ownership.
void SetClock(Clock* clock);

// Hooks run on every pump pass; the virtual keyboard delivers its reports through one.
// nextDueMs, when given, tells when the hook has work next, so a pass wakes for it on time.
using PumpHookId = int;
PumpHookId AddPumpHook(std::function<void()> hook, std::function<double()> nextDueMs = {});
void RemovePumpHook(PumpHookId id);
void RunPumpHooks();
double NextPumpHookDueMs();

// The event loop can no longer run (its display is gone): from now on a pump pass sleeps,
// hands out the events posted to this thread and runs the hooks, as before an event loop
// existed.
void DetachFromEventLoop();

class SystemClock final : public Clock {
public:
    SystemClock();
    uint32_t TickCount() const override;
    double NowMs() const override;
    void PumpOnce(double deadlineMs) override;
    void BlockUntil(double ms) override;
    std::unique_ptr<TimerImpl> MakeTimer(std::function<void()> onTimeout) override;

private:
    int64_t originNs_;
};

// Time stands still until a pump pass or Advance moves it on; timers fire as it passes them.
// A pump pass always moves it by one step, whatever its deadline, so tests are repeatable.
class FakeClock final : public Clock {
public:
    explicit FakeClock(double stepMs = 1.0, double startMs = 1000.0);
    ~FakeClock() override;
    uint32_t TickCount() const override;
    double NowMs() const override { return now_; }
    void PumpOnce(double deadlineMs) override;
    void BlockUntil(double ms) override { Advance(std::max(0.0, ms - now_)); }
    std::unique_ptr<TimerImpl> MakeTimer(std::function<void()> onTimeout) override;

    void Advance(double ms);
    void SetStep(double stepMs) { step_ = stepMs; }

private:
    friend class FakeTimer;
    struct Entry;

    double now_;
    double step_;
    std::vector<Entry*> timers_;
};

// A single-shot-or-repeating timer on the clock in force at its creation.
class Timer {
public:
    explicit Timer(std::function<void()> onTimeout);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void SetInterval(int ms) { interval_ = ms; }
    int Interval() const { return interval_; }
    void Start();
    void Start(int ms);
    void Stop();
    bool IsActive() const;

private:
    int interval_ = 0;
    std::unique_ptr<TimerImpl> impl_;
};

}  // namespace z310
