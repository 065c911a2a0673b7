// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include "platform/program_identity.h"

namespace z310 {

// The folders desktop entries are read from: XDG_DATA_HOME, then XDG_DATA_DIRS, each with
// its "applications" folder, as the desktop entry rules default them.
QStringList ApplicationFolders();

// What a window known only by its Wayland application id stands for, for ProgramMatches:
// the id as a program's file name, and the command of the desktop entry the id names (a
// path where the entry gives one, else a file name). Nothing for an id that could not be a
// desktop-file id: it must never reach outside the folders.
ProgramIdentity AppIdIdentity(const QString& appId, const QStringList& applicationFolders);

// The program an Exec line of a desktop entry runs: its first word, unquoted, past "env"
// and its assignments; empty when there is none.
QString ExecProgram(const QString& exec);

}  // namespace z310
