// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "skin/skin_types.h"

// Skin description files: the INI rules they are read with, the grammar of an element line
// and where an element ends up on the picture. Plain text handling, no pictures.
namespace z310 {

// Values longer than this are cut, as the platform's profile reader does with its buffer.
inline constexpr int kIniValueMax = 2047;
// Element names and marker texts longer than this reject their line.
inline constexpr int kElementTextMax = 259;
// Value A and B when the line does not give them.
inline constexpr int kNoElementValue = -32768;

// An INI file with the platform's profile rules: section and key names compare without
// regard to case, the first section of a name and the first key of a name count, a value is
// the text after the first '=' with surrounding blanks (and one pair of enclosing quotes)
// removed and is cut to kIniValueMax characters, lines starting with ';' are comments.
class ProfileIni {
public:
    bool Load(const QString& path);  // false when the file cannot be read
    void LoadText(const QByteArray& bytes);

    QString Value(const QString& section, const QString& key) const;
    // The keys of a section with their values, in file order, each key once.
    using Entries = std::vector<std::pair<QString, QString>>;
    const Entries& SectionEntries(const QString& section) const;

private:
    struct Section {
        QString name;
        Entries entries;
    };
    const Section* Find(const QString& section) const;

    std::vector<Section> sections_;
};

// One line of "BUTTONPOS", read as "%[^,],%[^0-9]%d,%d,%d,%d,%d,%d,%d,%d" would read it.
struct ElementLine {
    QString name;
    QString marker;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int a = kNoElementValue;
    int b = kNoElementValue;
    int c = -1;
    int d = -1;
    bool once = false;  // the marker contains "ONCE,"
};

// nullopt when the line gives no element (no name, no marker, width or height not positive,
// a name or marker longer than kElementTextMax).
std::optional<ElementLine> ParseElementLine(const QString& value);

struct ElementGeometry {
    SkinRect body;      // also the loaded rectangle
    SkinRect textRect;  // caption area
    int slantLeft = 0;
    int slantRight = 0;
};

// Moves the line's rectangle by the file's offsets, keeps it off the picture's last column
// and row, and applies the slant or text-area values.
ElementGeometry PlaceElement(const ElementLine& line, int offsetX, int offsetY, int pictureWidth,
                             int pictureHeight);

// "red,green,blue" with each part 0..255; false for anything else.
bool ParseTransparentColor(const QString& value, uint32_t* colour);

// A decimal integer with optional sign and surrounding blanks, else the default.
int ParseIniInt(const QString& value, int def);

// Joins a folder and a name from a skin file: either separator is accepted and a name that
// differs from the file on disk only in letter case still finds it.
QString SkinPath(const QString& folder, const QString& name);
// Everything of a path up to and including its last separator.
QString FolderOf(const QString& path);

}  // namespace z310
