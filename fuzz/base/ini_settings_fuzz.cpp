// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The settings INI files ("config_main.ini", "config_Z310.ini") are outside input: any bytes
// must load, and a value set afterwards must read back as set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using z310::IniFile;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniFile ini;
    ini.LoadText(bytes);
    const char* keys[][2] = {{"Setting", "Language"},
                             {"Setting", "ActiveProfile"},
                             {"Setting", "ActivePage"},
                             {"Other", "Language"}};
    for (const auto& k : keys) {
        bool ok = false;
        ini.Value(k[0], k[1]).toInt(&ok, 10);
        ini.Has(k[0], k[1]);
    }
    // Keys and sections taken from the input itself reach the odd lines too.
    const int cut = size > 0 ? data[0] % 16 : 0;
    const QString section = QString::fromUtf8(bytes.mid(1, cut)).trimmed();
    ini.Value(section, section);
    for (const auto& k : keys) {
        ini.SetValue(k[0], k[1], "42");
        if (ini.Value(k[0], k[1]) != "42") std::abort();
    }
    return 0;
}
