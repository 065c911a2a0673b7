// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/ui_font.h"

#include <QFontDatabase>

#include "lang/language.h"

namespace z310 {

namespace {

// The two Chinese tables map to their scripts; every other language counts as Latin.
QFontDatabase::WritingSystem ScriptOf(int language) {
    switch (language) {
        case kLanguageSimplifiedChinese: return QFontDatabase::SimplifiedChinese;
        case kLanguageTraditionalChinese: return QFontDatabase::TraditionalChinese;
        default: return QFontDatabase::Latin;
    }
}

}  // namespace

QString ChooseUiFontFace(const QStringList& installed, int activeLanguage, int systemLanguage,
                         const QString& desktopFace) {
    const QStringList chain = {FontFace(activeLanguage), SecondFontFace(activeLanguage),
                               FontFace(systemLanguage), SecondFontFace(systemLanguage),
                               QLatin1String(kUniversalFontFace)};
    // Empty faces are skipped, and a face must be installed under exactly that spelling, case
    // included.
    for (const QString& face : chain)
        if (!face.isEmpty() && installed.contains(face, Qt::CaseSensitive)) return face;
    const QStringList writers = QFontDatabase::families(ScriptOf(activeLanguage));
    // The desktop face is used only when it is installed and writes the active language's script.
    if (installed.contains(desktopFace) && writers.contains(desktopFace)) return desktopFace;
    // Installed families are tried in their given order, and private families are skipped.
    for (const QString& face : installed)
        if (writers.contains(face) && !QFontDatabase::isPrivateFamily(face)) return face;
    // Reached when nothing installed writes the script: the universal face is returned even though
    // it is not installed.
    return QLatin1String(kUniversalFontFace);
}

}  // namespace z310
