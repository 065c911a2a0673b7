// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

namespace z310::ctl {

inline constexpr const char* kUdevRuleName = "69-corvanta-z310.rules";

// What every command says when the keyboard's node may not be opened.
inline QString PermissionDeniedText() {
    return QStringLiteral(
               "permission denied: install the udev rule %1 (sudo cmake --install build) and "
               "plug the keyboard in again")
        .arg(QLatin1String(kUdevRuleName));
}

}  // namespace z310::ctl
