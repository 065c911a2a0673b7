// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "base/clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "base/service_slot.h"

namespace z310 {

namespace {

// Made on first use and kept for the whole run; it is the clock whenever no other one is
// installed.
Clock& SystemInstance() {
    static SystemClock clock;
    return clock;
}

constinit ServiceSlot<Clock, SystemInstance> g_clock;

// run is called on each pump pass; nextDueMs may be empty for a hook that has no schedule.
struct Hook {
    std::function<void()> run;
    std::function<double()> nextDueMs;
};

// Ids start at 1 and only grow, so a removed id is not handed out again; the ordered map runs
// hooks in the order they were added.
struct Hooks {
    std::map<PumpHookId, Hook> hooks;
    PumpHookId next = 1;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Without an event loop there is nothing to wake a sleeper, so a pass sleeps at most this.
constexpr double kLoopLessSleepMs = 1.0;
// The event loop's timers wake whole milliseconds late; the last stretch before a deadline
// is slept to the microsecond instead, with events handled right after it.
constexpr double kPreciseSleepMs = 2.0;

// Set once by DetachFromEventLoop and never cleared.
bool g_detached = false;

// Null both after detaching and before a QCoreApplication exists; callers then work without an
// event loop.
QAbstractEventDispatcher* Dispatcher() {
    if (g_detached) return nullptr;
    return QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr;
}

void ProcessPendingEvents() {
    if (QAbstractEventDispatcher* d = Dispatcher()) d->processEvents(QEventLoop::AllEvents);
}

class QtTimerImpl final : public TimerImpl {
public:
    explicit QtTimerImpl(std::function<void()> onTimeout) {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTimeout));
    }
    void Start(int intervalMs) override { timer_.start(intervalMs); }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

Clock& TheClock() {
    return g_clock.Get();
}

void SetClock(Clock* clock) {
    g_clock.Install(clock);
}

PumpHookId AddPumpHook(std::function<void()> hook, std::function<double()> nextDueMs) {
    auto& h = TheHooks();
    PumpHookId id = h.next++;
    h.hooks.emplace(id, Hook{std::move(hook), std::move(nextDueMs)});
    return id;
}

void RemovePumpHook(PumpHookId id) {
    TheHooks().hooks.erase(id);
}

void DetachFromEventLoop() {
    g_detached = true;
}

void RunPumpHooks() {
    // A hook may add or remove hooks, so walk a snapshot of the ids.
    std::vector<PumpHookId> ids;
    for (auto& [id, hook] : TheHooks().hooks) ids.push_back(id);
    for (PumpHookId id : ids) {
        auto it = TheHooks().hooks.find(id);
        if (it != TheHooks().hooks.end()) {
            // The function is copied before the call, so a hook that removes itself does not
            // destroy the code it is running.
            auto hook = it->second.run;
            hook();
        }
    }
}

// Infinity when no hook gives a due time.
double NextPumpHookDueMs() {
    double next = kNoDeadline;
    for (const auto& [id, hook] : TheHooks().hooks)
        if (hook.nextDueMs) next = std::min(next, hook.nextDueMs());
    return next;
}

// NowMs counts from here, so its values stay small and keep sub-millisecond precision in a double.
SystemClock::SystemClock() : originNs_(SteadyNs()) {
    // The keyboard's gaps are a few milliseconds; the kernel's default slack of 50 us on
    // every sleep would add up over a transfer of hundreds of reports.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

uint32_t SystemClock::TickCount() const {
    return static_cast<uint32_t>(NowMs());
}

double SystemClock::NowMs() const {
    return static_cast<double>(SteadyNs() - originNs_) / 1e6;
}

// Without an event loop a pass sleeps until the earliest of the deadline, the next hook due time
// and 1 ms from now, then runs the hooks.
void SystemClock::PumpOnce(double deadlineMs) {
    QAbstractEventDispatcher* dispatcher = Dispatcher();
    if (!dispatcher) {
        BlockUntil(std::min({deadlineMs, NextPumpHookDueMs(), NowMs() + kLoopLessSleepMs}));
        // Replies of a real keyboard come from its reader thread as posted events.
        if (g_detached) QCoreApplication::sendPostedEvents();
        RunPumpHooks();
        return;
    }
    // Anything handled ends the pass after the hooks, without sleeping.
    const bool handled = dispatcher->processEvents(QEventLoop::AllEvents);
    RunPumpHooks();
    if (handled) return;
    const double wake = std::min(deadlineMs, NextPumpHookDueMs());
    const double wait = wake - NowMs();
    if (wait <= 0) return;
    // A timer of whole milliseconds ends at least kPreciseSleepMs before the deadline.
    if (wait < kPreciseSleepMs + 1) {
        BlockUntil(wake);
        dispatcher->processEvents(QEventLoop::AllEvents);
    } else {
        QTimer early;
        early.setTimerType(Qt::PreciseTimer);
        early.setSingleShot(true);
        // An infinite wait starts no timer and waits for whatever event comes; the 1e9 cap keeps
        // the int conversion in range.
        if (std::isfinite(wait))
            early.start(static_cast<int>(std::min(wait - kPreciseSleepMs, 1e9)));
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    RunPumpHooks();
}

void SystemClock::BlockUntil(double ms) {
    // An absolute deadline on the monotonic clock keeps a sleep retried after EINTR from growing,
    // and a deadline already past returns at once; clock_nanosleep returns the error number itself
    // rather than setting errno.
    const int64_t end = originNs_ + static_cast<int64_t>(ms * 1e6);
    timespec t{static_cast<time_t>(end / 1000000000), static_cast<long>(end % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

std::unique_ptr<TimerImpl> SystemClock::MakeTimer(std::function<void()> onTimeout) {
    return std::make_unique<QtTimerImpl>(std::move(onTimeout));
}

// Owned by its FakeTimer; the clock keeps only raw pointers to the entries.
struct FakeClock::Entry {
    std::function<void()> onTimeout;
    bool active = false;
    int interval = 0;
    double due = 0;
};

class FakeTimer final : public TimerImpl {
public:
    // Registers with the clock here and unregisters in the destructor, so the clock must outlive
    // every timer made from it.
    FakeTimer(FakeClock& clock, std::function<void()> onTimeout) : clock_(&clock) {
        entry_ = std::make_unique<FakeClock::Entry>();
        entry_->onTimeout = std::move(onTimeout);
        clock_->timers_.push_back(entry_.get());
    }
    ~FakeTimer() override {
        auto& t = clock_->timers_;
        t.erase(std::remove(t.begin(), t.end(), entry_.get()), t.end());
    }
    void Start(int intervalMs) override {
        // A negative interval counts as 0; the timer repeats until it is stopped.
        entry_->interval = std::max(intervalMs, 0);
        entry_->due = clock_->now_ + entry_->interval;
        entry_->active = true;
    }
    void Stop() override { entry_->active = false; }
    bool IsActive() const override { return entry_->active; }

private:
    FakeClock* clock_;
    std::unique_ptr<FakeClock::Entry> entry_;
};

FakeClock::FakeClock(double stepMs, double startMs) : now_(startMs), step_(stepMs) {}

FakeClock::~FakeClock() = default;

uint32_t FakeClock::TickCount() const {
    return static_cast<uint32_t>(now_);
}

// The deadline is ignored: each pass moves time by exactly one step.
void FakeClock::PumpOnce(double) {
    ProcessPendingEvents();
    RunPumpHooks();
    Advance(step_);
}

// Example: at 1000 with a 10 ms timer started then, Advance(25) fires it at 1010 and 1020, leaves
// it due at 1030 and ends at 1025.
void FakeClock::Advance(double ms) {
    const double end = now_ + ms;
    // Fire timers in due order, with the clock standing at each due time.
    for (;;) {
        Entry* next = nullptr;
        for (Entry* e : timers_)
            if (e->active && e->due <= end && (!next || e->due < next->due)) next = e;
        if (!next) break;
        now_ = std::max(now_, next->due);
        // A zero interval is rescheduled 1 ms on, so the loop cannot spin at one instant.
        next->due = now_ + std::max(next->interval, 1);
        // Copied first, so the callback may stop or destroy its own timer.
        auto fire = next->onTimeout;
        fire();
    }
    now_ = end;
}

std::unique_ptr<TimerImpl> FakeClock::MakeTimer(std::function<void()> onTimeout) {
    return std::make_unique<FakeTimer>(*this, std::move(onTimeout));
}

// The timer stays on the clock in force now; a later SetClock does not move it.
Timer::Timer(std::function<void()> onTimeout) : impl_(TheClock().MakeTimer(std::move(onTimeout))) {}

Timer::~Timer() = default;

// Uses the last interval from SetInterval or Start(ms), or 0 if neither was called.
void Timer::Start() {
    impl_->Start(interval_);
}

void Timer::Start(int ms) {
    interval_ = ms;
    impl_->Start(ms);
}

void Timer::Stop() {
    impl_->Stop();
}

bool Timer::IsActive() const {
    return impl_->IsActive();
}

}  // namespace z310
