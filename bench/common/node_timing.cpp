// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "node_timing.h"

namespace z310::bench {

// Pairs each host write of at least two bytes with the first read after it whose second byte
// matches, looking only as far as the next host event. It averages the write-to-read times as upMs
// and the times from such a read to the next write as downMs.
NodeTiming MeasureNode(const std::vector<sim::TraceEvent>& events) {
    NodeTiming t;
    double up = 0, down = 0;
    int downs = 0;
    double lastRead = -1;
    for (size_t i = 0; i < events.size(); ++i) {
        const sim::TraceEvent& out = events[i];
        if (!out.toDevice || out.kind != "out" || out.bytes.size() < 2) continue;
        // A write counts toward downMs only when the write before it was answered. For example, a
        // matched read at 10.4 ms and the next write at 10.9 ms add 0.5 ms.
        if (lastRead >= 0) {
            down += out.ms - lastRead;
            ++downs;
        }
        lastRead = -1;
        for (size_t j = i + 1; j < events.size() && !events[j].toDevice; ++j) {
            const sim::TraceEvent& in = events[j];
            if (in.kind != "in" || in.bytes.size() < 2 || in.bytes[1] != out.bytes[1]) continue;
            up += in.ms - out.ms;
            ++t.exchanges;
            lastRead = in.ms;
            break;
        }
    }
    if (t.exchanges > 0) t.upMs = up / t.exchanges;
    if (downs > 0) t.downMs = down / downs;
    return t;
}

}  // namespace z310::bench
