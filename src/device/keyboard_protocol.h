// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/checksum.h"

// The keyboard's wire protocol, shared by the device class and the virtual keyboard.
namespace z310::kbd {

inline constexpr int kVendorId = 0x3D7C;
inline constexpr int kProductId = 0x2F6D;
inline constexpr int kUsagePage = 0xFF19;
inline constexpr int kUsage = 0xFF19;
inline constexpr int kReportLength = 64;  // input and output, report id included
inline constexpr int kReportId = 8;
inline constexpr int kInputDataBytes = kReportLength - 1;
inline constexpr int kMaxChunk = 59;

// A block of count bytes goes in reports of at most kMaxChunk bytes: send(offset, length)
// for each, in order, until one fails.
template <class SendChunk>
bool ForEachChunk(int count, SendChunk send) {
    for (int done = 0; done < count;) {
        const int chunk = std::min(count - done, kMaxChunk);
        if (!send(done, chunk)) return false;
        done += chunk;
    }
    return true;
}
inline constexpr int kMinFirmwareVersion = 6;
inline constexpr int kMaxFirmwareVersion = 153;

// Output report layout.
inline constexpr int kOutCommand = 1;
inline constexpr int kOutParamLow = 2;
inline constexpr int kOutParamHigh = 3;
inline constexpr int kOutLength = 4;
inline constexpr int kOutPayload = 5;

// Input report layout, after the report id.
inline constexpr int kInCode = 0;
inline constexpr int kInParamLow = 1;
inline constexpr int kInParamHigh = 2;
inline constexpr int kInLength = 3;
inline constexpr int kInPayload = 4;
inline constexpr int kInSettings = 1;  // code 1 carries the 22 settings bytes from here

// The keyboard's memory: settings block at 0, colour map at 256, key block images at 384.
inline constexpr int kMemorySize = 1408;

enum Command : uint8_t {
    kCmdStateRequest = 0x01,
    kCmdBeginWrite = 0x02,
    kCmdReadBlock = 0x03,
    kCmdWriteKeyBlock = 0x04,
    kCmdWriteSettings = 0x05,
    kCmdEndWrite = 0x07,
    kCmdPreviewBegin = 0x21,
    kCmdPreviewEnd = 0x22,
    kCmdPreviewStop = 0x23,
    kCmdFactoryReset = 0x71,
};

enum EventCode : uint8_t {
    kEvtSettings = 0x01,
    kEvtReadReply = 0x03,
    kEvtKeyAction = 0x11,
    kEvtReloadRequest = 0x72,
};

// Feature reports: id and payload length (without the id byte).
struct FeatureReport {
    uint8_t id;
    uint16_t length;
};
inline constexpr FeatureReport kFeatLayoutInfo{16, 7};
inline constexpr FeatureReport kFeatKeyPositions{17, 256};
inline constexpr FeatureReport kFeatSecondMatrix{18, 256};  // at most 8 x 32
inline constexpr FeatureReport kFeatLedColours{19, 8 * 32 * 3 + 5};
inline constexpr FeatureReport kFeatSettings{20, 24};
inline constexpr FeatureReport kFeatColourMap{21, 74};
inline constexpr FeatureReport kFeatStatus{22, 1};
inline constexpr FeatureReport kFeatPreviewColours{32, 72};
inline constexpr FeatureReport kFeatBootData{5, 134};
inline constexpr FeatureReport kFeatBootCommand{6, 7};

inline constexpr FeatureReport kFeatureReports[] = {
    kFeatLayoutInfo, kFeatKeyPositions, kFeatSecondMatrix,   kFeatLedColours, kFeatSettings,
    kFeatColourMap,  kFeatStatus,       kFeatPreviewColours, kFeatBootData,   kFeatBootCommand,
};

// Boot loader: eight handshake reports on id 6 open it, then commands travel on id 5.
inline constexpr int kBootCommandReportId = kFeatBootCommand.id;
inline constexpr int kBootDataReportId = kFeatBootData.id;
inline constexpr int kBootHandshakeLength = kFeatBootCommand.length + 1;  // report id included
inline constexpr int kBootReportLength = kFeatBootData.length + 1;        // report id included

// Boot report layout.
inline constexpr int kBootCommandByte = 1;
inline constexpr int kBootStatusByte = 2;   // request: 0, or kBootRestartRequest; reply: status
inline constexpr int kBootAddressByte = 3;  // little-endian
inline constexpr int kBootLengthByte = 5;
inline constexpr int kBootDataByte = 6;
inline constexpr int kBootChecksumByte = 134;  // 8-bit sum of the bytes before it
inline constexpr int kBootMaxData = 128;
inline constexpr uint8_t kBootRestartRequest = 0x32;
static_assert(kBootDataByte + kBootMaxData == kBootChecksumByte);
static_assert(kBootChecksumByte + 1 == kBootReportLength);

// The 8-bit sum that closes every boot report, over the bytes before it.
constexpr uint8_t BootReportChecksum(const uint8_t* report) {
    return static_cast<uint8_t>(ByteSum(std::span<const uint8_t>(report, kBootChecksumByte), 0));
}

enum BootCommandCode : uint8_t {
    kBootStart = 0x80,
    kBootErase = 0x81,
    kBootWrite = 0x82,
    kBootVerify = 0x83,
    kBootRestart = 0x84,
};

// The handshake after the report id: one opening report, then the eight keys in order.
inline constexpr int kBootKeyCount = 8;
inline constexpr uint8_t kBootOpening[kBootHandshakeLength - 1] = {0xB0, 0x07, 0x5A, 0x31,
                                                                   0x30, 0x4C, 0x44};
inline constexpr uint8_t kBootKeys[kBootKeyCount][kBootHandshakeLength - 1] = {
    {0x3D, 0x7C, 0x2F, 0x6D, 0x01, 0x9E, 0x42}, {0xC6, 0x13, 0x58, 0xA7, 0x02, 0x6B, 0xF0},
    {0x71, 0xE4, 0x0D, 0x92, 0x03, 0x3A, 0x85}, {0x1F, 0xB9, 0x64, 0x2C, 0x04, 0xD7, 0x5E},
    {0xA8, 0x47, 0xE2, 0x19, 0x05, 0x8C, 0x36}, {0x5B, 0xF3, 0x90, 0x7E, 0x06, 0x21, 0xCA},
    {0xE9, 0x2A, 0xB5, 0x43, 0x07, 0x6F, 0x18}, {0x84, 0x5D, 0x1C, 0xF6, 0x08, 0xA3, 0x7B},
};

}  // namespace z310::kbd
