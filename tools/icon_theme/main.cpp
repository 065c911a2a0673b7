// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// z310-icon-theme ICON THEME_FOLDER NAME: writes every image of the icon file ICON as
// THEME_FOLDER/<size>x<size>/apps/NAME.png, so that the menu shows the same art as the tray.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <cstdio>

namespace {

constexpr int kSmallest = 16;
constexpr int kLargest = 256;

int Fail(const char* what, const QString& path) {
    std::fprintf(stderr, "z310-icon-theme: %s: %s\n", what, qPrintable(path));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: z310-icon-theme ICON THEME_FOLDER NAME\n");
        return 2;
    }
    const QString icon = QString::fromLocal8Bit(argv[1]);
    const QString theme = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    QImageReader reader(icon, "ico");
    if (!reader.canRead()) return Fail("not an icon file", icon);
    QSet<int> written;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i)) return Fail("cannot seek in", icon);
        const QImage image = reader.read();
        if (image.isNull()) return Fail("cannot read an image of", icon);
        const int size = image.width();
        // The theme only knows square sizes; anything else in the file is not ours to place.
        if (image.height() != size || size < kSmallest || size > kLargest) continue;
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        if (!QDir().mkpath(folder)) return Fail("cannot create", folder);
        const QString png = folder + '/' + name + QStringLiteral(".png");
        if (!image.convertToFormat(QImage::Format_ARGB32).save(png, "PNG"))
            return Fail("cannot write", png);
        written.insert(size);
    }
    if (!written.contains(kSmallest) || !written.contains(kLargest))
        return Fail("the icon lacks the 16 or 256 pixel image", icon);
    return 0;
}
