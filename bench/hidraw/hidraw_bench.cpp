// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The protocol sequences of bench_commands and bench_transfer over the real hidraw backend,
// against the umockdev test bed whose node the keyboard's firmware model answers with 1 ms
// report latency, on the real clock; the same sequences over the virtual backend in this
// process follow for comparison. Run it through umockdev-wrapper.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "base/clock.h"
#include "base/paths.h"
#include "device/class_device5294.h"
#include "device/hid_link.h"
#include "hidraw_bed.h"
#include "platform/hidapi/hidapi_transport.h"
#include "sequences.h"

namespace {

using namespace z310;
using bench::Figures;

constexpr int kRuns = 5;

// A plug's uevents arrive within milliseconds; this only ends the wait of a broken bed.
constexpr double kConnectWaitMs = 5000;

// Pumps the clock in slices that never pass giveUp. It returns either synchronised or about 5 s
// later, and the caller checks which.
void PumpUntilSynchronised(const TClassDevice5294& keyboard) {
    Clock& clock = TheClock();
    const double giveUp = clock.NowMs() + kConnectWaitMs;
    while (!keyboard.synchronised && clock.NowMs() < giveUp) clock.PumpOnce(giveUp);
}

Figures OverHidraw(const QString& dir, bool* connected) {
    const QString modelTrace = dir + "/hidraw-model.txt";
    const QString nodeTrace = dir + "/hidraw-node.txt";
    // The bed's firmware model writes modelTrace, and the node traffic goes to nodeTrace; these
    // are the two traces the sequences read.
    test::HidrawBed bed(modelTrace, nodeTrace);
    bed.Keyboard().SetLatency(bench::kLatencyMs);
    HidapiTransport transport;
    SetHidTransport(&transport);
    Figures f;
    {
        TClassDevice5294 keyboard;
        transport.onDeviceData = [&](HidDevice* hid, int id, const uint8_t* data, int size) {
            // Each input report is counted by the bed before the keyboard routes it.
            bed.CountDelivery();
            keyboard.RouteInputReport(hid, id, size, data);
        };
        // The program connects from the udev monitor's event, as it does outside the bench.
        transport.onDeviceChange = [&] { keyboard.Poll(); };
        // The timed notice waits for the udev event to connect and synchronise the keyboard.
        // Unplug also enumerates, so the transport has seen the keyboard go before the next plug.
        const bench::Backend b{keyboard,
                               modelTrace,
                               nodeTrace,
                               [&] { bed.Plug(); },
                               [&] { PumpUntilSynchronised(keyboard); },
                               [&] {
                                   bed.Unplug();
                                   transport.Enumerate();
                               }};
        // The first plug and wait are not timed. If they fail, no sequence runs and f keeps ok
        // false.
        b.plug();
        b.notice();
        *connected = keyboard.IsOpen() && keyboard.synchronised;
        if (*connected) f = bench::RunSequences(b, kRuns);
        // Both callbacks capture the keyboard and are cleared inside its scope.
        transport.onDeviceData = nullptr;
        transport.onDeviceChange = nullptr;
    }
    SetHidTransport(nullptr);
    return f;
}

void Print(const char* title, const Figures& f) {
    std::printf("== %s\n", title);
    bench::PrintCommands(f);
    bench::PrintTransfers("SynchroniseOnConnect", f.connects);
    bench::PrintTransfers("WriteProfileToKeyboard (forced)", f.writes);
    bench::PrintTransfers("PreviewUpdate (a slider step)", f.previews);
    if (!f.ok) std::printf("a sequence did not run as it should\n");
}

// The command row compares the single command run; every other row compares the median run of each
// series by trace ratio.
void Compare(const Figures& hidraw, const Figures& virt) {
    std::printf("== hidraw against virtual (median runs)\n");
    std::printf("                                  ratio          call ratio\n");
    std::printf("                                  hidraw virtual hidraw virtual\n");
    const auto row = [](const char* name, const bench::Result& h, const bench::Result& v) {
        std::printf("  %-31s %6.3f %7.3f %6.3f %7.3f\n", name, h.timing.Ratio(), v.timing.Ratio(),
                    h.CallRatio(), v.CallRatio());
    };
    row("commands", hidraw.commandRun, virt.commandRun);
    row("SynchroniseOnConnect", bench::Median(hidraw.connects), bench::Median(virt.connects));
    row("WriteProfileToKeyboard (forced)", bench::Median(hidraw.writes),
        bench::Median(virt.writes));
    row("PreviewUpdate (a slider step)", bench::Median(hidraw.previews),
        bench::Median(virt.previews));
    const bench::NodeTiming& n = hidraw.commandNode;
    // The keyboard's share of upMs is two report latencies, one each way: 2 ms at 1 ms latency.
    std::printf(
        "hidraw node, per command (%d): write to the read of its acknowledgement %.3f ms "
        "(%.3f ms of it the keyboard's latency), that read to the next write %.3f ms\n",
        n.exchanges, n.upMs, 2 * bench::kLatencyMs, n.downMs);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exit code 2 marks a test bed that could not run, and 1 a sequence that ran wrongly.
    if (!test::HidrawBed::InMockEnvironment()) {
        std::fprintf(stderr,
                     "umockdev's preload library is not loaded: run this through "
                     "umockdev-wrapper (Debian package umockdev)\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder for the traces\n");
        return 2;
    }
    SetProgramFolder(dir.path());

    bool connected = false;
    // The virtual run shares the folder with the hidraw run; its trace is virtual.txt, so the
    // hidraw traces are not overwritten.
    const Figures hidraw = OverHidraw(dir.path(), &connected);
    if (!connected) {
        std::fprintf(stderr, "the keyboard in the test bed could not be opened and synchronised\n");
        return 2;
    }
    const Figures virt = bench::OverVirtualKeyboard(dir.path(), kRuns);
    Print("hidraw backend, umockdev test bed, 1 ms report latency", hidraw);
    Print("virtual backend, 1 ms report latency", virt);
    Compare(hidraw, virt);
    return hidraw.ok && virt.ok ? 0 : 1;
}
