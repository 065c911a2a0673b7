// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/profile_record.h"

#include <gtest/gtest.h>

#include <set>

#include "base/le.h"

namespace z310 {
namespace {

// Checks the byte layout of a profile record at fixed offsets: the default settings block, colour
// map, key blocks, names and checksums. It also tests ParseProfileFile and
// RefreshRecordBlockImages. Raw exposes the record's bytes so that GetLe16 and GetLe32 can read
// offsets directly. Each block checksum seen here is the block's byte sum plus 0x8032.
const uint8_t* Raw(const ProfileRecord& r) {
    return r.Bytes().data();
}

TEST(DefaultProfile, SettingsBlockAndChecksum) {
    ProfileRecord r;
    BuildDefaultRecord(r, 0);
    // The settings block is 24 bytes at 11644. Its first 22 bytes sum to 31 (0x1F), so its
    // checksum is 0x8032 + 0x1F = 0x8051, stored low byte first.
    const uint8_t expected[24] = {0, 0, 5, 0, 1, 8, 2, 0, 3, 0, 0,    0,
                                  0, 0, 0, 0, 0, 7, 1, 2, 1, 1, 0x51, 0x80};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(Raw(r)[11644 + i], expected[i]) << i;
}

TEST(DefaultProfile, ColourMapLightsTheDefaultKeys) {
    ProfileRecord r;
    BuildDefaultRecord(r, 0);
    const std::set<int> lit = {19, 20, 28, 29, 37, 38, 46, 47, 50, 55, 56, 57, 58, 64, 65, 66};
    // The colour map is 72 entries at 11668, with 16 keys lit at 8. That gives a checksum of
    // 0x8032 + 128 at 11740.
    for (int e = 0; e < 72; ++e) EXPECT_EQ(Raw(r)[11668 + e], lit.count(e) ? 8 : 0) << e;
    EXPECT_EQ(GetLe16(Raw(r) + 11740), 0x8032 + 16 * 8);
}

TEST(DefaultProfile, EveryKeyIsOff) {
    ProfileRecord r;
    BuildDefaultRecord(r, 0);
    for (int k = 0; k < 4; ++k) {
        // Key images lie 256 apart from 10620, and key records lie 300 apart from 1084. Each
        // record is 46 zero bytes followed by the first 254 bytes of the image, and the image's
        // checksum is 0x8032 + 0x55.
        const uint8_t* image = Raw(r) + 10620 + 256 * k;
        const uint8_t* record = Raw(r) + 1084 + 300 * k;
        EXPECT_EQ(image[0], 0x07);
        EXPECT_EQ(image[1], 0x4D);
        EXPECT_EQ(image[2], 0x01);
        for (int i = 3; i < 254; ++i) ASSERT_EQ(image[i], 0) << k << ' ' << i;
        EXPECT_EQ(GetLe16(image + 254), 0x8032 + 0x07 + 0x4D + 0x01);
        for (int i = 0; i < 46; ++i) ASSERT_EQ(record[i], 0) << k << ' ' << i;
        for (int i = 0; i < 254; ++i) ASSERT_EQ(record[46 + i], image[i]) << k << ' ' << i;
    }
}

TEST(DefaultProfile, NamesRepeatValuesAndRecordChecksums) {
    // Sum of every byte of PROFILE1 is 3016; each later digit adds one.
    const struct {
        int index;
        const char16_t* name;
        uint16_t checksum;
    } cases[] = {
        {0, u"PROFILE1", 0x9748}, {1, u"PROFILE2", 0x9749}, {2, u"PROFILE3", 0x974A},
        {3, u"PROFILE4", 0x974B}, {4, u"PROFILE5", 0x974C},
    };
    for (const auto& c : cases) {
        ProfileRecord r;
        // programPath is prefilled with 0x33 before the build, and the checks below then expect
        // bytes 16 to 1083 to be zero.
        r.programPath.fill(0x33);
        BuildDefaultRecord(r, c.index);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(GetLe16(Raw(r) + 2 * i), c.name[i]) << c.index;
        for (int i = 16; i < 1084; ++i) ASSERT_EQ(Raw(r)[i], 0) << c.index << ' ' << i;
        EXPECT_EQ(GetLe32(Raw(r) + 11742), 1u);
        EXPECT_EQ(GetLe32(Raw(r) + 11746), 31u);
        EXPECT_EQ(Raw(r)[11750], 0);
        // The record checksum at 11751 rises by one with each later profile digit.
        EXPECT_EQ(GetLe16(Raw(r) + 11751), c.checksum) << c.index;
    }
}

TEST(ProfileFileParse, AcceptsOnlyExactSealedRecords) {
    ProfileRecord good;
    BuildDefaultRecord(good, 2);
    std::vector<uint8_t> bytes(good.Bytes().begin(), good.Bytes().end());

    ProfileRecord out;
    ASSERT_TRUE(ParseProfileFile(bytes, out));
    EXPECT_EQ(out, good);

    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);  // the checksum over the first 11751 bytes still holds
    EXPECT_FALSE(ParseProfileFile(longer, out));
    // The record is 11753 bytes, so dropping the last byte is refused. The flipped offsets include
    // both checksum bytes at 11751 and 11752.
    EXPECT_FALSE(ParseProfileFile(std::span(bytes).first(11752), out));
    for (size_t at :
         {size_t{0}, size_t{42}, size_t{6000}, size_t{11750}, size_t{11751}, size_t{11752}}) {
        std::vector<uint8_t> flipped = bytes;
        flipped[at] ^= 0x10;
        EXPECT_FALSE(ParseProfileFile(flipped, out)) << at;
    }
}

TEST(BlockImages, RefreshCopiesKeyBlocksAndSealsEverything) {
    ProfileRecord r;
    BuildDefaultRecord(r, 0);
    r.settingsBlock[2] = 3;
    r.colourMap[0] = 0x11;
    r.macroKeys[1].block = MakeKeyFunctionBlock(6, 0x24, 0, 2, {0x0100, 0x0006});
    // The refresh copies key 1's block into its image and reseals the settings block, the colour
    // map and the record. Key 1's image checksum is 0x8032 + 6 + 0x24 + 2 + 0x01 + 0x06.
    RefreshRecordBlockImages(r);
    EXPECT_TRUE(BlockSealed(r.settingsBlock));
    EXPECT_TRUE(BlockSealed(r.colourMap));
    EXPECT_EQ(r.keyBlockImages[1].block, r.macroKeys[1].block);
    EXPECT_EQ(GetLe16(r.keyBlockImages[1].checksum.data()), 0x8032 + 6 + 0x24 + 2 + 0x01 + 0x06);
    EXPECT_EQ(GetLe16(r.checksum.data()), RecordChecksum(r));
}

}  // namespace
}  // namespace z310
