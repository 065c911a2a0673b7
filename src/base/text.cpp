// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "base/text.h"

#include <cstdarg>

namespace z310 {

QString FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    QString text = QString::vasprintf(format, args);
    va_end(args);
    return text;
}

QString VersionText(int version) {
    // Only the low 16 bits count, so -1 reads as 0xFFFF and gives "FF.FF".
    const unsigned v = static_cast<unsigned>(version) & 0xFFFF;
    static const char kDigits[] = "0123456789ABCDEF";
    QString text;
    // The leading digit appears only from 0x1000 up, so 0x0A05 gives "A.05" with nothing in front.
    if (v >= 0x1000) text += QChar(kDigits[(v >> 12) & 0xF]);
    text += QChar(kDigits[(v >> 8) & 0xF]);
    text += QChar('.');
    text += QChar(kDigits[(v >> 4) & 0xF]);
    text += QChar(kDigits[v & 0xF]);
    return text;
}

}  // namespace z310
