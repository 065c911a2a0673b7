// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/hid_descriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace z310 {

namespace {

// The global items the walk needs. Push (0xA4) saves the whole set and Pop (0xB4) restores it.
struct Globals {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

enum ReportType { kInput, kOutput, kFeature, kTypes };

void AddId(std::vector<int>& ids, int id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

}  // namespace

bool ParseReportDescriptor(std::span<const uint8_t> d, HidIdentity& identity) {
    Globals g;
    std::vector<Globals> stack;
    // Summed payload bits per report id for input, output and feature, and the ids in first-seen
    // order.
    std::map<uint32_t, uint32_t> bits[kTypes];  // report id -> bits
    std::vector<int> ids[kTypes];
    int depth = 0;
    bool haveTop = false;
    uint32_t pendingUsage = 0;
    bool havePendingUsage = false;

    size_t i = 0;
    while (i < d.size()) {
        const uint8_t prefix = d[i];
        // After the 0xFE prefix come a data-size byte and a tag byte, so a long item spans 3 +
        // size bytes.
        if (prefix == 0xFE) {  // long item: skip its data
            if (i + 2 >= d.size()) return false;
            i += 3 + d[i + 1];
            continue;
        }
        // In a short item, the low two bits of the prefix code 0, 1, 2 or 4 data bytes, read
        // little-endian. Masking the prefix with 0xFC leaves tag and type. Example: 0x75 0x08 is
        // Report Size with value 8.
        const size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + 1 + size > d.size()) return false;
        uint32_t value = 0;
        for (size_t b = 0; b < size; ++b) value |= static_cast<uint32_t>(d[i + 1 + b]) << (8 * b);
        const uint8_t tag = prefix & 0xFC;
        i += 1 + size;

        switch (tag) {
            case 0x04: g.usagePage = value; break;
            case 0x74: g.reportSize = value; break;
            case 0x94: g.reportCount = value; break;
            case 0x84: g.reportId = value; break;
            case 0xA4: stack.push_back(g); break;
            case 0xB4:
                if (stack.empty()) return false;
                g = stack.back();
                stack.pop_back();
                break;
            // Only the first Usage since the last main or collection item is kept; the collection
            // case below takes its page and usage from it.
            case 0x08:
                if (!havePendingUsage) {
                    // A four-byte usage carries its own page in the high half.
                    pendingUsage = size == 4 ? value : ((g.usagePage << 16) | value);
                    havePendingUsage = true;
                }
                break;
            case 0xA0:  // collection
                // Only the first collection opened at depth 0 sets the page and usage. Later
                // top-level collections do not change them.
                if (depth == 0 && !haveTop) {
                    identity.usagePage = static_cast<int>(pendingUsage >> 16);
                    identity.usage = static_cast<int>(pendingUsage & 0xFFFF);
                    haveTop = true;
                }
                ++depth;
                havePendingUsage = false;
                break;
            case 0xC0:
                if (depth == 0) return false;
                --depth;
                havePendingUsage = false;
                break;
            case 0x80:
            case 0x90:
            // Each Input, Output or Feature item adds size times count bits to the current report
            // id. For example, Report Size 8 with Report Count 7 adds 56 bits.
            case 0xB0: {
                const int type = tag == 0x80 ? kInput : tag == 0x90 ? kOutput : kFeature;
                bits[type][g.reportId] += g.reportSize * g.reportCount;
                AddId(ids[type], static_cast<int>(g.reportId));
                havePendingUsage = false;
                break;
            }
            default:  // other local and global items do not affect the caps
                break;
        }
    }
    // Unbalanced collections, or no collection at all, reject the descriptor with the report
    // fields unset. usagePage and usage may already have been written.
    if (depth != 0 || !haveTop) return false;

    int* lengths[kTypes] = {&identity.inputReportLength, &identity.outputReportLength,
                            &identity.featureReportLength};
    std::vector<int>* idLists[kTypes] = {&identity.inputReportIds, &identity.outputReportIds,
                                         &identity.featureReportIds};
    for (int t = 0; t < kTypes; ++t) {
        uint32_t longest = 0;
        // Bits round up to whole bytes per report id, and the longest report wins. For example, 56
        // bits in one report and 12 in another give max(7, 2) = 7, stored as 8 with the id byte.
        for (auto& [id, n] : bits[t]) longest = std::max(longest, (n + 7) / 8);
        // The platform counts one byte for the report id, even where none is used.
        *lengths[t] = bits[t].empty() ? 0 : static_cast<int>(longest) + 1;
        *idLists[t] = ids[t];
    }
    return true;
}

}  // namespace z310
