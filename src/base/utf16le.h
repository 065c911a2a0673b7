// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/le.h"

namespace z310 {

// Fixed-size UTF-16LE text fields inside records: `units` code units, the last of which
// is always kept as the terminator.

// The text up to the first terminator, never reading past unit units - 2.
inline std::u16string ReadUtf16Le(const uint8_t* field, int units) {
    std::u16string text;
    for (int i = 0; i + 1 < units; ++i) {
        const char16_t c = static_cast<char16_t>(GetLe16(field + 2 * i));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

// Zero-fills the field and stores at most units - 1 code units of text.
inline void WriteUtf16Le(uint8_t* field, int units, std::u16string_view text) {
    std::memset(field, 0, static_cast<size_t>(units) * 2);
    const size_t n = std::min(text.size(), static_cast<size_t>(std::max(units - 1, 0)));
    for (size_t i = 0; i < n; ++i) PutLe16(field + 2 * i, static_cast<uint16_t>(text[i]));
}

// A writable view of one such field, as the device hands record parts to the shell.
class Utf16Field {
public:
    Utf16Field() = default;
    Utf16Field(uint8_t* field, int units) : field_(field), units_(units) {}

    explicit operator bool() const { return field_ != nullptr; }
    int Units() const { return units_; }
    std::u16string Text() const { return field_ ? ReadUtf16Le(field_, units_) : std::u16string(); }
    void SetText(std::u16string_view text) {
        if (field_) WriteUtf16Le(field_, units_, text);
    }

private:
    uint8_t* field_ = nullptr;
    int units_ = 0;
};

}  // namespace z310
