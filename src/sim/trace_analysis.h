// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <vector>

namespace z310::sim {

// One line of the protocol trace.
struct TraceEvent {
    double ms = 0;
    bool toDevice = false;
    QString kind;  // out, in, set-feature, get-feature, plug, unplug
    std::vector<int> bytes;
    bool refused = false;
};

std::vector<TraceEvent> ReadTrace(const QString& path);

// What the protocol's own rules allow, measured against what a run did.
struct ProtocolTiming {
    int transfers = 0;
    double wallMs = 0;   // first host transfer to the end of the last exchange
    double floorMs = 0;  // the same with every gap at its minimum
    int quietGapViolations = 0;
    double Ratio() const { return floorMs > 0 ? wallMs / floorMs : 0; }
};

// Host transfers are output reports (ended by their acknowledgement) and feature requests.
// The host sends a report latencyMs before the keyboard sees it; between the end of one
// transfer (a write, or a feature call's return) and the start of the next lie at least
// quietGapMs, and a command waits for the acknowledgement of the one before.
ProtocolTiming MeasureProtocol(const std::vector<TraceEvent>& events, double latencyMs,
                               double quietGapMs = 2.0);

}  // namespace z310::sim
