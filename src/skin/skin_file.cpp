// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <limits>

namespace z310 {

namespace {

// Coordinates beyond this are far off any picture; keeping them there leaves headroom for
// the additions that slants and layouts make.
constexpr int64_t kCoordinateLimit = int64_t{1} << 30;
// PlaceElement clamps slant values to plus or minus this.
constexpr int kSlantLimit = 1 << 20;

// Narrows PlaceElement's 64-bit sums back to int, saturating at plus or minus kCoordinateLimit.
int ClampCoordinate(int64_t v) {
    return static_cast<int>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}

// A byte-order mark picks UTF-8, UTF-16 LE or UTF-16 BE and is dropped. Without one the bytes are
// tried as strict UTF-8, and any invalid sequence sends the whole text to Latin-1, one character
// per byte.
QString Decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16BE);
        return dec(bytes.mid(2));
    }
    // Files written on the original platform are often in its 8-bit code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) return QString::fromLatin1(bytes);
    return text;
}

QString StripQuotes(const QString& v) {
    // Only one pair is stripped, and only when the same quote opens and closes. "a' stays as it
    // is, and a lone quote is kept because the size must be at least 2.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

bool IsDigit(QChar c) {
    return c >= '0' && c <= '9';
}

bool IsScanfSpace(QChar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d": blanks, an optional sign, at least one digit. Out-of-range values saturate.
bool ScanInt(const QString& s, qsizetype& i, int* out) {
    // Scanning uses j, so i advances only when a number is read.
    qsizetype j = i;
    while (j < s.size() && IsScanfSpace(s[j])) ++j;
    bool negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
        negative = s[j] == '-';
        ++j;
    }
    if (j >= s.size() || !IsDigit(s[j])) return false;
    int64_t v = 0;
    while (j < s.size() && IsDigit(s[j])) {
        // Digits beyond INT_MAX are still consumed but no longer added, so the value stays within
        // int64 and the clamp saturates. "99999999999" gives INT_MAX, while "-2147483648" comes
        // out exact.
        if (v <= std::numeric_limits<int>::max()) v = v * 10 + (s[j].unicode() - '0');
        ++j;
    }
    if (negative) v = -v;
    *out = static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    i = j;
    return true;
}

}  // namespace

bool ProfileIni::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        sections_.clear();
        return false;
    }
    LoadText(file.readAll());
    return true;
}

void ProfileIni::LoadText(const QByteArray& bytes) {
    sections_.clear();
    const QString text = Decode(bytes);
    Section* current = nullptr;
    Section ignored;  // a repeated section: its keys are never found
    for (QStringView raw : QStringView(text).split(u'\n')) {
        // Trimming also removes the carriage return of CRLF line ends.
        const QString line = raw.trimmed().toString();
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            qsizetype end = line.indexOf(']');
            if (end < 0) end = line.size();
            const QString name = line.mid(1, end - 1).trimmed();
            // A repeated section's keys go to a scratch section that is cleared at each repeat, so
            // lookups find the first section of a name.
            if (Find(name)) {
                ignored.entries.clear();
                current = &ignored;
            } else {
                sections_.push_back(Section{name, {}});
                current = &sections_.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Key lines before any section, and lines without '=', are dropped.
        if (!current || eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        QString value = StripQuotes(line.mid(eq + 1).trimmed());
        if (value.size() > kIniValueMax) value.truncate(kIniValueMax);
        const bool known = std::any_of(
            current->entries.begin(), current->entries.end(),
            [&](const auto& e) { return e.first.compare(key, Qt::CaseInsensitive) == 0; });
        if (!known) current->entries.emplace_back(key, value);
    }
}

const ProfileIni::Section* ProfileIni::Find(const QString& section) const {
    for (const Section& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

QString ProfileIni::Value(const QString& section, const QString& key) const {
    const Section* s = Find(section);
    if (!s) return QString();
    for (const auto& [k, v] : s->entries)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    return QString();
}

const ProfileIni::Entries& ProfileIni::SectionEntries(const QString& section) const {
    // A static empty list keeps the returned reference valid when the section is missing.
    static const Entries kNone;
    const Section* s = Find(section);
    return s ? s->entries : kNone;
}

std::optional<ElementLine> ParseElementLine(const QString& s) {
    ElementLine line;
    qsizetype i = 0;
    while (i < s.size() && s[i] != ',') ++i;
    // The name must be non-empty and followed by a comma. For example, "OK,PUSH,10,20,30,40" gives
    // name OK, marker "PUSH," and x, y, width, height 10, 20, 30, 40.
    if (i == 0 || i > kElementTextMax || i >= s.size()) return std::nullopt;
    line.name = s.left(i);
    ++i;
    const qsizetype markerStart = i;
    while (i < s.size() && !IsDigit(s[i])) ++i;
    if (i == markerStart || i - markerStart > kElementTextMax) return std::nullopt;
    line.marker = s.mid(markerStart, i - markerStart);

    int* const fields[] = {&line.x, &line.y, &line.width, &line.height,
                           &line.a, &line.b, &line.c,     &line.d};
    // Each later field needs a comma right after the previous number. Parsing stops at the first
    // failure and leaves the remaining fields at their defaults.
    for (size_t k = 0; k < std::size(fields); ++k) {
        if (k > 0) {
            if (i >= s.size() || s[i] != ',') break;
            ++i;
        }
        if (!ScanInt(s, i, fields[k])) break;
    }
    // Width and height default to 0, so a line that stops before them is rejected.
    if (line.width <= 0 || line.height <= 0) return std::nullopt;
    line.once = line.marker.contains(QLatin1String("ONCE,"));
    return line;
}

ElementGeometry PlaceElement(const ElementLine& line, int offsetX, int offsetY, int pictureWidth,
                             int pictureHeight) {
    // Sums are made in 64 bits. Only the right and bottom edges are pulled in to the picture's
    // last column and row.
    const int64_t left = int64_t{line.x} + offsetX;
    const int64_t top = int64_t{line.y} + offsetY;
    int64_t right = left + line.width;
    int64_t bottom = top + line.height;
    if (right >= pictureWidth) right = pictureWidth - 1;
    if (bottom >= pictureHeight) bottom = pictureHeight - 1;

    ElementGeometry g;
    g.body = {ClampCoordinate(left), ClampCoordinate(top), ClampCoordinate(right),
              ClampCoordinate(bottom)};
    g.textRect = g.body;
    if (line.a == kNoElementValue) return g;

    // When c and d are absent, a and b are slants, with b defaulting to a. For example, a body
    // 10..100 with a = 8 and b = -4 gives a text area 18..96.
    if (line.c < 0 && line.d < 0) {
        const int a = std::clamp(line.a, -kSlantLimit, kSlantLimit);
        const int b = line.b == kNoElementValue ? a : std::clamp(line.b, -kSlantLimit, kSlantLimit);
        g.slantLeft = a;
        g.slantRight = b;
        if (a > 0) g.textRect.left += a;
        if (b < 0) g.textRect.right += b;
        return g;
    }
    // Otherwise a, b, c and d are a text area taken without the file's offsets. Each axis is used
    // only when its size is positive and it lies inside the body.
    const int64_t a = line.a, b = line.b, c = line.c, d = line.d;
    if (c > 0 && a >= g.body.left && a + c <= g.body.right) {
        g.textRect.left = static_cast<int>(a);
        g.textRect.right = static_cast<int>(a + c);
    }
    if (d > 0 && b >= g.body.top && b + d <= g.body.bottom) {
        g.textRect.top = static_cast<int>(b);
        g.textRect.bottom = static_cast<int>(b + d);
    }
    return g;
}

bool ParseTransparentColor(const QString& value, uint32_t* colour) {
    const QStringList parts = value.split(',');
    if (parts.size() != 3) return false;
    int rgb[3];
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        rgb[k] = parts[k].trimmed().toInt(&ok, 10);
        if (!ok || rgb[k] < 0 || rgb[k] > 255) return false;
    }
    *colour = MakeColour(rgb[0], rgb[1], rgb[2]);
    return true;
}

int ParseIniInt(const QString& value, int def) {
    bool ok = false;
    // toInt rejects trailing text, so "12px" or an empty value gives def.
    const int v = value.trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

QString SkinPath(const QString& folder, const QString& name) {
    QString rel = name;
    rel.replace('\\', '/');
    const QString direct = folder + rel;
    // The folder is joined without adding a separator, so it must already end with one, as
    // FolderOf's results do.
    if (rel.isEmpty() || QFileInfo::exists(direct)) return direct;

    // Skins are authored where file names ignore letter case.
    QString resolved = folder;
    const QStringList parts = rel.split('/');
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const QString& part = parts[k];
        const bool last = k == parts.size() - 1;
        // Empty, '.' and '..' components, and components that exist as spelled, are kept
        // unchanged.
        if (part.isEmpty() || part == "." || part == ".." || QFileInfo::exists(resolved + part)) {
            resolved += part + (last ? "" : "/");
            continue;
        }
        const QDir dir(resolved.isEmpty() ? QStringLiteral(".") : resolved);
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& e) {
            return e.compare(part, Qt::CaseInsensitive) == 0;
        });
        // With no case-insensitive match the unresolved direct path is returned, so opening it
        // fails just as the direct path would.
        if (match == entries.end()) return direct;
        resolved += *match + (last ? "" : "/");
    }
    return resolved;
}

QString FolderOf(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    // With no separator, cut is -1 and the result is empty. "skins\a\b.ini" gives "skins\a\".
    return path.left(cut + 1);
}

}  // namespace z310
