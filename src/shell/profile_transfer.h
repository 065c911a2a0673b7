// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

namespace z310 {

class DeviceRegistry;

// Profile files of the user's choice, as the main window's Import and Export do them:
// a path that is one of a device's own profile files is refused; an import merges the
// profile's macros into the macro store and makes the profile the edited one again.
bool ExportProfileFile(DeviceRegistry& registry, int profile, const QString& path);
bool ImportProfileFile(DeviceRegistry& registry, int profile, const QString& path);
// True when ImportProfileFile would take the file; it changes nothing.
bool ProfileFileImportable(DeviceRegistry& registry, const QString& path);

}  // namespace z310
