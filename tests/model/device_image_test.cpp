// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/device_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace z310 {
namespace {

// Tests DeviceImage, the in-memory image of keyboard memory that read replies fill. It checks
// which address ranges a reply may land in, which block field an address reaches, and whether
// Sealed tracks every block checksum after SetFrom copies a default profile. A reply is stored
// only when it lies wholly inside one region, and a refused reply leaves the image byte-for-byte
// unchanged.
TEST(DeviceImage, ReadRepliesLandOnlyInsideOneRegion) {
    const struct {
        int address, count;
        bool stored;
    } cases[] = {
        {0, 24, true},   {20, 10, false}, {23, 1, true},    {24, 1, false},
        {256, 59, true}, {315, 15, true}, {300, 31, false}, {255, 2, false},
        {384, 59, true}, {1400, 8, true}, {1404, 8, false}, {330, 54, false},
    };
    // The cases bound the regions. {20,10} runs past the end at 24 and {255,2} straddles 256, so
    // both are refused. {315,15} ends exactly at 330 and is stored, and {1400,8} ends at 1408
    // while {1404,8} runs past it.
    for (const auto& c : cases) {
        DeviceImage image;
        const std::vector<uint8_t> data(static_cast<size_t>(c.count), 0xA5);
        EXPECT_EQ(image.StoreReadReply(c.address, data), c.stored) << c.address << '+' << c.count;
        const DeviceImage untouched;
        // Comparing against a fresh image with memcmp shows that a stored reply changed some byte
        // and a refused one changed none.
        EXPECT_EQ(std::memcmp(&image, &untouched, sizeof image) != 0, c.stored) << c.address;
    }
}

TEST(DeviceImage, RegionsMapToTheirBlocks) {
    DeviceImage image;
    const std::vector<uint8_t> one = {0x5A};
    ASSERT_TRUE(image.StoreReadReply(256, one));
    EXPECT_EQ(image.colourMap[0], 0x5A);
    // 384 + 256 * 2 + 255 is the last byte of key block 2's 256-byte image, which is the second
    // checksum byte.
    ASSERT_TRUE(image.StoreReadReply(384 + 256 * 2 + 255, one));
    EXPECT_EQ(image.keyBlockImages[2].checksum[1], 0x5A);
    ASSERT_TRUE(image.StoreReadReply(23, one));
    EXPECT_EQ(image.settingsBlock[23], 0x5A);
}

TEST(DeviceImage, SealedFollowsEveryBlockChecksum) {
    ProfileRecord profile;
    BuildDefaultRecord(profile, 0);
    DeviceImage image;
    image.SetFrom(profile);
    EXPECT_TRUE(image.Sealed());
    image.keyBlockImages[3].block.bytes[100] ^= 1;
    EXPECT_FALSE(image.Sealed());
    // SetFrom is called again so that only the colour map flip decides the second check.
    image.SetFrom(profile);
    image.colourMap[73] ^= 1;
    EXPECT_FALSE(image.Sealed());
}

}  // namespace
}  // namespace z310
