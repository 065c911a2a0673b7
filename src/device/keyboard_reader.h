// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "device/class_device.h"
#include "model/device_image.h"

namespace z310 {

// One read of a diagnosis: a state request, a feature report or a stretch of memory.
struct KeyboardRead {
    enum class Checksum { None, Holds, Fails };
    QString name;
    int asked = 0;  // bytes asked for
    bool ok = false;
    std::vector<uint8_t> bytes;  // what came back
    Checksum checksum = Checksum::None;
    QString note;  // why it was not made, or what it means
};

// A device object that only reads: it connects to the keyboard's vendor interface as the
// program does, but synchronises nothing, keeps its own copy of the memory it reads and
// never sends a report that changes the keyboard (no write, preview, reset or boot loader).
class KeyboardReader final : public TClassDevice {
public:
    KeyboardReader();

    bool OnInputReport(int reportId, const uint8_t* data, int size) override;
    int OutputReportId() const override;
    bool MatchHidDevice(const HidDevice& device) const override;
    void DeleteSettingsFiles() override {}
    QString DeviceImageFile() const override { return {}; }
    QString ModelName() const override { return QStringLiteral("Z310"); }
    int LightSyncKinds() const override { return 0; }
    int MinFirmwareVersion() const override;
    int MaxFirmwareVersion() const override;
    QString ProfileFileExtension() const override { return {}; }

    // The reads the connection makes, in its order (state requests, LED layout, end of
    // preview, state request, settings and colour-map features, key blocks), then the
    // settings block and colour map through memory reads. Nothing is sent unless the
    // firmware is supported.
    std::vector<KeyboardRead> ReadAll();

private:
    KeyboardRead StateRequest();
    KeyboardRead Command(uint8_t command, const QString& name);
    KeyboardRead Feature(int reportId, int length, const QString& name);
    // Memory through command 0x03, in chunks as the connection reads it.
    bool ReadMemory(int address, int count);
    KeyboardRead MemoryRead(const QString& name, int address, const uint8_t* region, int size,
                            bool ok);

    DeviceImage image_;
    std::vector<uint8_t> settingsReport_;
};

}  // namespace z310
