// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <array>
#include <functional>

#include "base/utf16le.h"
#include "model/profile_record.h"

namespace z310 {

inline constexpr int kKeyboardPageCount = 3;

using ProfileStore = std::array<ProfileRecord, kProfileCount>;
using ProgramPathCache = std::array<std::array<char16_t, kPathUnits>, kProfileCount>;

// The fields of the keyboard's device object that the profile operations use.
struct ProfileOwner {
    int& activeProfile;
    int& editProfile;
    int& activePage;
    ProgramPathCache& programPaths;
    bool supported = true;
    // Where loading remembers the active profile's repeat values; none to skip that.
    int* savedRepeatDelay = nullptr;
    int* savedRepeatSpeed = nullptr;
    // The program switch, suspended while the path cache is rewritten: called with
    // (false, false) before and (true, false) after. None to skip that.
    std::function<void(bool active, bool remember)> programSwitch = nullptr;
};

ProfileStore& TheProfileStore();

// The settings folder alone for an index outside 0..4, else the profile's file.
QString ProfileFilePath(int index);
QString ProfileSettingsPath();

struct ProfileSettings {
    int activeProfile = 0;
    int activePage = 2;
};
// The settings file's values, each falling back to its default when out of range.
ProfileSettings ReadProfileSettings();
// index < 0: the edited profile. Sets activeProfile and writes it with activePage.
bool SaveActiveProfileSetting(ProfileOwner& owner, int index);

// index < 0: all five profiles; above 4: nothing.
void BuildDefaultProfile(int index);
bool SaveProfiles(ProfileOwner& owner, int index);
// Missing or damaged files are rebuilt from defaults and written back; then the path
// cache, the device-image shadow and the repeat values follow the active profile.
void LoadProfiles(ProfileOwner& owner, int index);

// index < 0: the edited profile. False when the file could not be written.
bool ExportProfile(ProfileOwner& owner, int index, const QString& path);
// Replaces one record with a valid file's content; a rejected file changes nothing.
bool ImportProfile(ProfileOwner& owner, int index, const QString& path);
bool TransferProfileFile(ProfileOwner& owner, bool import, int index, const QString& path);
// True when ImportProfile would take the file.
bool IsProfileFile(const QString& path);
// False when path names one of the five profile files.
bool IsForeignProfileFile(const QString& path);

void RefreshBlockImages();
void RefreshProgramPathCache(ProfileOwner& owner);

// Takes the image read back from the keyboard into the active profile. False when the
// image is damaged, or when a key block had to be normalised (the profile is then to be
// written to the keyboard again).
bool AdoptDeviceImage(ProfileOwner& owner);

// Record parts of key 0..3 in profile 0..4 (profile < 0: the edited one), or none.
MacroRecord* MacroKeyRecord(int key, int profile, int editProfile);
Utf16Field LaunchPathOf(int key, int* outKey, int profile, int editProfile);
Utf16Field SendTextOf(int key, int* outKey, int profile, int editProfile);
Utf16Field ProfileNameOf(int profile, Utf16Field* outProgramPath, int editProfile);

}  // namespace z310
