// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "sim/trace_analysis.h"

#include <QFile>
#include <algorithm>

namespace z310::sim {

std::vector<TraceEvent> ReadTrace(const QString& path) {
    std::vector<TraceEvent> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 2) continue;
        TraceEvent e;
        e.ms = parts[0].toDouble();
        int i = 1;
        if (parts[1] == "H>D" || parts[1] == "D>H") {
            e.toDevice = parts[1] == "H>D";
            ++i;
        }
        if (i >= parts.size()) continue;
        e.kind = QString::fromLatin1(parts[i++]);
        for (; i < parts.size(); ++i) {
            if (parts[i] == "refused") {
                e.refused = true;
                continue;
            }
            bool ok = false;
            const int b = parts[i].toInt(&ok, 16);
            if (ok) e.bytes.push_back(b);
        }
        out.push_back(std::move(e));
    }
    return out;
}

ProtocolTiming MeasureProtocol(const std::vector<TraceEvent>& events, double latency, double gap) {
    struct Transfer {
        double start;  // when the host sent it
        double end;    // when the host counts the transfer as ended (quiet gap from here)
        double done;   // when the host has its answer
        bool command;
    };
    std::vector<Transfer> transfers;
    for (size_t i = 0; i < events.size(); ++i) {
        const TraceEvent& e = events[i];
        if (!e.toDevice) continue;
        Transfer t{e.ms - latency, e.ms - latency, e.ms + latency, e.kind == "out"};
        if (t.command) {
            const int command = e.bytes.size() > 1 ? e.bytes[1] : -1;
            for (size_t j = i + 1; j < events.size(); ++j) {
                const TraceEvent& a = events[j];
                if (!a.toDevice && a.kind == "in" && a.bytes.size() > 1 && a.bytes[1] == command) {
                    t.done = a.ms + latency;
                    break;
                }
                if (a.toDevice) break;
            }
        } else {
            t.end = t.done;  // a feature call returns with its answer
        }
        transfers.push_back(t);
    }
    ProtocolTiming timing;
    timing.transfers = static_cast<int>(transfers.size());
    if (transfers.empty()) return timing;
    timing.wallMs = transfers.back().done - transfers.front().start;
    double start = transfers.front().start;
    double lastEnd = 0, lastDone = 0;
    for (size_t i = 0; i < transfers.size(); ++i) {
        const Transfer& t = transfers[i];
        if (i > 0 && t.start - transfers[i - 1].end < gap - 1e-6) ++timing.quietGapViolations;
        // The fastest schedule: each transfer as soon as the rules let it go.
        const double s = i == 0 ? start : std::max(lastEnd + gap, lastDone);
        lastEnd = t.command ? s : s + 2 * latency;
        lastDone = s + 2 * latency;  // a report each way, nothing else
    }
    timing.floorMs = lastDone - start;
    return timing;
}

}  // namespace z310::sim
