// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "node_timing.h"
#include "sim/trace_analysis.h"

namespace z310 {

class TClassDevice5294;

namespace bench {

inline constexpr double kLatencyMs = 1.0;

// One backend the sequences run over: the keyboard object is already attached to it.
struct Backend {
    TClassDevice5294& keyboard;
    // The keyboard's trace file (the firmware model's view of the wire).
    QString tracePath;
    // The trace of what crossed the hidraw node, where there is one.
    QString nodeTracePath;
    // The keyboard comes onto the bus (not timed: the kernel's part of a plug).
    std::function<void()> plug;
    // Waits while the hot-plug event makes the program look and connect, where it does;
    // timed with the connection.
    std::function<void()> notice;
    // The keyboard leaves, and the transport knows.
    std::function<void()> unplug;
};

struct Result {
    double callMs = 0;
    sim::ProtocolTiming timing;
    // What the call must wait besides the trace's floor: the quiet gap after opening.
    double callFloorExtraMs = 0;
    double CallRatio() const { return callMs / (timing.floorMs + callFloorExtraMs); }
};

struct Figures {
    int commands = 0;
    int failedCommands = 0;
    Result commandRun;
    NodeTiming commandNode;
    std::vector<Result> connects, writes, previews;
    // Every sequence sent what it should have.
    bool ok = false;
};

// Synchronising on connect runs times, 200 acknowledged commands, then a forced profile
// write and one preview step runs times each; the keyboard is left connected.
Figures RunSequences(const Backend& backend, int runs);

// The sequences over the virtual keyboard with its firmware model, its trace in folder.
Figures OverVirtualKeyboard(const QString& folder, int runs);

void PrintCommands(const Figures& f);
void PrintTransfers(const char* name, std::vector<Result> results);
// The median run of a series, by trace ratio.
Result Median(std::vector<Result> results);

}  // namespace bench
}  // namespace z310
