// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace z310 {

// Reads at most limit + 1 bytes, so a caller that expects an exact size sees a longer
// file as too long without ever loading a huge one. None when the file cannot be opened
// or is not a regular file (a link to one counts): opening never blocks, so a named pipe
// or a device in its place reads as damaged instead of hanging the program.
inline std::optional<QByteArray> ReadFileLimited(const QString& path, qint64 limit) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return file.read(limit + 1);
}

}  // namespace z310
