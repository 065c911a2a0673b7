// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace z310 {

// A process-wide service: the one installed (a test's fake, the windows' own), else the
// default that Fallback returns. Whoever installs keeps ownership and installs nullptr
// before the service goes.
template <class Service, Service& (*Fallback)()>
class ServiceSlot {
public:
    Service& Get() const { return installed_ ? *installed_ : Fallback(); }
    void Install(Service* service) { installed_ = service; }

private:
    Service* installed_ = nullptr;
};

}  // namespace z310
