// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/x11/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace z310 {

namespace {

std::function<void()> g_end;
std::thread::id g_uiThread;
std::atomic<bool> g_armed{false};
std::atomic<bool> g_lost{false};
std::atomic_flag g_ending = ATOMIC_FLAG_INIT;
std::atomic<std::thread::id> g_endingThread{};

[[noreturn]] void EndProcess() {
    g_lost = true;
    const std::thread::id self = std::this_thread::get_id();
    if (g_ending.test_and_set()) {
        // Noticed again while the end runs: from inside it only _Exit is left; another thread
        // waits for the end to finish.
        if (g_endingThread.load() != self)
            for (;;) pause();
        std::_Exit(0);
    }
    g_endingThread = self;
    const bool ends = g_armed && self == g_uiThread && g_end;
    if (ends) g_end();
    // Static destructors would talk to the dead display once more.
    std::_Exit(ends ? 0 : 1);
}

int OnIoError(Display*) {
    EndProcess();
}

void OnExit() {
    // Qt leaves by exit(1) when it finds its connection broken.
    if (g_armed) EndProcess();
}

}  // namespace

void EndOnDisplayLoss(std::function<void()> end) {
    g_end = std::move(end);
    g_uiThread = std::this_thread::get_id();
    static const bool registered = std::atexit(OnExit) == 0;
    (void)registered;
    XSetIOErrorHandler(OnIoError);
    g_armed = true;
}

void DisarmDisplayLoss() {
    g_armed = false;
}

bool DisplayLost() {
    return g_lost;
}

}  // namespace z310
