// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

namespace z310::skingen {

// Everything: the description files with their pictures below PROGRAM_FOLDER/skins, the
// pictures loaded by fixed name and the tray icons in the program folder.
bool WriteSkinSet(const QString& programFolder);

}  // namespace z310::skingen
