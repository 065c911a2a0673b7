// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "shell/program_switch.h"

#include <unistd.h>

#include <QMetaObject>

#include "device/class_device.h"
#include "platform/app_id.h"
#include "shell/registry.h"
#include "shell/shell_state.h"

namespace z310 {

namespace {
// Layout of a posted value: profile in bits 0-7, device index in bits 8-15, each taken with this
// mask. For example, profile 2 on device 1 packs to 0x102.
constexpr uint32_t kProfileMask = 0xFF;
constexpr int kDeviceShift = 8;
}  // namespace

// When no identity function is given, identities are read with ReadProgramIdentity.
ProgramSwitch::ProgramSwitch(DeviceRegistry& registry, IdentityOf identityOf)
    : registry_(registry), identityOf_(std::move(identityOf)) {
    if (!identityOf_)
        identityOf_ = [](pid_t pid, ProgramIdentity& identity) {
            return ReadProgramIdentity(pid, identity);
        };
}

ProgramSwitch::~ProgramSwitch() = default;

// With remember, only the wanted flag is written and the pauses stay as they are. Otherwise each
// off adds a pause and each on removes one, never below zero: off, off, on leaves one pause, so
// Active stays false.
void ProgramSwitch::SetShellHookActive(bool active, bool remember) {
    if (remember) {
        Shell().ShellHookWanted = active;
        return;
    }
    if (!active)
        ++pauses_;
    else if (pauses_ > 0)
        --pauses_;
}

// Switching is active only when the flag is wanted, no pause is open, and the holder, if set, does
// not report busy.
bool ProgramSwitch::Active() const {
    return Shell().ShellHookWanted && pauses_ == 0 && !(held_ && held_());
}

// Replacing the watcher destroys the previous one. Its callbacks capture this, which holds because
// this object owns the watcher.
bool ProgramSwitch::Watch(std::unique_ptr<WindowWatch> watch) {
    watch_ = std::move(watch);
    if (!watch_) return false;
    watch_->Start([this](WindowId w, const WindowOwner& owner) { WindowCreated(w, owner); },
                  [this](WindowId w) { WindowDestroyed(w); });
    return true;
}

// With a pid, our own process is refused and the identity comes from identityOf_. With only an app
// id, the identity is derived from it and refused when it names our own executable; if our own
// identity cannot be read, the window is accepted.
bool ProgramSwitch::IdentityOfOwner(const WindowOwner& owner, ProgramIdentity& identity) const {
    if (owner.pid > 0) return owner.pid != getpid() && identityOf_(owner.pid, identity);
    if (owner.appId.isEmpty()) return false;
    identity = AppIdIdentity(owner.appId, ApplicationFolders());
    // Our own windows, known by the same names.
    ProgramIdentity self;
    return !identityOf_(getpid(), self) || !ProgramMatches(self.executable, identity);
}

// For each usable device, every profile whose program path matches posts a switch. Two matching
// profiles post two switches in profile order, so the later one ends up applied. The window is
// remembered with every device it matched.
void ProgramSwitch::WindowCreated(WindowId window, const WindowOwner& owner) {
    ProgramIdentity identity;
    if (!Active() || !IdentityOfOwner(owner, identity)) return;
    for (int d = 0; d < registry_.Count(); ++d) {
        const TClassDevice* device = registry_.Device(d);
        if (!device || !device->IsUsable(false)) continue;
        for (int p = 0; p < TClassDevice::kProfileCount; ++p) {
            if (!ProgramMatches(device->ProgramPath(p), identity)) continue;
            matchedWindows_[window].insert(d);
            Post(static_cast<uint32_t>(p) | static_cast<uint32_t>(d) << kDeviceShift);
        }
    }
}

// The device set is copied before erasing, because erasing invalidates the iterator. A device goes
// back to its home profile only when no remaining remembered window matches it, the device still
// exists, and switching is active.
void ProgramSwitch::WindowDestroyed(WindowId window) {
    const auto it = matchedWindows_.find(window);
    if (it == matchedWindows_.end()) return;
    const std::set<int> devices = it->second;
    matchedWindows_.erase(it);
    for (int d : devices) {
        bool another = false;
        for (const auto& [w, ds] : matchedWindows_) another = another || ds.count(d);
        const TClassDevice* device = registry_.Device(d);
        if (another || !device || !Active()) continue;
        Post(static_cast<uint32_t>(device->homeProfile) | static_cast<uint32_t>(d) << kDeviceShift);
    }
}

// The call is queued on context_, a member, so pending calls are dropped by Qt once this object is
// destroyed.
void ProgramSwitch::Post(uint32_t profileAndDevice) {
    // The switch runs after the notification has returned, never inside another handler.
    QMetaObject::invokeMethod(
        &context_, [this, profileAndDevice] { OnShellProfile(profileAndDevice); },
        Qt::QueuedConnection);
}

// A call that arrives while a switch is running is queued, for example when events are pumped
// during a transfer. The outer call then runs the queue in arrival order.
void ProgramSwitch::OnShellProfile(uint32_t profileAndDevice) {
    if (switching_) {
        waiting_.push_back(profileAndDevice);
        return;
    }
    switching_ = true;
    Switch(profileAndDevice);
    while (!waiting_.empty()) {
        const uint32_t next = waiting_.front();
        waiting_.pop_front();
        Switch(next);
    }
    switching_ = false;
}

// Values that went stale are dropped: a profile outside the range, a device index beyond the
// count, or a device that is no longer usable. Otherwise the profile is selected and applied, and
// the clock goes to that device only.
void ProgramSwitch::Switch(uint32_t profileAndDevice) {
    const int profile = static_cast<int>(profileAndDevice & kProfileMask);
    const int d = static_cast<int>((profileAndDevice >> kDeviceShift) & kProfileMask);
    if (profile >= TClassDevice::kProfileCount || d >= registry_.Count()) return;
    TClassDevice* device = registry_.Device(d);
    if (!device || !device->IsUsable(false)) return;
    registry_.SwitchProfile(profile, d);
    device->ApplyProfile(false);
    registry_.SendHeartbeats(d);
}

}  // namespace z310
