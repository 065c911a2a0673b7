// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <algorithm>

namespace z310 {

// The name of a picture's twin drawn at a scale: "name@2x" and the extension, or the
// picture's own extension when none is given ("name.bmp" gives "name@2x.bmp"). Shared by
// the skin generator, which writes the twins, and the skin engine, which reads them.
inline QString PictureTwinName(const QString& path, int scale, QLatin1String extension = {}) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype at = dot > slash ? dot : path.size();
    return path.left(at) + QStringLiteral("@%1x").arg(scale) +
           (extension.isEmpty() ? path.mid(at) : QString(extension));
}

}  // namespace z310
