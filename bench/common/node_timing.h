// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <vector>

#include "sim/trace_analysis.h"

namespace z310::bench {

// Where the time of acknowledged commands goes on the host's side of the hidraw node, from
// the node's trace: its time stamps are those of the calls reaching the node.
struct NodeTiming {
    int exchanges = 0;
    // Mean time from a write reaching the node to the read that took its acknowledgement:
    // the keyboard's two latencies plus the hand-offs to the model and back to the reader.
    double upMs = 0;
    // Mean time from that read to the next write reaching the node: the reader thread, the
    // user-interface thread's wake-up and the program's own work.
    double downMs = 0;
};

NodeTiming MeasureNode(const std::vector<sim::TraceEvent>& events);

}  // namespace z310::bench
