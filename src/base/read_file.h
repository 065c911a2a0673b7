#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace z310 {

// Reads at most limit + 1 bytes, so a caller that expects an exact size sees a longer
// file as too long without ever loading a huge one. None when the file cannot be opened.
inline std::optional<QByteArray> ReadFileLimited(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.read(limit + 1);
}

}  // namespace z310
