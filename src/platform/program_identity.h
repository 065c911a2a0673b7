// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <functional>

namespace z310 {

// What a running program is, for matching it against the program paths of the profiles.
struct ProgramIdentity {
    QString executable;  // /proc/PID/exe
    // Programs run through a Windows compatibility layer: the .exe files of the command
    // line, as Unix paths where the drive could be mapped ... (for a window known only by
    // its Wayland application id: the command of its desktop entry, app_id.h)
    QStringList windowsPaths;
    // ... and by file name where it could not (the application id and a bare command).
    QStringList windowsNames;
};

// The Unix folder a drive letter of the layer stands for; empty when it is not known.
using DriveRoot = std::function<QString(QChar drive)>;

// Whether the executable is the loader of a Windows compatibility layer (Wine, Proton).
bool IsCompatibilityLoader(const QString& executable);
// Sorts the .exe arguments of a layer's command line into mapped paths and bare names.
void AddWindowsPrograms(const QStringList& arguments, const DriveRoot& driveRoot,
                        ProgramIdentity& identity);
// Letter case is ignored; an empty profile path never matches.
bool ProgramMatches(const QString& profilePath, const ProgramIdentity& identity);

// Reads /proc of a process; false when it cannot be read (gone, another user's).
bool ReadProgramIdentity(pid_t pid, ProgramIdentity& identity, const QString& procRoot = "/proc");

}  // namespace z310
