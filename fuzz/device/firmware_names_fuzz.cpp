// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Firmware image names and images: the name's pattern (version and total), the loader and
// the header check must take anything. The first line of the input is the name, the rest
// the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "device/firmware_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace z310;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = bytes.indexOf('\n');
    const QString name = QString::fromUtf8(newline < 0 ? bytes : bytes.left(newline));
    int version = -2, total = -2;
    const bool parsed = ParseKeyboardFirmwareName(name, &version, &total);
    if (parsed != (version >= 0) || total < -1 || total > 0xFFFF) std::abort();

    const QByteArray image = newline < 0 ? QByteArray() : bytes.mid(newline + 1);
    auto buffer = std::make_unique<FirmwareBuffer>();
    const bool failed = LoadFirmware(name, reinterpret_cast<const uint8_t*>(image.constData()),
                                     static_cast<int>(image.size()), *buffer);
    if (!failed) {
        buffer->EndAddress();
        CheckFirmwareHeader(*buffer, QStringLiteral("XJ-5294-QB4716D"), parsed ? version : 6);
    }
    return 0;
}
