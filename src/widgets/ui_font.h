// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>

namespace z310 {

// The interface font face for the active table among the installed families: its preferred
// face, else its second face, else the system table's two faces, else the universal face.
// Where none of those is installed (the Windows faces of the tables rarely are): the
// desktop's own face when it writes the table's script, else the first installed family
// that does, so that no text shows as boxes.
QString ChooseUiFontFace(const QStringList& installed, int activeLanguage, int systemLanguage,
                         const QString& desktopFace);

}  // namespace z310
