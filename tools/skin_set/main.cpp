// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <QFont>
#include <QGuiApplication>
#include <cstdio>

#include "skin_set.h"

// z310-skin-gen PROGRAM_FOLDER: writes the skin set into PROGRAM_FOLDER/skins and the tray
// icons into PROGRAM_FOLDER.
int main(int argc, char** argv) {
    // The pictures must not depend on the display of whoever builds them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: z310-skin-gen PROGRAM_FOLDER\n");
        return 2;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    QGuiApplication::setFont(font);
    if (!z310::skingen::WriteSkinSet(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "z310-skin-gen: cannot write the skin set into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
