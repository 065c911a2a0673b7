// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "base/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/read_file.h"

namespace z310 {

namespace {
QString& Override() {
    static QString folder;
    return folder;
}

QString WithSeparator(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}
}  // namespace

QString ExeFolder() {
    if (!Override().isEmpty()) return Override();
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty() && QCoreApplication::instance())
        exe = QCoreApplication::applicationFilePath();
    return WithSeparator(QFileInfo(exe).absolutePath());
}

void SetProgramFolder(const QString& folder) {
    Override() = folder.isEmpty() ? QString() : WithSeparator(QDir(folder).absolutePath());
}

namespace {
QString& SettingsOverride() {
    static QString folder;
    return folder;
}

// access() alone says yes to root for any folder; a folder nobody may write to (an installed
// copy made read-only) must keep its settings out for root too.
bool UserMayWrite(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::access(path.constData(), W_OK) == 0;
}

QString UserConfigHome() {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return WithSeparator(QDir::cleanPath(xdg));
    return WithSeparator(QDir::homePath()) + QStringLiteral(".config/");
}
}  // namespace

QString SettingsFolder() {
    if (!SettingsOverride().isEmpty()) return SettingsOverride();
    const QString program = ExeFolder();
    if (UserMayWrite(program)) return program + QStringLiteral("config/");
    return UserConfigHome() + QStringLiteral("z310/");
}

void SetSettingsFolder(const QString& folder) {
    SettingsOverride() = folder.isEmpty() ? QString() : WithSeparator(QDir(folder).absolutePath());
}

namespace {
// A temporary is the target's name, this marker and the six characters mkstemp picks.
constexpr char kTemporaryMarker[] = ".saving-";
constexpr int kTemporaryRandomChars = 6;

constexpr int kMaxLinkHops = 40;

SaveFailureObserver& Observer() {
    static SaveFailureObserver observer;
    return observer;
}

bool FileHolds(const QString& path, const QByteArray& data) {
    const auto file = ReadFileLimited(path, data.size());
    return file && *file == data;
}

// The file a save replaces: the end of a chain of symbolic links, which need not exist yet.
QString SaveTarget(const QString& path) {
    QString target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        const QFileInfo info(target);
        if (!info.isSymLink()) return target;
        target = info.symLinkTarget();
    }
    return path;  // a loop: the rename below fails on it and says why
}

QString Reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}
}  // namespace

bool SaveFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    const QString target = SaveTarget(path);
    if (FileHolds(target, data)) return true;
    // Plain system calls: every short write, failed sync or close must be seen, or a
    // truncated file would replace a good one.
    QByteArray temp =
        QFile::encodeName(target) + kTemporaryMarker + QByteArray(kTemporaryRandomChars, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (error) *error = Reason(errno);
        return false;
    }
    bool ok = true;
    for (qsizetype done = 0; ok && done < data.size();) {
        const ssize_t n =
            ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (n == 0) errno = ENOSPC;
        if (ok) done += n;
    }
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData());
        if (error) *error = Reason(err);
    }
    return ok;
}

bool SaveSettingsFile(const QString& path, const QByteArray& data) {
    QString error;
    if (SaveFileAtomically(path, data, &error)) return true;
    if (Observer()) Observer()(path, error);
    return false;
}

void SetSaveFailureObserver(SaveFailureObserver observer) {
    Observer() = std::move(observer);
}

int RemoveStaleTemporaries(const QString& folder) {
    const QString marker = QLatin1String(kTemporaryMarker);
    const QString pattern = QStringLiteral("*") + marker + QString(kTemporaryRandomChars, '?');
    QDir dir(folder);
    int removed = 0;
    for (const QString& name :
         dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        // Only what mkstemp makes: letters and digits after the marker, a name before it.
        const QString random = name.right(kTemporaryRandomChars);
        const bool made = name.size() > marker.size() + kTemporaryRandomChars &&
                          std::all_of(random.begin(), random.end(), [](QChar c) {
                              return c.unicode() < 128 && c.isLetterOrNumber();
                          });
        if (made && dir.remove(name)) ++removed;
    }
    return removed;
}

}  // namespace z310
