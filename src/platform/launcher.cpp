// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace z310 {

namespace {

// One letter before a colon is a drive ("C:\Games\..."), not a URL scheme.
constexpr qsizetype kMinSchemeLength = 2;

bool LaunchLocal(const QFileInfo& file) {
    if (!file.exists()) return false;
    if (file.isFile() && file.isExecutable()) {
        // Run as it is, with no shell. What exec refuses (text without a #! line) is a
        // document on a file system that marks every file executable.
        if (QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath())) return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

}  // namespace

bool LaunchPath(const QString& path) {
    if (path.isEmpty()) return false;
    if (QDir::isAbsolutePath(path)) return LaunchLocal(QFileInfo(path));
    if (!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char(':'))) {
        const QString found = QStandardPaths::findExecutable(path);
        return !found.isEmpty() && LaunchLocal(QFileInfo(found));
    }
    const QUrl url(path);
    if (!url.isValid() || url.scheme().size() < kMinSchemeLength) return false;
    if (url.isLocalFile()) {
        const QString local = url.toLocalFile();
        return QDir::isAbsolutePath(local) && LaunchLocal(QFileInfo(local));
    }
    // Something after the scheme: "https:" alone names nothing to open.
    if (path.size() <= url.scheme().size() + 1) return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace z310
