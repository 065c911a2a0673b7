// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "wire_clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace z310::test {

namespace {
// A report on its way arrives within microseconds; this only ends a pass whose report was
// lost, so that a broken link fails its test instead of hanging it.
constexpr int kStallMs = 2000;
// How often a waiting pass looks at the wire again when no event woke it.
constexpr int kRecheckMs = 5;
}  // namespace

WireClock::WireClock(std::function<bool()> busy, double stepMs)
    : fake_(stepMs), busy_(std::move(busy)), step_(stepMs) {
    SetClock(this);
}

WireClock::~WireClock() {
    SetClock(nullptr);
}

void WireClock::PumpOnce(double) {
    QAbstractEventDispatcher* dispatcher =
        QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (dispatcher) dispatcher->processEvents(QEventLoop::AllEvents);
        RunPumpHooks();
        if (!busy_ || !busy_()) break;
        if (waited.elapsed() > kStallMs) {
            ++stalls_;
            break;
        }
        if (!dispatcher) continue;
        QTimer recheck;
        recheck.setSingleShot(true);
        recheck.start(kRecheckMs);
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    fake_.Advance(step_);
}

void WireClock::BlockUntil(double ms) {
    if (ms > fake_.NowMs()) fake_.BlockUntil(ms);
}

}  // namespace z310::test
