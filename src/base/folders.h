// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

#include "base/paths.h"

namespace z310 {

inline QString ProgramFolder() {
    return ExeFolder();
}
inline QString SkinFolder() {
    return ExeFolder() + QStringLiteral("skins/");
}
inline QString ConfigFolder() {
    return SettingsFolder();
}

}  // namespace z310
