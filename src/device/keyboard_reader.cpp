// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "device/keyboard_reader.h"

#include <algorithm>
#include <span>

#include "base/le.h"
#include "device/keyboard_identity.h"
#include "device/keyboard_layout.h"
#include "device/keyboard_protocol.h"
#include "platform/hid_transport.h"

namespace z310 {

namespace {
// Maps the result of a seal check to the read's checksum state.
KeyboardRead::Checksum Sealed(bool holds) {
    return holds ? KeyboardRead::Checksum::Holds : KeyboardRead::Checksum::Fails;
}
}  // namespace

KeyboardReader::KeyboardReader() : TClassDevice(kbd::kVendorId, kbd::kProductId) {}

int KeyboardReader::OutputReportId() const {
    return kbd::kReportId;
}

int KeyboardReader::MinFirmwareVersion() const {
    return kbd::kMinFirmwareVersion;
}

int KeyboardReader::MaxFirmwareVersion() const {
    return kbd::kMaxFirmwareVersion;
}

// Both conditions are required: the device must be plugged in and show no mismatch reason.
bool KeyboardReader::MatchHidDevice(const HidDevice& device) const {
    return device.IsPluggedIn() && KeyboardInterfaceMismatch(device.Identity()).isEmpty();
}

// Only settings reports and read replies are kept, in this reader's own settingsReport_ and
// image_; every other accepted report is ignored.
bool KeyboardReader::OnInputReport(int reportId, const uint8_t* data, int size) {
    if (reportId != kbd::kReportId || size != kbd::kInputDataBytes) return false;
    if (data[kbd::kInCode] == kbd::kEvtSettings) {
        settingsReport_.assign(data + kbd::kInSettings,
                               data + kbd::kInSettings + settings_block::kBytes);
    } else if (data[kbd::kInCode] == kbd::kEvtReadReply) {
        const int count = std::min<int>(data[kbd::kInLength], kbd::kMaxChunk);
        image_.StoreReadReply(GetLe16(data + kbd::kInParamLow),
                              std::span<const uint8_t>(data + kbd::kInPayload,
                                                       static_cast<size_t>(count)));
    }
    return true;
}

// Sends param 0 with no payload. ok reflects only whether SendCommand succeeded.
KeyboardRead KeyboardReader::Command(uint8_t command, const QString& name) {
    KeyboardRead r;
    r.name = name;
    r.ok = SendCommand(command, 0, nullptr, 0);
    if (!r.ok) r.note = QStringLiteral("not acknowledged");
    return r;
}

KeyboardRead KeyboardReader::StateRequest() {
    // With the old report cleared first, r.bytes stays empty unless a settings report is taken in
    // between.
    settingsReport_.clear();
    KeyboardRead r = Command(kbd::kCmdStateRequest, QStringLiteral("command 0x01 state request"));
    r.asked = settings_block::kBytes;
    r.bytes = settingsReport_;
    if (r.ok && r.bytes.empty()) r.note = QStringLiteral("acknowledged without settings");
    return r;
}

// asked records the length requested; the bytes are kept only when the read succeeds.
KeyboardRead KeyboardReader::Feature(int reportId, int length, const QString& name) {
    KeyboardRead r;
    r.name = QStringLiteral("feature %1 %2").arg(reportId).arg(name);
    r.asked = length;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    r.ok = ReadFeature(reportId, bytes.data(), length);
    if (r.ok)
        r.bytes = std::move(bytes);
    else
        r.note = QStringLiteral("refused");
    return r;
}

// The replies land in image_ through OnInputReport.
bool KeyboardReader::ReadMemory(int address, int count) {
    return kbd::ForEachChunk(count, [&](int done, int chunk) {
        return SendCommand(kbd::kCmdReadBlock, static_cast<uint16_t>(address + done), nullptr,
                           chunk);
    });
}

// The range in the name includes both ends: address 0 with size 24 gives "memory 0..23". The bytes
// are copied from region only when ok.
KeyboardRead KeyboardReader::MemoryRead(const QString& name, int address, const uint8_t* region,
                                        int size, bool ok) {
    KeyboardRead r;
    r.name = QStringLiteral("memory %1..%2 %3").arg(address).arg(address + size - 1).arg(name);
    r.asked = size;
    r.ok = ok;
    if (ok)
        r.bytes.assign(region, region + size);
    else
        r.note = QStringLiteral("a read was not acknowledged");
    return r;
}

std::vector<KeyboardRead> KeyboardReader::ReadAll() {
    std::vector<KeyboardRead> reads;
    // An unopened or unsupported device yields an empty list. Otherwise there are 12 entries plus
    // one per macro key.
    if (!IsOpen() || !supported) return reads;
    reads.push_back(StateRequest());
    reads.push_back(StateRequest());

    LedLayout layout;
    KeyboardRead info = Feature(kbd::kFeatLayoutInfo.id, LedLayout::kInfoBytes,
                                QStringLiteral("layout info"));
    if (info.ok) {
        // The bytes are clamped before any size below is taken from them, just as ReadLedLayout
        // does.
        std::copy(info.bytes.begin(), info.bytes.end(), layout.info.begin());
        layout.ClampInfo();
        info.note = QStringLiteral("%1 x %2 LEDs, second matrix %3 x %4")
                        .arg(layout.Rows())
                        .arg(layout.Columns())
                        .arg(layout.SecondRows())
                        .arg(layout.SecondColumns());
    }
    reads.push_back(info);
    // All four dimensions must be nonzero after clamping before the other layout reports are read.
    const bool dimensions = info.ok && layout.HasAllDimensions();
    // Without usable dimensions, each layout report gets an entry saying it was skipped, and no
    // read is made.
    const auto layoutRead = [&](int id, int length, const QString& name) {
        if (dimensions) return Feature(id, length, name);
        KeyboardRead skipped;
        skipped.name = QStringLiteral("feature %1 %2").arg(id).arg(name);
        skipped.note = QStringLiteral("not read: the layout info has no usable dimensions");
        return skipped;
    };
    reads.push_back(layoutRead(kbd::kFeatKeyPositions.id, LedLayout::kPositionEntries,
                               QStringLiteral("key positions")));
    // The colour length comes from the clamped dimensions, not from the fixed report length.
    reads.push_back(layoutRead(kbd::kFeatLedColours.id, layout.ColourBytes(),
                               QStringLiteral("LED colours")));
    reads.push_back(layoutRead(kbd::kFeatSecondMatrix.id, layout.SecondBytes(),
                               QStringLiteral("second matrix")));

    reads.push_back(Command(kbd::kCmdPreviewStop, QStringLiteral("command 0x23 end of preview")));
    reads.push_back(StateRequest());
    KeyboardRead settings = Feature(kbd::kFeatSettings.id, kbd::kFeatSettings.length,
                                    QStringLiteral("settings block"));
    // The checksum is judged only for bytes that were actually read.
    if (settings.ok) settings.checksum = Sealed(BlockSealed(settings.bytes));
    reads.push_back(settings);
    KeyboardRead colours = Feature(kbd::kFeatColourMap.id, kbd::kFeatColourMap.length,
                                   QStringLiteral("colour map"));
    if (colours.ok) colours.checksum = Sealed(BlockSealed(colours.bytes));
    reads.push_back(colours);

    // All key blocks come from one read and are then split into an entry per key. Every one of
    // those entries shares that single read's ok flag.
    const bool keys = ReadMemory(DeviceImage::kKeyBlocksAddress, DeviceImage::kKeyBlocksSize);
    for (int k = 0; k < kMacroKeyCount; ++k) {
        const KeyBlockImage& image = image_.keyBlockImages[static_cast<size_t>(k)];
        // Key k's entry starts at kKeyBlocksAddress + k × kSize and shows the image's bytes as
        // stored in image_.
        KeyboardRead r = MemoryRead(QStringLiteral("key block image %1").arg(k + 1),
                                    DeviceImage::kKeyBlocksAddress + k * KeyBlockImage::kSize,
                                    reinterpret_cast<const uint8_t*>(&image),
                                    KeyBlockImage::kSize, keys);
        if (keys) r.checksum = Sealed(KeyBlockImageSealed(image));
        reads.push_back(r);
    }
    // The settings block and colour map are read again from memory, so they can be compared with
    // the feature reads above.
    const bool block = ReadMemory(DeviceImage::kSettingsAddress, settings_block::kBlockSize);
    KeyboardRead memorySettings =
        MemoryRead(QStringLiteral("settings block"), DeviceImage::kSettingsAddress,
                   image_.settingsBlock.data(), settings_block::kBlockSize, block);
    if (block) memorySettings.checksum = Sealed(BlockSealed(image_.settingsBlock));
    reads.push_back(memorySettings);
    const bool map = ReadMemory(DeviceImage::kColourMapAddress, kColourMapBlockSize);
    KeyboardRead memoryColours =
        MemoryRead(QStringLiteral("colour map"), DeviceImage::kColourMapAddress,
                   image_.colourMap.data(), kColourMapBlockSize, map);
    if (map) memoryColours.checksum = Sealed(BlockSealed(image_.colourMap));
    reads.push_back(memoryColours);
    return reads;
}

}  // namespace z310
