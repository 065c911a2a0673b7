// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <array>

namespace z310 {

// The keys of the keyboard picture by key name index, which is also the key's entry in the
// keyboard's LED position table.
inline constexpr int kKeyNameCount = 126;
extern const std::array<const char*, kKeyNameCount> kKeyNames;

// The index of a picture element's name, -1 for any other element.
int KeyNameIndex(const QString& element);

// The indicators of the picture in the order the keyboard reports their state.
inline constexpr int kIndicatorCount = 5;
extern const std::array<const char*, kIndicatorCount> kIndicatorNames;

// Picture elements kept but never shown (beside the indicators).
inline constexpr int kHiddenExtraKeyCount = 9;
extern const std::array<const char*, kHiddenExtraKeyCount> kHiddenExtraKeys;

}  // namespace z310
