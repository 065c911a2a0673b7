// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "device/class_device5294.h"

#include <QFile>
#include <algorithm>

#include "device/firmware_carried.h"
#include "device/firmware_image.h"
#include "device/keyboard_identity.h"
#include "device/keyboard_protocol.h"
#include "device/keyboard_ui.h"
#include "device/transfer.h"
#include "platform/hid_transport.h"

namespace z310 {

namespace {
// Set by the constructor. The destructor clears it only while it still points at the object being
// destroyed, so a newer keyboard's registration survives an older one's destruction.
TClassDevice5294* g_keyboard = nullptr;
}  // namespace

// nullptr before any keyboard is constructed and after the registered one is destroyed.
TClassDevice5294* TheKeyboard() {
    return g_keyboard;
}

QString TClassDevice5294::SettingsFile() {
    return ProfileSettingsPath();
}

QString TClassDevice5294::ProfileFile(int profile) {
    return ProfileFilePath(profile);
}

// Order matters here: the settings file supplies the active profile and page first, the home and
// edit profiles start as copies of the active one, and only then is the profile store loaded,
// because ProfileState builds the store's view from these fields.
TClassDevice5294::TClassDevice5294() : TClassDevice(kbd::kVendorId, kbd::kProductId) {
    g_keyboard = this;
    const ProfileSettings settings = ReadProfileSettings();
    activeProfile = settings.activeProfile;
    activePage = settings.activePage;
    homeProfile = editProfile = activeProfile;
    // The store is used from the first connection on, whether or not pages are built.
    ProfileOwner owner = ProfileState();
    LoadProfiles(owner, -1);
    ClearProgramPaths();
    previewTimer.SetInterval(kPreviewIntervalMs);
    reloadTimer.SetInterval(kReloadIntervalMs);
    ledTimer.SetInterval(kLedIntervalMs);
}

TClassDevice5294::~TClassDevice5294() {
    if (g_keyboard == this) g_keyboard = nullptr;
}

int TClassDevice5294::OutputReportId() const {
    return kbd::kReportId;
}

int TClassDevice5294::MinFirmwareVersion() const {
    return kbd::kMinFirmwareVersion;
}

int TClassDevice5294::MaxFirmwareVersion() const {
    return kbd::kMaxFirmwareVersion;
}

// A device matches only while it is plugged in, carries this object's vendor and product IDs, and
// KeyboardInterfaceMismatch returns an empty text for its identity.
bool TClassDevice5294::MatchHidDevice(const HidDevice& device) const {
    const HidIdentity& id = device.Identity();
    return device.IsPluggedIn() && id.vendorId == vendorId && id.productId == productId &&
           KeyboardInterfaceMismatch(id).isEmpty();
}

// Replaces the base reset. RegisterCarriedFirmware falls back to the base reset itself when the
// carried image's name does not pass.
void TClassDevice5294::ResetFirmwareInfo() {
    RegisterCarriedFirmware(*this);
}

bool TClassDevice5294::ParseFirmwareFileName(const QString& name, int* outVersion,
                                             int* outTotal) const {
    return ParseKeyboardFirmwareName(name, outVersion, outTotal);
}

// The callback captures this, so the returned owner must not outlive the keyboard. The repeat
// values are passed by address, so the store can change them in place.
ProfileOwner TClassDevice5294::ProfileState() {
    return ProfileOwner{
        activeProfile,
        editProfile,
        activePage,
        programPaths,
        supported,
        &savedRepeatDelay,
        &savedRepeatSpeed,
        [this](bool active, bool remember) { Ui().SetProgramSwitchActive(active, remember); }};
}

bool TClassDevice5294::IsForeignProfileFile(const QString& path) {
    return z310::IsForeignProfileFile(path);
}

// A fresh owner is built on each call, so the store sees the fields as they are now.
bool TClassDevice5294::TransferProfileFile(bool import, int profile, const QString& path) {
    ProfileOwner owner = ProfileState();
    return z310::TransferProfileFile(owner, import, profile, path);
}

// These forwarders pass the caller's arguments together with the profile currently being edited.
MacroRecord* TClassDevice5294::MacroKeyRecord(int key, int profile) {
    return z310::MacroKeyRecord(key, profile, editProfile);
}

Utf16Field TClassDevice5294::LaunchPathOf(int key, int* outKey, int profile) {
    return z310::LaunchPathOf(key, outKey, profile, editProfile);
}

Utf16Field TClassDevice5294::SendTextOf(int key, int* outKey, int profile) {
    return z310::SendTextOf(key, outKey, profile, editProfile);
}

Utf16Field TClassDevice5294::ProfileNameOf(int profile, Utf16Field* outProgramPath) {
    return z310::ProfileNameOf(profile, outProgramPath, editProfile);
}

// Removes the settings file and the profile files for profiles 0 to 4. The results of
// QFile::remove are ignored, so files that are missing are skipped silently.
void TClassDevice5294::DeleteSettingsFiles() {
    QFile::remove(SettingsFile());
    for (int p = 0; p < kProfileCount; ++p) QFile::remove(ProfileFile(p));
}

// Every page slot is emptied and the active page goes back to 0 before the UI builds the new
// pages, so no earlier skin survives a rebuild. The result is the UI's.
int TClassDevice5294::BuildPages(const QString& skinFolder, QWidget* owner, int left, int top) {
    for (auto& p : pages) p.reset();
    activePage = 0;
    return Ui().BuildPages(*this, skinFolder, owner, left, top);
}

void TClassDevice5294::ApplyLanguage() {
    Ui().ApplyLanguage();
}

}  // namespace z310
