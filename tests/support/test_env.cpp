// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "test_env.h"

#include <QDir>

#include "base/paths.h"

namespace z310::test {

// The config subfolder exists before the program folder is pointed at the temporary folder; the
// destructor points it back at an empty QString.
ProgramFolderScope::ProgramFolderScope() {
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    SetProgramFolder(dir_.path());
}

ProgramFolderScope::~ProgramFolderScope() {
    SetProgramFolder(QString());
}

QString ProgramFolderScope::Path() const {
    return dir_.path() + '/';
}

QString BuiltProgramFolder() {
    return QStringLiteral(Z310_PROGRAM_DIR "/");
}

// Stops at the first executable that fails to copy and returns false; QFile::copy fails when the
// target already exists. The skins and icon links are made without checking, so their failures
// never change the result.
bool InstallProgramCopy(const QString& folder, const QStringList& executables) {
    for (const QString& exe : executables) {
        const QString to = folder + '/' + exe;
        if (!QFile::copy(BuiltProgramFolder() + exe, to)) return false;
        QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner);
    }
    for (const char* name : {"skins", "Icon.ico", "IconUnplug.ico"})
        QFile::link(BuiltProgramFolder() + name, folder + '/' + name);
    return true;
}

}  // namespace z310::test
