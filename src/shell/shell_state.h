// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

namespace z310 {

// Window messages between instances and from the device objects, numbered as the
// original window messages so that every build speaks the same numbers.
inline constexpr uint32_t kWmUser = 0x400;
inline constexpr uint32_t WM_SHELL_CLOSE = kWmUser + 111;
inline constexpr uint32_t WM_SHELL_PROFILE = kWmUser + 112;
inline constexpr uint32_t WM_SHELL_SHOW = kWmUser + 113;
inline constexpr uint32_t WM_SHELL_KEY_ACTION = kWmUser + 114;
inline constexpr uint32_t WM_SHELL_WINDOW_MOVED = kWmUser + 200;

inline constexpr uint32_t ShellMarker = 0x5A333130;
inline constexpr uint32_t ShellCodeNormal = 0x5A01;
inline constexpr uint32_t ShellCodeDelete = 0x5A0D;

inline constexpr char kInstanceName[] = "Corvanta Z310-PWX Semaphore";
inline constexpr char kApplicationTitle[] = "Corvanta Z310-PVL MECHANICAL GAMING KEYBOARD";

// Process-wide state of the shell.
struct ShellState {
    bool DeleteOnExit = false;
    bool ShowOnFirstConnect = true;
    bool DemoMode = false;
    bool InitComplete = false;
    bool DevicesStarted = false;
    bool ShowInProgress = false;
    bool ExitRequested = false;
    bool Simulate = false;  // start with one virtual keyboard plugged in
    // The shell-message hook's wanted state (switched on while a device is usable).
    bool ShellHookWanted = false;
};

ShellState& Shell();

}  // namespace z310
