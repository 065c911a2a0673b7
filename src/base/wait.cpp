// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "base/wait.h"

#include "base/clock.h"

namespace z310 {

namespace {
bool g_terminating = false;
}

bool AppTerminating() {
    return g_terminating;
}

void SetAppTerminating(bool terminating) {
    g_terminating = terminating;
}

void WaitPumping(int ms) {
    Clock& clock = TheClock();
    // The deadline is fixed once and handed to each PumpOnce; the loop also stops as soon as the
    // terminating flag is set.
    const double end = clock.NowMs() + ms;
    while (!AppTerminating() && clock.NowMs() < end) clock.PumpOnce(end);
}

void RestartTimer(Timer& timer, bool force) {
    // An idle timer stays stopped unless forced.
    if (!force && !timer.IsActive()) return;
    timer.Stop();
    timer.Start();
}

}  // namespace z310
