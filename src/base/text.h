// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

namespace z310 {

// printf-style formatting into a text; %s takes a UTF-8 C string.
QString FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Hexadecimal version: 0x0105 gives "1.05", 0x1234 gives "12.34".
QString VersionText(int version);

}  // namespace z310
