// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "device/firmware_carried.h"

#include "base/plain_message.h"
#include "base/text.h"
#include "device/class_device5294.h"
#include "device/firmware_image.h"

namespace z310 {

namespace {
// Null selects the built-in image; SetCarriedFirmware installs or removes an override without
// taking ownership.
const CarriedFirmware* g_carried = nullptr;
}  // namespace

// Returns a copy of the installed override, or else the compiled-in name, bytes and size.
CarriedFirmware TheCarriedFirmware() {
    if (g_carried) return *g_carried;
    return {QString::fromLatin1(kCarriedFirmwareName), kCarriedFirmwareBytes.data(),
            kCarriedFirmwareSize};
}

void SetCarriedFirmware(const CarriedFirmware* firmware) {
    g_carried = firmware;
}

// The image is taken only when its name parses and the version lies within the keyboard's
// inclusive min..max range. Otherwise the firmware information is cleared and a message names the
// model and the image.
void RegisterCarriedFirmware(TClassDevice5294& keyboard) {
    const CarriedFirmware carried = TheCarriedFirmware();
    int version = -1;
    if (keyboard.ParseFirmwareFileName(carried.name, &version, nullptr) &&
        version >= keyboard.MinFirmwareVersion() && version <= keyboard.MaxFirmwareVersion()) {
        keyboard.firmwareName = carried.name;
        keyboard.firmwareImageVersion = version;
        keyboard.firmwareImage = carried.bytes;
        keyboard.firmwareImageSize = carried.size;
        return;
    }
    // The call is qualified so the base reset runs; the keyboard's override would call this
    // function again.
    keyboard.TClassDevice::ResetFirmwareInfo();
    ShowPlainMessage(FormatText("%s, \"%s\" define Error!",
                                keyboard.ModelName().toUtf8().constData(),
                                carried.name.toUtf8().constData()));
}

// LoadFirmware counts as successful when it returns false. The checks short-circuit in order, and
// the header is checked only when FirmwareKind is 3, the value this keyboard returns. On any
// failure outVersion gets -1.
bool CheckFirmwareUpdate(TClassDevice5294& keyboard, FirmwareBuffer& buffer, int* outVersion) {
    int version = -1;
    int total = -1;
    const bool ok = !LoadFirmware(keyboard.firmwareName, keyboard.firmwareImage,
                                  keyboard.firmwareImageSize, buffer) &&
                    keyboard.ParseFirmwareFileName(keyboard.firmwareName, &version, &total) &&
                    total == buffer.total &&
                    (keyboard.FirmwareKind() != 3 ||
                     CheckFirmwareHeader(buffer, keyboard.FirmwareIdentity(), version));
    if (outVersion) *outVersion = ok ? version : -1;
    return ok;
}

}  // namespace z310
