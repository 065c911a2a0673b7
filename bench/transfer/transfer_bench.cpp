// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Synchronising on connection, a forced profile write and the live preview of one slider
// step against the virtual keyboard with its firmware and 1 ms report latency, on the real
// clock.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "base/paths.h"
#include "sequences.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace z310;
    constexpr int kRuns = 5;
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    const bench::Figures f = bench::OverVirtualKeyboard(dir.path(), kRuns);
    bench::PrintTransfers("SynchroniseOnConnect", f.connects);
    bench::PrintTransfers("WriteProfileToKeyboard (forced)", f.writes);
    bench::PrintTransfers("PreviewUpdate (a slider step)", f.previews);
    if (!f.ok) std::printf("a sequence did not run as it should\n");
    return f.ok ? 0 : 1;
}
