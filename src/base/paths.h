// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace z310 {

// The folder of the running executable, with a trailing separator.
QString ExeFolder();
// Replaces the program folder (command-line tools that work on another folder).
void SetProgramFolder(const QString& folder);

// The settings folder, with a trailing separator: "config/" in the program folder when the
// user may write there (a build or an unpacked copy), else $XDG_CONFIG_HOME/z310/
// (~/.config/z310/), because an installed program's folder belongs to the system.
QString SettingsFolder();
// Names the settings folder directly; an empty folder returns to the rule above.
void SetSettingsFolder(const QString& folder);

// Writes data to a temporary file beside path and renames it over path, so a crash or a
// full disk never leaves a half-written file behind. A file that already holds data is
// left alone: every save syncs to the disk, which costs more than reading it back. A
// symbolic link is written through: its target gets the data and the link stays. On
// failure error, when given, names the reason.
bool SaveFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// A settings file (profiles, macro store, INI settings): saved as above, and a failure is
// told to the observer, because callers deep in a transfer cannot report it themselves.
bool SaveSettingsFile(const QString& path, const QByteArray& data);
using SaveFailureObserver = std::function<void(const QString& path, const QString& reason)>;
// Replaces the observer; none (the default) leaves failures to the return values.
void SetSaveFailureObserver(SaveFailureObserver observer);

// Deletes the temporary files that saves into folder left behind when the process was
// killed half-way; returns how many went. Call it before anything saves there.
int RemoveStaleTemporaries(const QString& folder);

}  // namespace z310
