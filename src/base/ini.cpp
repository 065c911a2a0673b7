// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "base/ini.h"

#include "base/paths.h"
#include "base/read_file.h"

namespace z310 {

namespace {
// Far above any settings file; a bigger one is not read whole.
constexpr qint64 kMaxIniBytes = 16 * 1024 * 1024;

// Gives the inner name, trimmed, so "[ Keys ]" gives "Keys"; any line that is not a header gives
// an empty string.
QString SectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith('[') && t.endsWith(']'))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

// "[]" counts as a section header with an empty name.
bool IsSection(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith('[') && t.endsWith(']');
}

bool IsComment(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(';') || t.startsWith('#');
}
}  // namespace

// Lines are cleared first, so a failed load leaves an empty file in memory that SetValue and Save
// can still build on.
bool IniFile::Load(const QString& path) {
    lines_.clear();
    const auto file = ReadFileLimited(path, kMaxIniBytes);
    if (!file) return false;
    LoadText(*file);
    return true;
}

// Accepts CRLF and LF endings and drops trailing empty lines: a, CRLF, b, CRLF gives the two lines
// a and b.
void IniFile::LoadText(const QByteArray& utf8) {
    lines_ = QString::fromUtf8(utf8).split('\n');
    for (QString& l : lines_)
        if (l.endsWith('\r')) l.chop(1);
    while (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
}

// Every line, the last one too, ends with CRLF, and the file is replaced through SaveSettingsFile.
bool IniFile::Save(const QString& path) const {
    QString text;
    for (const QString& l : lines_) text += l + "\r\n";
    return SaveSettingsFile(path, text.toUtf8());
}

// The first matching header wins; a repeated section later in the file is never read or written.
int IniFile::FindSection(const QString& section) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (IsSection(lines_[i]) &&
            SectionName(lines_[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Scans until the next header, skipping comments and lines without '='; the part before the first
// '=' is trimmed and compared without case.
int IniFile::FindKey(int sectionLine, const QString& key) const {
    for (int i = sectionLine + 1; i < lines_.size() && !IsSection(lines_[i]); ++i) {
        if (IsComment(lines_[i])) continue;
        const int eq = lines_[i].indexOf('=');
        if (eq < 0) continue;
        if (lines_[i].left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool IniFile::Has(const QString& section, const QString& key) const {
    const int s = FindSection(section);
    return s >= 0 && FindKey(s, key) >= 0;
}

// Empty both for a missing key and an empty value; everything after the first '=' is kept, so "k =
// a=b" gives "a=b".
QString IniFile::Value(const QString& section, const QString& key) const {
    const int s = FindSection(section);
    if (s < 0) return QString();
    const int k = FindKey(s, key);
    if (k < 0) return QString();
    const QString& l = lines_[k];
    return l.mid(l.indexOf('=') + 1).trimmed();
}

void IniFile::SetValue(const QString& section, const QString& key, const QString& value) {
    int s = FindSection(section);
    if (s < 0) {
        lines_.append('[' + section + ']');
        lines_.append(key + '=' + value);
        return;
    }
    const int k = FindKey(s, key);
    if (k >= 0) {
        const QString& l = lines_[k];
        // The key's own spelling and spacing stay: "Speed = 3" set to 5 becomes "Speed =5".
        lines_[k] = l.left(l.indexOf('=')) + '=' + value;
        return;
    }
    // A new key goes after the section's last non-blank line.
    int end = s + 1;
    while (end < lines_.size() && !IsSection(lines_[end])) ++end;
    // Keep blank lines that separate sections after the new key.
    while (end > s + 1 && lines_[end - 1].trimmed().isEmpty()) --end;
    lines_.insert(end, key + '=' + value);
}

// A missing file gives def without being created; "0x10" fails decimal parsing and also gives def,
// with no write-back.
int ReadSettingInt(const QString& file, const QString& section, const QString& key, int def) {
    IniFile ini;
    if (!ini.Load(file)) return def;
    const QString value = ini.Value(section, key);
    if (value.isEmpty()) {
        ini.SetValue(section, key, QString::number(def));
        ini.Save(file);
        return def;
    }
    bool ok = false;
    const int v = value.toInt(&ok, 10);
    return ok ? v : def;
}

bool WriteSettingInt(const QString& file, const QString& section, const QString& key, int value) {
    IniFile ini;
    // The result is ignored: an unreadable file starts empty and is created by Save.
    ini.Load(file);
    ini.SetValue(section, key, QString::number(value));
    return ini.Save(file);
}

}  // namespace z310
