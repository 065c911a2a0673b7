// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace z310 {

// INI text as the program's settings files use it: sections and keys compared without
// regard to letter case, values taken as they stand after the first '='.
class IniFile {
public:
    bool Load(const QString& path);  // false when the file cannot be read
    void LoadText(const QByteArray& utf8);
    bool Save(const QString& path) const;

    bool Has(const QString& section, const QString& key) const;
    QString Value(const QString& section, const QString& key) const;
    void SetValue(const QString& section, const QString& key, const QString& value);

private:
    int FindSection(const QString& section) const;
    int FindKey(int sectionLine, const QString& key) const;

    QStringList lines_;
};

// Integer settings. Reading a missing file gives the default; a missing or empty value is
// written back as the default; a value that is not a decimal integer also gives the default.
int ReadSettingInt(const QString& file, const QString& section, const QString& key, int def);
bool WriteSettingInt(const QString& file, const QString& section, const QString& key, int value);

}  // namespace z310
