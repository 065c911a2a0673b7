// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "shell/profile_transfer.h"

#include "device/class_device.h"
#include "macro/macro_record.h"
#include "macro/macro_store.h"
#include "model/profile_store.h"
#include "shell/registry.h"

namespace z310 {

namespace {
// True only when every registered device reports that path is not one of its own profile files.
// With no devices registered, it is true.
bool EveryDeviceAccepts(DeviceRegistry& registry, const QString& path) {
    for (int i = 0; i < registry.Count(); ++i)
        if (!registry.Device(i)->IsForeignProfileFile(path)) return false;
    return true;
}
}  // namespace

// Fails when there is no current device or when a device owns the path. The first argument false
// selects the export direction of the transfer.
bool ExportProfileFile(DeviceRegistry& registry, int profile, const QString& path) {
    TClassDevice* device = registry.Current();
    if (!device || !EveryDeviceAccepts(registry, path)) return false;
    return device->TransferProfileFile(false, profile, path);
}

bool ProfileFileImportable(DeviceRegistry& registry, const QString& path) {
    return registry.Current() && EveryDeviceAccepts(registry, path) && IsProfileFile(path);
}

// After a successful import, macro records are visited key by key until MacroKeyRecord returns
// null, and macro-type blocks are merged into the store by name. Then the device's edited profile
// is selected again through the registry, which also refreshes the profile menu.
bool ImportProfileFile(DeviceRegistry& registry, int profile, const QString& path) {
    TClassDevice* device = registry.Current();
    if (!device || !EveryDeviceAccepts(registry, path)) return false;
    if (!device->TransferProfileFile(true, profile, path)) return false;
    for (int key = 0;; ++key) {
        MacroRecord* record = device->MacroKeyRecord(key, profile);
        if (!record) break;
        if (record->block.BaseType() == KeyFunctionBlock::kTypeMacro) MergeMacroByName(*record);
    }
    registry.SwitchProfile(device->editProfile, registry.currentDevice);
    return true;
}

}  // namespace z310
