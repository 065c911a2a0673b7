// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/program_identity.h"
#include "platform/window_watch.h"

namespace z310 {

class DeviceRegistry;

// Switches a device to the profile whose program just opened a top-level window, and back
// to the device's home profile when the last window of such a program is gone.
class ProgramSwitch {
public:
    using IdentityOf = std::function<bool(pid_t pid, ProgramIdentity& identity)>;
    // Whether the program may not switch now (busy interface).
    using Held = std::function<bool()>;

    explicit ProgramSwitch(DeviceRegistry& registry, IdentityOf identityOf = {});
    ~ProgramSwitch();

    // With remember the wanted state becomes active; switching on gives the wanted state.
    // Pauses without remember nest: each off needs its on.
    void SetShellHookActive(bool active, bool remember);
    bool Active() const;
    void SetHeld(Held held) { held_ = std::move(held); }

    // Follows the desktop's top-level windows through the watcher; false when there is none.
    bool Watch(std::unique_ptr<WindowWatch> watch);

    void WindowCreated(WindowId window, const WindowOwner& owner);
    void WindowDestroyed(WindowId window);

    // The posted switch: profile bits 0-7, device index bits 8-15. Stale ones are ignored.
    void OnShellProfile(uint32_t profileAndDevice);

private:
    // What the window's owner is; false for our own windows and owners that cannot be read.
    bool IdentityOfOwner(const WindowOwner& owner, ProgramIdentity& identity) const;
    void Post(uint32_t profileAndDevice);
    void Switch(uint32_t profileAndDevice);

    DeviceRegistry& registry_;
    IdentityOf identityOf_;
    Held held_;
    int pauses_ = 0;
    // Windows of matched programs and the devices they switched.
    std::map<WindowId, std::set<int>> matchedWindows_;
    std::unique_ptr<WindowWatch> watch_;
    // A switch that arrives while another one writes to the keyboard waits for it: run
    // inside, it would be overwritten by the first when that one finishes.
    bool switching_ = false;
    std::deque<uint32_t> waiting_;
    QObject context_;
};

}  // namespace z310
