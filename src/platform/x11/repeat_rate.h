// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

struct _XDisplay;

namespace z310 {

// The desktop session's keyboard auto-repeat: the delay before the first repeat and the
// interval between repeats, in milliseconds.
class RepeatRate {
public:
    virtual ~RepeatRate() = default;
    virtual bool Available() const = 0;
    virtual bool Read(int* delayMs, int* intervalMs) = 0;
    // store: the values are meant to stay the user's setting, not only to apply for now.
    virtual bool Write(int delayMs, int intervalMs, bool store) = 0;
};

// XKB auto-repeat of the core keyboard of one X display.
class X11RepeatRate final : public RepeatRate {
public:
    // displayName as XOpenDisplay takes it; nullptr means $DISPLAY.
    explicit X11RepeatRate(const char* displayName = nullptr);
    ~X11RepeatRate() override;
    X11RepeatRate(const X11RepeatRate&) = delete;
    X11RepeatRate& operator=(const X11RepeatRate&) = delete;

    bool Available() const override;
    bool Read(int* delayMs, int* intervalMs) override;
    bool Write(int delayMs, int intervalMs, bool store) override;

private:
    _XDisplay* display_ = nullptr;
};

// The session the program's windows are in: XKB on an X11 display, else a service that is
// not available. A test may install its own (nullptr goes back to the session's).
RepeatRate& TheRepeatRate();
void SetRepeatRate(RepeatRate* service);

// The Windows keyboard delay 0..3 and speed 0..31 in milliseconds; -1 out of range.
int RepeatDelayMs(int delay);
int RepeatIntervalMs(int speed);

// Sets the delay to (value + 1) x 250 ms, or the speed to value x 27.5 / 31 + 2.5 repeats
// per second, when the session's differs. False when the service is not available, the
// value is out of range, or the session's value cannot be read or set.
bool SetWindowsRepeatDelay(int value, bool store);
bool SetWindowsRepeatSpeed(int value, bool store);

}  // namespace z310
