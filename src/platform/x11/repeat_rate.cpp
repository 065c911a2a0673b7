// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/x11/repeat_rate.h"

#include <QGuiApplication>
#include <cmath>
#include <memory>

#include "base/service_slot.h"
#include "platform/x11/display_loss.h"

// After Qt: the X11 headers define macros (Bool, Status) that Qt's headers use as names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace z310 {

namespace {

constexpr int kMaxDelay = 3;
constexpr int kMaxSpeed = 31;

class NoRepeatRate final : public RepeatRate {
public:
    bool Available() const override { return false; }
    bool Read(int*, int*) override { return false; }
    bool Write(int, int, bool) override { return false; }
};

RepeatRate& SessionRepeatRate() {
    static NoRepeatRate none;
    // Decided once the program's windows have a platform; asked earlier, there is none.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return none;
    static const std::unique_ptr<RepeatRate> session =
        QGuiApplication::platformName() == QLatin1String("xcb")
            ? std::unique_ptr<RepeatRate>(std::make_unique<X11RepeatRate>())
            : std::unique_ptr<RepeatRate>(std::make_unique<NoRepeatRate>());
    return *session;
}

constinit ServiceSlot<RepeatRate, SessionRepeatRate> g_repeatRate;

// Reads the session's values and writes them back with one of them replaced.
bool SetWhenDifferent(int delayMs, int intervalMs, bool store) {
    RepeatRate& rate = TheRepeatRate();
    int delay = 0, interval = 0;
    if (!rate.Available() || !rate.Read(&delay, &interval)) return false;
    const int wantDelay = delayMs >= 0 ? delayMs : delay;
    const int wantInterval = intervalMs >= 0 ? intervalMs : interval;
    if (wantDelay == delay && wantInterval == interval) return true;
    return rate.Write(wantDelay, wantInterval, store);
}

}  // namespace

X11RepeatRate::X11RepeatRate(const char* displayName) {
    int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    display_ =
        XkbOpenDisplay(const_cast<char*>(displayName), nullptr, nullptr, &major, &minor, &reason);
}

X11RepeatRate::~X11RepeatRate() {
    if (display_) XCloseDisplay(display_);
}

bool X11RepeatRate::Available() const {
    return display_ != nullptr && !DisplayLost();
}

bool X11RepeatRate::Read(int* delayMs, int* intervalMs) {
    unsigned int delay = 0, interval = 0;
    if (!display_ || !XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &delay, &interval))
        return false;
    *delayMs = static_cast<int>(delay);
    *intervalMs = static_cast<int>(interval);
    return true;
}

// The X server keeps the rate for its session and has no store of the user's own, so a
// stored value and a passing one are set alike.
bool X11RepeatRate::Write(int delayMs, int intervalMs, bool) {
    if (!display_ || delayMs <= 0 || intervalMs <= 0) return false;
    const bool ok = XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, static_cast<unsigned>(delayMs),
                                         static_cast<unsigned>(intervalMs));
    XSync(display_, False);
    return ok;
}

RepeatRate& TheRepeatRate() {
    return g_repeatRate.Get();
}

void SetRepeatRate(RepeatRate* service) {
    g_repeatRate.Install(service);
}

int RepeatDelayMs(int delay) {
    if (delay < 0 || delay > kMaxDelay) return -1;
    return (delay + 1) * 250;
}

int RepeatIntervalMs(int speed) {
    if (speed < 0 || speed > kMaxSpeed) return -1;
    const float perSecond = static_cast<float>(speed) * 27.5f * (1.0f / 31.0f) + 2.5f;
    return static_cast<int>(std::lround(1000.0f / perSecond));
}

bool SetWindowsRepeatDelay(int value, bool store) {
    const int ms = RepeatDelayMs(value);
    return ms > 0 && SetWhenDifferent(ms, -1, store);
}

bool SetWindowsRepeatSpeed(int value, bool store) {
    const int ms = RepeatIntervalMs(value);
    return ms > 0 && SetWhenDifferent(-1, ms, store);
}

}  // namespace z310
