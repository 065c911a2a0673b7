// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/profile_store.h"

#include <QDir>
#include <QFileInfo>

#include "base/ini.h"
#include "base/paths.h"
#include "base/read_file.h"
#include "macro/macro_store.h"
#include "model/device_image.h"
#include "model/key_catalogue.h"

namespace z310 {

namespace {
// The single in-memory copy of every profile record. TheProfileStore hands out a reference to it,
// and every function here reads or writes it by index, so a record changed through one path is
// seen by all the others.
ProfileStore g_store;

// Group and key names in the INI settings file. ReadProfileSettings and SaveActiveProfileSetting
// must use the same strings, or a saved choice would not be read back.
const QString kSection = QStringLiteral("Setting");
const QString kActiveProfileKey = QStringLiteral("ActiveProfile");
const QString kActivePageKey = QStringLiteral("ActivePage");
// Fallbacks used when the settings file lacks a key or holds an out-of-range value; they equal the
// member defaults of ProfileSettings.
constexpr int kDefaultActiveProfile = 0;
constexpr int kDefaultActivePage = 2;

// Every path below appends a file name straight onto this string, without adding a separator.
QString ConfigFolderPath() {
    return SettingsFolder();
}

bool ValidProfile(int index) {
    return index >= 0 && index < kProfileCount;
}

// The profiles an argument covers: all for index < 0, none above 4.
std::pair<int, int> ProfileRange(int index) {
    // With five profiles: -1 gives {0,5}, 2 gives {2,3} and 7 gives {0,0}. Callers loop from first
    // to last and treat first == last as nothing to do.
    if (index < 0) return {0, kProfileCount};
    if (index >= kProfileCount) return {0, 0};
    return {index, index + 1};
}

// Null for an out-of-range index, and every caller here tests the pointer before using it.
ProfileRecord* Record(int index) {
    return ValidProfile(index) ? &g_store[static_cast<size_t>(index)] : nullptr;
}

// The record is passed through SealRecord in place before its bytes are taken, so the stored
// record is what gets sealed, not a copy. The bytes are then copied into a QByteArray for the file
// writers.
QByteArray SealedBytes(ProfileRecord& record) {
    SealRecord(record);
    const auto bytes = record.Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

bool WriteRecord(ProfileRecord& record, const QString& path) {
    return SaveSettingsFile(path, SealedBytes(record));
}

// Reads at most ProfileRecord::kSize bytes. A failed read and a file that ParseProfileFile rejects
// both give false. That is why ImportProfile parses into a temporary, and LoadProfiles rebuilds
// the record on false.
bool ReadRecordFile(const QString& path, ProfileRecord& out) {
    const auto file = ReadFileLimited(path, ProfileRecord::kSize);
    return file && ParseProfileFile(std::span(reinterpret_cast<const uint8_t*>(file->constData()),
                                              static_cast<size_t>(file->size())),
                                    out);
}

// Three tests in order. First, identical strings. Second, equal canonical paths, tried only when
// the first file exists, since canonicalFilePath is empty for a missing file. Third, equal cleaned
// absolute paths. Example: "/a/b/../Default1.Z310" and "/a/Default1.Z310" match by the last test
// even if neither file exists.
bool SameFile(const QString& a, const QString& b) {
    if (a == b) return true;
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath();
    if (!ca.isEmpty() && ca == fb.canonicalFilePath()) return true;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Shared lookup for the per-key UTF-16 text arrays, which are picked by a pointer to member so
// that launch paths and send texts share one bounds check. profile < 0 means editProfile. On a bad
// profile or key, outKey gets -1 and an empty field is returned; otherwise outKey echoes the key.
Utf16Field KeyText(std::array<std::array<uint8_t, kPathBytes>, kMacroKeyCount> ProfileRecord::*part,
                   int key, int* outKey, int profile, int editProfile) {
    ProfileRecord* record = Record(profile < 0 ? editProfile : profile);
    if (!record || key < 0 || key >= kMacroKeyCount) {
        if (outKey) *outKey = -1;
        return {};
    }
    if (outKey) *outKey = key;
    return Utf16Field(((*record).*part)[static_cast<size_t>(key)].data(), kPathUnits);
}
}  // namespace

ProfileStore& TheProfileStore() {
    return g_store;
}

// Profile index 0 maps to file number 1. For example, index 2 gives the folder followed by
// "Default3.Z310".
QString ProfileFilePath(int index) {
    if (!ValidProfile(index)) return ConfigFolderPath();
    return ConfigFolderPath() + QString::asprintf("%s%d%s", "Default", index + 1, ".Z310");
}

QString ProfileSettingsPath() {
    return ConfigFolderPath() + QStringLiteral("config_Z310.ini");
}

// Each value is read with its default and then range-checked. A hand-edited file with
// ActiveProfile=9 or ActivePage=-1 therefore yields 0 or 2 instead.
ProfileSettings ReadProfileSettings() {
    const QString ini = ProfileSettingsPath();
    ProfileSettings s;
    s.activeProfile = ReadSettingInt(ini, kSection, kActiveProfileKey, kDefaultActiveProfile);
    if (!ValidProfile(s.activeProfile)) s.activeProfile = kDefaultActiveProfile;
    s.activePage = ReadSettingInt(ini, kSection, kActivePageKey, kDefaultActivePage);
    if (s.activePage < 0 || s.activePage >= kKeyboardPageCount) s.activePage = kDefaultActivePage;
    return s;
}

// owner.activeProfile is updated before any write, so it holds the new index even when writing to
// the file fails.
bool SaveActiveProfileSetting(ProfileOwner& owner, int index) {
    if (index < 0) index = owner.editProfile;
    if (!ValidProfile(index)) return false;
    owner.activeProfile = index;
    QDir().mkpath(ConfigFolderPath());
    const QString ini = ProfileSettingsPath();
    // This result is kept in a variable, and the page write comes first in the && below. Both keys
    // are therefore always written, and a failure of either one makes the result false.
    const bool profileSaved =
        WriteSettingInt(ini, kSection, kActiveProfileKey, owner.activeProfile);
    return WriteSettingInt(ini, kSection, kActivePageKey, owner.activePage) && profileSaved;
}

void BuildDefaultProfile(int index) {
    const auto [first, last] = ProfileRange(index);
    for (int i = first; i < last; ++i) BuildDefaultRecord(g_store[static_cast<size_t>(i)], i);
}

// Returns false at once for an index above the range. Each record in range is written even after
// an earlier failure, and the result is true only when every write succeeded. The program path
// cache is rebuilt from all records afterwards.
bool SaveProfiles(ProfileOwner& owner, int index) {
    const auto [first, last] = ProfileRange(index);
    if (first == last) return false;
    QDir().mkpath(ConfigFolderPath());
    bool saved = true;
    for (int i = first; i < last; ++i)
        saved = WriteRecord(g_store[static_cast<size_t>(i)], ProfileFilePath(i)) && saved;
    RefreshProgramPathCache(owner);
    return saved;
}

// Reports no failure. A record that cannot be read gets a default record, and a failed write-back
// of that default is ignored.
void LoadProfiles(ProfileOwner& owner, int index) {
    const auto [first, last] = ProfileRange(index);
    if (first == last) return;
    for (int i = first; i < last; ++i) {
        ProfileRecord& record = g_store[static_cast<size_t>(i)];
        if (ReadRecordFile(ProfileFilePath(i), record)) continue;
        BuildDefaultRecord(record, i);
        QDir().mkpath(ConfigFolderPath());
        WriteRecord(record, ProfileFilePath(i));
    }
    RefreshProgramPathCache(owner);
    // The active profile comes from owner, not from index. Loading a single non-active profile
    // therefore still refreshes the device image from the active one. An invalid activeProfile
    // ends the call here, after the cache refresh.
    const ProfileRecord* active = Record(owner.activeProfile);
    if (!active) return;
    TheDeviceImage().SetFrom(*active);
    if (owner.savedRepeatDelay) *owner.savedRepeatDelay = active->RepeatDelay();
    if (owner.savedRepeatSpeed) *owner.savedRepeatSpeed = active->RepeatSpeed();
}

bool ExportProfile(ProfileOwner& owner, int index, const QString& path) {
    ProfileRecord* record = Record(index < 0 ? owner.editProfile : index);
    return record && SaveFileAtomically(path, SealedBytes(*record));
}

// The file is parsed into a local record, so a rejected file leaves the store untouched. An
// invalid index returns false before the file is read. This function does not write the profile
// file itself.
bool ImportProfile(ProfileOwner& owner, int index, const QString& path) {
    ProfileRecord* record = Record(index < 0 ? owner.editProfile : index);
    ProfileRecord imported;
    if (!record || !ReadRecordFile(path, imported)) return false;
    *record = imported;
    RefreshProgramPathCache(owner);
    return true;
}

bool TransferProfileFile(ProfileOwner& owner, bool import, int index, const QString& path) {
    return import ? ImportProfile(owner, index, path) : ExportProfile(owner, index, path);
}

bool IsProfileFile(const QString& path) {
    ProfileRecord record;
    return ReadRecordFile(path, record);
}

// Each profile's path is compared with SameFile. A differently spelled path to a profile file, or
// a symlink to one, therefore still counts as not foreign.
bool IsForeignProfileFile(const QString& path) {
    for (int i = 0; i < kProfileCount; ++i)
        if (SameFile(path, ProfileFilePath(i))) return false;
    return true;
}

void RefreshBlockImages() {
    for (ProfileRecord& record : g_store) RefreshRecordBlockImages(record);
}

// The program switch is paused while every entry is rewritten, so it never sees a half-filled
// cache. Each entry is zero-filled first, so a shorter path leaves no characters of the previous
// one behind.
void RefreshProgramPathCache(ProfileOwner& owner) {
    ProgramPathCache& cache = owner.programPaths;
    if (owner.programSwitch) owner.programSwitch(false, false);
    for (int i = 0; i < kProfileCount; ++i) {
        auto& entry = cache[static_cast<size_t>(i)];
        entry.fill(0);
        const std::u16string path =
            ReadUtf16Le(g_store[static_cast<size_t>(i)].programPath.data(), kPathUnits);
        std::copy(path.begin(), path.end(), entry.begin());
    }
    if (owner.programSwitch) owner.programSwitch(true, false);
}

// Returns false without touching the store unless the device is supported, the active profile is
// valid and the shadow is sealed. The shadow is then copied into the active record, and each key
// is checked in turn. When ResolveKeyFunction returns true, the block image is resealed and the
// result becomes false.
bool AdoptDeviceImage(ProfileOwner& owner) {
    ProfileRecord* record = Record(owner.activeProfile);
    const DeviceImage& shadow = TheDeviceImage();
    if (!owner.supported || !record || !shadow.Sealed()) return false;
    shadow.CopyTo(*record);
    bool normalised = false;
    for (int k = 0; k < kMacroKeyCount; ++k) {
        KeyBlockImage& image = record->keyBlockImages[static_cast<size_t>(k)];
        MacroRecord& key = record->macroKeys[static_cast<size_t>(k)];
        if (ResolveKeyFunction(image.block)) {
            normalised = true;
            SealKeyBlockImage(image);
        }
        // A block equal to the stored one leaves the key's macro record as it was. A changed block
        // is copied in, and the device macro is adopted only for a macro-type block.
        if (image.block == key.block) continue;
        key.block = image.block;
        if (key.block.BaseType() == KeyFunctionBlock::kTypeMacro) AdoptDeviceMacro(key);
    }
    // Saved whether or not a block was normalised; the return value only tells the caller to write
    // the profile to the keyboard again.
    SaveProfiles(owner, owner.activeProfile);
    return !normalised;
}

MacroRecord* MacroKeyRecord(int key, int profile, int editProfile) {
    ProfileRecord* record = Record(profile < 0 ? editProfile : profile);
    if (!record || key < 0 || key >= kMacroKeyCount) return nullptr;
    return &record->macroKeys[static_cast<size_t>(key)];
}

Utf16Field LaunchPathOf(int key, int* outKey, int profile, int editProfile) {
    return KeyText(&ProfileRecord::launchPaths, key, outKey, profile, editProfile);
}

Utf16Field SendTextOf(int key, int* outKey, int profile, int editProfile) {
    return KeyText(&ProfileRecord::sendTexts, key, outKey, profile, editProfile);
}

// outProgramPath, when given, is always assigned: an empty field for an invalid profile. Callers
// can therefore rely on it being set.
Utf16Field ProfileNameOf(int profile, Utf16Field* outProgramPath, int editProfile) {
    ProfileRecord* record = Record(profile < 0 ? editProfile : profile);
    if (outProgramPath)
        *outProgramPath =
            record ? Utf16Field(record->programPath.data(), kPathUnits) : Utf16Field();
    return record ? Utf16Field(record->name.data(), kProfileNameUnits) : Utf16Field();
}

}  // namespace z310
