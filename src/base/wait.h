// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace z310 {

class Timer;

// Set once the program begins to end; every wait gives up when it is set.
bool AppTerminating();
void SetAppTerminating(bool terminating);

// Waits for ms milliseconds while handling events, or until the program is ending.
void WaitPumping(int ms);

// When forced or running: stop and start, so the timer fires one full interval later.
void RestartTimer(Timer& timer, bool force);

}  // namespace z310
