// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/hid_report_map.h"

#include <algorithm>

namespace z310 {

namespace {

// Pads page and usage to four lowercase hexadecimal digits each, so page 1 with usage 6 gives
// "0001:0006".
QString Usage(uint32_t page, uint32_t usage) {
    return QStringLiteral("%1:%2").arg(page, 4, 16, QChar('0')).arg(usage, 4, 16, QChar('0'));
}

// Finds the summary for this type and id, or appends an empty one. The returned reference points
// into the vector, so it is only used before the next push_back.
HidReportSummary& ReportOf(std::vector<HidReportSummary>& reports, const char* type, int id) {
    for (HidReportSummary& r : reports)
        if (r.type == QLatin1String(type) && r.id == id) return r;
    reports.push_back({QLatin1String(type), id, 0, {}});
    return reports.back();
}

}  // namespace

HidReportMap MapReports(std::span<const uint8_t> d) {
    HidReportMap map;
    // These are the state that later items inherit until they are changed or popped. reportId
    // stays 0 while the descriptor sets none, which is how unnumbered reports end up with id 0.
    uint32_t page = 0, reportSize = 0, reportCount = 0, reportId = 0;
    std::vector<uint32_t> stack;  // saved page, size, count, id in fours
    QStringList locals;           // usages of the next main item
    uint32_t rangeMin = 0;
    int depth = 0;
    for (size_t i = 0; i < d.size();) {
        const uint8_t prefix = d[i];
        // A long item is skipped by its own length byte: the prefix, the size byte, a tag byte,
        // then that many data bytes. A skip past the end simply ends the loop.
        if (prefix == 0xFE) {  // long item
            if (i + 2 >= d.size()) return map;
            i += 3 + d[i + 1];
            continue;
        }
        // The low two bits give the data size, and code 3 means four bytes. So prefix 0x75 carries
        // one byte and 0x27 carries four.
        const size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        // A truncated item returns at once, leaving valid false and the reports unsorted.
        if (i + 1 + size > d.size()) return map;
        uint32_t value = 0;
        // Data bytes are little-endian: bytes 01 02 give 0x0201.
        for (size_t b = 0; b < size; ++b) value |= static_cast<uint32_t>(d[i + 1 + b]) << (8 * b);
        i += 1 + size;
        // A four-byte usage carries its own page in the high half.
        const uint32_t usagePage = size == 4 ? value >> 16 : page;
        // For four-byte data 0x000C00E9, the usage is 0x00E9 on page 0x000C, whatever page is
        // current.
        const uint32_t usage = size == 4 ? value & 0xFFFF : value;
        switch (prefix & 0xFC) {
            case 0x04: page = value; break;
            case 0x74: reportSize = value; break;
            case 0x94: reportCount = value; break;
            case 0x84: reportId = value; break;
            case 0xA4: stack.insert(stack.end(), {page, reportSize, reportCount, reportId}); break;
            case 0xB4:
                // A pop without a matching push of four values makes the descriptor malformed.
                if (stack.size() < 4) return map;
                reportId = stack.back(), stack.pop_back();
                reportCount = stack.back(), stack.pop_back();
                reportSize = stack.back(), stack.pop_back();
                page = stack.back(), stack.pop_back();
                break;
            case 0x08: locals << Usage(usagePage, usage); break;
            // rangeMin is not cleared with locals, so it lasts until the next minimum is read.
            case 0x18: rangeMin = usage; break;
            // Joins the remembered minimum with this maximum. Page 7, minimum 0xE0 and maximum
            // 0xE7 give "0007:00e0-00e7".
            case 0x28: locals << Usage(usagePage, rangeMin) + '-' + QStringLiteral("%1").arg(usage, 4, 16, QChar('0')); break;
            case 0xA0:
                // Only outermost collections are listed, each named by the first usage read before
                // it, or "?" when none was.
                if (depth == 0) map.collections << (locals.isEmpty() ? QStringLiteral("?") : locals.front());
                ++depth;
                locals.clear();
                break;
            case 0xC0:
                // A close with no open collection is malformed.
                if (depth == 0) return map;
                --depth;
                locals.clear();
                break;
            case 0x80:
            case 0x90:
            case 0xB0: {
                const char* type = (prefix & 0xFC) == 0x80   ? "input"
                                   : (prefix & 0xFC) == 0x90 ? "output"
                                                             : "feature";
                HidReportSummary& r = ReportOf(map.reports, type, static_cast<int>(reportId));
                // Every main item of the same type and id adds size × count to one total. For
                // example, size 8 with count 6 adds 48 bits.
                r.bits += static_cast<int>(reportSize * reportCount);
                for (const QString& u : locals)
                    if (!r.usages.contains(u)) r.usages << u;
                locals.clear();
                break;
            }
            default: break;
        }
    }
    // An early return above never reaches here, so valid also needs balanced collections and at
    // least one top-level collection.
    map.valid = depth == 0 && !map.collections.isEmpty();
    // The sort is stable, so reports of one type keep the order in which the descriptor first
    // named them.
    std::stable_sort(map.reports.begin(), map.reports.end(),
                     [](const HidReportSummary& a, const HidReportSummary& b) {
                         const auto rank = [](const QString& t) {
                             return t == QLatin1String("input") ? 0 : t == QLatin1String("output") ? 1 : 2;
                         };
                         return rank(a.type) < rank(b.type);
                     });
    return map;
}

}  // namespace z310
