// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/light_sync.h"

#include "base/checksum.h"
#include "base/folders.h"
#include "base/le.h"
#include "base/paths.h"
#include "base/read_file.h"

namespace z310 {

namespace {

QString LightSyncPath() {
    return ConfigFolder() + QStringLiteral("lightSyncData.bin");
}

// The sum covers the 48 data bytes only, seeded with kSeedLightSync, so the stored checksum never
// feeds into itself. Callers must pass at least 48 bytes.
uint16_t DataSum(std::span<const uint8_t> record) {
    return ByteSum(record.first(light_sync::kDataBytes), kSeedLightSync);
}

}  // namespace

LightSyncRecord DefaultLightSync() {
    using namespace light_sync;
    constexpr uint8_t kUser[kUserColourCount][3] = {{255, 0, 0},   {255, 127, 0},   {255, 255, 0},
                                                    {0, 255, 0},   {0, 0, 255},     {0, 255, 255},
                                                    {255, 0, 255}, {255, 255, 255}, {0, 0, 0}};
    // Zero-initialised, so the kind mask and the fourth byte of every colour stay 0; no device
    // kind takes part until one is chosen.
    LightSyncRecord r{};
    r[kEffect] = 1;
    r[kLedMode] = 0;
    r[kBrightness] = 3;
    r[kSpeed] = 3;
    r[kColour + 2] = 255;  // blue
    for (int i = 0; i < kUserColourCount; ++i)
        for (int c = 0; c < 3; ++c)
            r[static_cast<size_t>(kUserColours + i * kColourBytes + c)] = kUser[i][c];
    SealLightSync(r);
    return r;
}

void SealLightSync(LightSyncRecord& record) {
    PutLe16(record.data() + light_sync::kChecksum, DataSum(record));
}

bool LightSyncValid(std::span<const uint8_t> file) {
    return file.size() == light_sync::kFileBytes &&
           DataSum(file) == GetLe16(file.data() + light_sync::kChecksum);
}

LightSyncState& TheLightSync() {
    // A function-local static, built on first use with default saved and working copies, and
    // shared by every caller.
    static LightSyncState state;
    return state;
}

void LoadLightSync() {
    LightSyncState& s = TheLightSync();
    // A missing or unreadable file becomes an empty array, which fails the size check below and
    // falls back to the defaults.
    const QByteArray bytes =
        ReadFileLimited(LightSyncPath(), light_sync::kFileBytes).value_or(QByteArray());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (LightSyncValid(std::span<const uint8_t>(data, static_cast<size_t>(bytes.size())))) {
        std::copy(data, data + light_sync::kFileBytes, s.saved.begin());
    } else {
        s.saved = DefaultLightSync();
        // The rebuilt defaults are written back at once, so the next load finds a file of the
        // right size and checksum.
        SaveLightSync();
    }
    // Whichever path was taken, working restarts equal to saved, which drops any edits made before
    // the load.
    s.working = s.saved;
}

// Writes only the saved copy; edits in working reach the file only after they are copied into
// saved. Resealing first keeps the checksum in step with data changed since the last seal.
bool SaveLightSync() {
    LightSyncRecord& saved = TheLightSync().saved;
    SealLightSync(saved);
    return SaveSettingsFile(LightSyncPath(), QByteArray(reinterpret_cast<const char*>(saved.data()),
                                                        static_cast<qsizetype>(saved.size())));
}

}  // namespace z310
