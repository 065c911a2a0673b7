// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/program_identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace z310 {

namespace {

// Works out which program a process runs by reading its exe link under procRoot. For a Wine loader
// it also reads the process environment to find the prefix, and the command line to find ".exe"
// arguments. Drive paths in those arguments are mapped to host paths through the prefix's
// dosdevices links; anything that cannot be mapped is kept by file name only. ReadProgramIdentity
// fills a ProgramIdentity, and ProgramMatches then compares a profile's path against its host
// executable, mapped paths and bare names, ignoring case.
bool IsExe(const QString& argument) {
    return argument.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

// Accepts both separators; with neither, lastIndexOf gives -1 and the whole string is returned.
// Example: "C:\Games\x.exe" gives "x.exe".
QString FileNameOf(const QString& path) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// "C:\Games\x.exe" or "C:/Games/x.exe".
bool IsDrivePath(const QString& path) {
    // The length check needs something after "C:\", so a bare "C:\" is not a drive path.
    return path.size() > 3 && path[0].isLetter() && path[1] == QLatin1Char(':') &&
           (path[2] == QLatin1Char('\\') || path[2] == QLatin1Char('/'));
}

// Empty parts are dropped, including the one after the trailing NUL that these files end with.
QStringList SplitNul(const QByteArray& data) {
    QStringList parts;
    for (const QByteArray& p : data.split('\0'))
        if (!p.isEmpty()) parts << QString::fromLocal8Bit(p);
    return parts;
}

// An unreadable file gives empty data, so callers just see no entries.
QByteArray ReadProcFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The layer's prefix from the process environment: WINEPREFIX, Proton's compat data, or the
// default prefix in the home folder.
QString PrefixOf(const QStringList& environment) {
    // A later duplicate variable overwrites an earlier one. The offsets 11, 23 and 5 are the
    // lengths of the prefixes tested.
    QString prefix, compat, home;
    for (const QString& e : environment) {
        if (e.startsWith(QLatin1String("WINEPREFIX="))) prefix = e.mid(11);
        if (e.startsWith(QLatin1String("STEAM_COMPAT_DATA_PATH="))) compat = e.mid(23);
        if (e.startsWith(QLatin1String("HOME="))) home = e.mid(5);
    }
    if (!prefix.isEmpty()) return prefix;
    if (!compat.isEmpty()) return compat + QStringLiteral("/pfx");
    return home.isEmpty() ? QString() : home + QStringLiteral("/.wine");
}

}  // namespace

// Only the file name is compared, so "/usr/bin/wine64" and "WINE64" both match.
bool IsCompatibilityLoader(const QString& executable) {
    const QString name = FileNameOf(executable).toLower();
    return name == QLatin1String("wine") || name == QLatin1String("wine64") ||
           name == QLatin1String("wine-preloader") || name == QLatin1String("wine64-preloader");
}

// Example: with C: mapped to "/p/drive_c", "C:\Games\x.exe" becomes "/p/drive_c/Games/x.exe". An
// unmapped drive or a relative "x.exe" keeps only "x.exe". The drive letter is lowercased before
// the lookup.
void AddWindowsPrograms(const QStringList& arguments, const DriveRoot& driveRoot,
                        ProgramIdentity& identity) {
    for (const QString& a : arguments) {
        if (!IsExe(a)) continue;
        if (a.startsWith(QLatin1Char('/'))) {
            identity.windowsPaths << QDir::cleanPath(a);
            continue;
        }
        const QString root = IsDrivePath(a) && driveRoot ? driveRoot(a[0].toLower()) : QString();
        if (root.isEmpty()) {
            identity.windowsNames << FileNameOf(a);
            continue;
        }
        QString rest = a.mid(3);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        identity.windowsPaths << QDir::cleanPath(root + QLatin1Char('/') + rest);
    }
}

// Full paths are compared first; a bare Windows name matches any profile path with the same file
// name.
bool ProgramMatches(const QString& profilePath, const ProgramIdentity& identity) {
    // A real program path has at least two characters.
    if (profilePath.size() < 2) return false;
    const auto same = [&](const QString& p) {
        return !p.isEmpty() && p.compare(profilePath, Qt::CaseInsensitive) == 0;
    };
    if (same(identity.executable)) return true;
    for (const QString& p : identity.windowsPaths)
        if (same(p)) return true;
    const QString name = FileNameOf(profilePath);
    for (const QString& n : identity.windowsNames)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The identity is cleared before reading, except when pid <= 0, which returns at once. An empty
// exe link (process gone or not readable) gives false. A native program gets only its executable.
bool ReadProgramIdentity(pid_t pid, ProgramIdentity& identity, const QString& procRoot) {
    if (pid <= 0) return false;
    const QString dir = QStringLiteral("%1/%2/").arg(procRoot).arg(pid);
    identity = ProgramIdentity{};
    identity.executable = QFile::symLinkTarget(dir + QStringLiteral("exe"));
    if (identity.executable.isEmpty()) return false;
    if (!IsCompatibilityLoader(identity.executable)) return true;
    const QString prefix = PrefixOf(SplitNul(ReadProcFile(dir + QStringLiteral("environ"))));
    const DriveRoot driveRoot = [&](QChar drive) -> QString {
        if (prefix.isEmpty()) return QString();
        const QFileInfo link(prefix + QStringLiteral("/dosdevices/") + drive + QLatin1Char(':'));
        // Resolves the drive link (e.g. "c:") to its canonical target; a missing link leaves that
        // drive unmapped.
        return link.exists() ? link.canonicalFilePath() : QString();
    };
    AddWindowsPrograms(SplitNul(ReadProcFile(dir + QStringLiteral("cmdline"))), driveRoot,
                       identity);
    return true;
}

}  // namespace z310
