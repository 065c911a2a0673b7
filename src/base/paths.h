#pragma once

#include <QByteArray>
#include <QString>

namespace z310 {

// The folder of the running executable, with a trailing separator.
QString ExeFolder();
// Replaces the program folder (command-line tools that work on another folder).
void SetProgramFolder(const QString& folder);

// Writes data to a temporary file beside path and renames it over path, so a crash or a
// full disk never leaves a half-written file behind. A file that already holds data is
// left alone: every save syncs to the disk, which costs more than reading it back.
bool SaveFileAtomically(const QString& path, const QByteArray& data);

}  // namespace z310
