// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/hid_descriptor.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/virtual_keyboard.h"

namespace z310 {
namespace {

TEST(ReportDescriptor, VirtualKeyboardCaps) {
    HidIdentity id;
    ASSERT_TRUE(ParseReportDescriptor(sim::VirtualKeyboard::ReportDescriptor(), id));
    EXPECT_EQ(id.usagePage, 0xFF19);
    EXPECT_EQ(id.usage, 0xFF19);
    EXPECT_EQ(id.inputReportLength, 64);
    EXPECT_EQ(id.outputReportLength, 64);
    EXPECT_EQ(id.inputReportIds, std::vector<int>{8});
    EXPECT_EQ(id.outputReportIds, std::vector<int>{8});
    for (int f : {16, 17, 18, 19, 20, 21, 22, 32, 5, 6})
        EXPECT_NE(std::find(id.featureReportIds.begin(), id.featureReportIds.end(), f),
                  id.featureReportIds.end())
            << f;
}

TEST(ReportDescriptor, BootKeyboardWithoutReportIds) {
    // A standard boot keyboard: 8-byte input report, 1-byte LED output report, no ids.
    const std::vector<uint8_t> d = {
        0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15,
        0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08,
        0x81, 0x01, 0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91,
        0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00,
        0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};
    HidIdentity id;
    ASSERT_TRUE(ParseReportDescriptor(d, id));
    EXPECT_EQ(id.usagePage, 0x01);
    EXPECT_EQ(id.usage, 0x06);
    EXPECT_EQ(id.inputReportLength, 9);  // 8 bytes and the id byte the platform counts
    EXPECT_EQ(id.outputReportLength, 2);
    EXPECT_EQ(id.inputReportIds, std::vector<int>{0});
}

TEST(ReportDescriptor, MalformedIsRejected) {
    const std::vector<std::vector<uint8_t>> bad = {
        {0x06, 0x19},                    // item cut short
        {0x06, 0x19, 0xFF, 0xA1, 0x01},  // collection never closed
        {0xC0},                          // end without collection
        {0x05, 0x01, 0x09, 0x06, 0xB4},  // pop without push
    };
    for (const auto& d : bad) {
        HidIdentity id;
        EXPECT_FALSE(ParseReportDescriptor(d, id));
    }
}

}  // namespace
}  // namespace z310
