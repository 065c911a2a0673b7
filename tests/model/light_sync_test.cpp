// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/light_sync.h"

#include <gtest/gtest.h>

#include "../support/test_env.h"
#include "base/le.h"

namespace z310 {
namespace {

// Tests the light-sync record: its default bytes and checksum, and how LoadLightSync and
// SaveLightSync handle lightSyncData.bin in a temporary config folder. TheLightSync holds a saved
// and a working copy. A load fills both, from the file when it has the exact size and is valid,
// otherwise from the defaults, which are then written back to the file. Bytes turns a record into
// a QByteArray for comparing with file contents.
QByteArray Bytes(const LightSyncRecord& r) {
    return QByteArray(reinterpret_cast<const char*>(r.data()), static_cast<qsizetype>(r.size()));
}

TEST(LightSync, DefaultRecordAndItsChecksum) {
    const uint8_t expected[] = {0x01, 0x00, 0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x7F, 0x00, 0x00,
                                0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00,
                                0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,
                                0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x64};
    const LightSyncRecord r = DefaultLightSync();
    EXPECT_TRUE(std::equal(r.begin(), r.end(), std::begin(expected), std::end(expected)));
    EXPECT_TRUE(LightSyncValid(r));
}

class LightSyncFileTest : public ::testing::Test {
protected:
    QString File() const { return folder.ConfigPath() + "lightSyncData.bin"; }
    test::ProgramFolderScope folder;
};

TEST_F(LightSyncFileTest, MissingOrBadFilesAreRebuiltFromTheDefaults) {
    // The good record is valid but not the default, so a load that wrongly kept it would show up.
    LightSyncRecord good = DefaultLightSync();
    good[light_sync::kEffect] = 2;
    SealLightSync(good);
    QByteArray damaged = Bytes(good);
    // Changing one byte without resealing makes the copy invalid.
    damaged[5] = 0x40;
    const struct {
        const char* name;
        QByteArray file;  // empty: no file
    } cases[] = {{"missing", {}},
                 {"short", Bytes(good).left(49)},
                 {"long", Bytes(good) + QByteArray(1, '\0')},
                 {"damaged", damaged}};
    for (const auto& c : cases) {
        QFile::remove(File());
        // An empty QByteArray stands for no file, so nothing is written.
        if (!c.file.isEmpty()) test::WriteAll(File(), c.file);
        // Setting saved to the good record first shows that the load replaces it.
        TheLightSync().saved = good;
        LoadLightSync();
        EXPECT_EQ(TheLightSync().saved, DefaultLightSync()) << c.name;
        EXPECT_EQ(TheLightSync().working, DefaultLightSync()) << c.name;
        EXPECT_EQ(test::ReadAll(File()), Bytes(DefaultLightSync())) << c.name;
    }
}

TEST_F(LightSyncFileTest, AGoodFileIsTakenAndSavesRoundTrip) {
    LightSyncRecord r = DefaultLightSync();
    r[light_sync::kBrightness] = 1;
    PutLe32(r.data() + light_sync::kKindMask, 0x3);
    // The record is resealed after the edits so that the load accepts it.
    SealLightSync(r);
    test::WriteAll(File(), Bytes(r));
    LoadLightSync();
    EXPECT_EQ(TheLightSync().saved, r);
    EXPECT_EQ(TheLightSync().working, r);
    TheLightSync().saved[light_sync::kSpeed] = 0;  // checksum now stale: the save seals it
    // The save reseals the saved copy before writing, so the file is valid and still carries the
    // new speed byte.
    ASSERT_TRUE(SaveLightSync());
    const QByteArray written = test::ReadAll(File());
    ASSERT_EQ(written.size(), light_sync::kFileBytes);
    EXPECT_TRUE(LightSyncValid(
        std::span(reinterpret_cast<const uint8_t*>(written.constData()), light_sync::kFileBytes)));
    EXPECT_EQ(written[light_sync::kSpeed], 0);
}

}  // namespace
}  // namespace z310
