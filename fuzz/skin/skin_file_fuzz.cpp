// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Skin description files are outside input: the INI reader, the element-line grammar and the
// placing of elements must take any bytes.
#include <cstddef>
#include <cstdint>

#include "skin/skin_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    z310::ProfileIni ini;
    ini.LoadText(bytes);
    const int offsetX = z310::ParseIniInt(ini.Value("SCREEN", "OffsetX"), 0);
    const int offsetY = z310::ParseIniInt(ini.Value("SCREEN", "OffsetY"), 0);
    uint32_t key = 0;
    z310::ParseTransparentColor(ini.Value("SCREEN", "TransparentColor"), &key);
    // The picture size comes from the input too, so edges near every limit are reached.
    const int width = size > 0 ? data[0] * 8 : 1;
    const int height = size > 1 ? data[1] * 8 : 1;
    for (const auto& entry : ini.SectionEntries("BUTTONPOS")) {
        if (const auto line = z310::ParseElementLine(entry.second)) {
            const z310::ElementGeometry g =
                z310::PlaceElement(*line, offsetX, offsetY, width, height);
            if (g.body.right >= width && width > 0) __builtin_trap();
        }
    }
    z310::ParseElementLine(QString::fromUtf8(bytes));
    return 0;
}
