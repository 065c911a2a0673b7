// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "sequences.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/clock.h"
#include "base/wait.h"
#include "device/class_device5294.h"
#include "device/hid_link.h"
#include "device/keyboard_protocol.h"
#include "model/profile_store.h"
#include "sim/keyboard_firmware.h"
#include "sim/sim_transport.h"
#include "sim/virtual_keyboard.h"

namespace z310::bench {

namespace {

constexpr int kCommands = 200;
// Transfers of a forced profile write and of one preview step.
constexpr int kWriteTransfers = 27;
constexpr int kPreviewTransfers = 3;

// Empties both trace files so that they hold only this sequence, then times the call on the shared
// clock. The protocol floor is then read from the keyboard's trace. The node trace is truncated
// here but is read only by the caller.
Result Measure(const Backend& b, const std::function<void()>& sequence,
               double callFloorExtraMs = 0) {
    QFile(b.tracePath).resize(0);
    if (!b.nodeTracePath.isEmpty()) QFile(b.nodeTracePath).resize(0);
    const double start = TheClock().NowMs();
    sequence();
    const double callMs = TheClock().NowMs() - start;
    return {callMs, sim::MeasureProtocol(sim::ReadTrace(b.tracePath), kLatencyMs),
            callFloorExtraMs};
}

}  // namespace

Figures RunSequences(const Backend& b, int runs) {
    Figures f;
    TClassDevice5294& keyboard = b.keyboard;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        // Each connect run starts from a keyboard that has gone: unplug it, let Poll see that, and
        // pump 20 ms. The plug itself then happens outside the timed part.
        b.unplug();
        keyboard.Poll();
        WaitPumping(20);
        b.plug();
        f.connects.push_back(Measure(
            b,
            [&] {
                if (b.notice) b.notice();
                keyboard.Poll();
            },
            TClassDevice::kQuietGapMs));
        // Every connect run must end synchronised and with a valid LED layout for the figures to
        // count as ok.
        ok = ok && keyboard.synchronised && keyboard.ledLayoutValid;
    }

    WaitPumping(20);
    f.commands = kCommands;
    f.commandRun = Measure(b, [&] {
        for (int i = 0; i < kCommands; ++i)
            if (!keyboard.SendCommand(kbd::kCmdStateRequest, 0, nullptr, 0)) ++f.failedCommands;
    });
    ok = ok && f.failedCommands == 0;
    // The node trace is read straight after the command run, before the later sequences empty it,
    // so commandNode covers only those 200 commands.
    if (!b.nodeTracePath.isEmpty()) f.commandNode = MeasureNode(sim::ReadTrace(b.nodeTracePath));

    for (int i = 0; i < runs; ++i) {
        WaitPumping(20);
        f.writes.push_back(Measure(b, [&] { keyboard.WriteProfileToKeyboard(false, true); }));
    }
    // Only the last write run's transfer count is checked against the expected 27; the preview
    // check below likewise uses only the last run.
    ok = ok && f.writes.back().timing.transfers == kWriteTransfers;

    // The edit profile's record in the shared store is changed in place. The brightness cycles
    // through 0 to 5, so successive preview steps send different values.
    ProfileRecord& edited = TheProfileStore()[static_cast<size_t>(keyboard.editProfile)];
    for (int i = 0; i < runs; ++i) {
        WaitPumping(20);
        // What the brightness slider's step does before the preview goes out.
        edited.settingsBlock[settings_block::kLevelChanged] = 1;
        edited.settingsBlock[settings_block::kBrightness] = static_cast<uint8_t>(i % 6);
        f.previews.push_back(Measure(b, [&] { keyboard.PreviewUpdate(0); }));
    }
    ok = ok && f.previews.back().timing.transfers == kPreviewTransfers;
    f.ok = ok;
    return f;
}

Figures OverVirtualKeyboard(const QString& folder, int runs) {
    const QString trace = folder + "/virtual.txt";
    // Z310_SIM_TRACE is set only while the virtual keyboard is added, which is where it is read
    // for this run's trace file.
    qputenv("Z310_SIM_TRACE", trace.toLocal8Bit());
    sim::SimTransport transport;
    sim::VirtualKeyboard& vk = transport.AddKeyboard();
    qunsetenv("Z310_SIM_TRACE");
    vk.SetLatency(kLatencyMs);
    vk.SetFirmware(std::make_unique<sim::KeyboardFirmware>());
    SetHidTransport(&transport);
    Figures f;
    {
        // The keyboard lives in an inner scope, so it is destroyed while the transport is still
        // installed, and after its data callback has been cleared.
        TClassDevice5294 keyboard;
        transport.onDeviceData = [&](HidDevice* hid, int id, const uint8_t* data, int size) {
            keyboard.RouteInputReport(hid, id, size, data);
        };
        // There is no node trace and no notice here, so a timed connect is just the Poll.
        const Backend b{keyboard, trace, QString(), [&] { vk.Plug(); }, {}, [&] { vk.Unplug(); }};
        f = RunSequences(b, runs);
        transport.onDeviceData = nullptr;
    }
    // The transport is uninstalled before it goes out of scope at return.
    SetHidTransport(nullptr);
    return f;
}

void PrintCommands(const Figures& f) {
    const sim::ProtocolTiming& t = f.commandRun.timing;
    std::printf("commands             %d (failed %d)\n", f.commands, f.failedCommands);
    std::printf("wall time            %.3f ms (calls), %.3f ms (trace)\n", f.commandRun.callMs,
                t.wallMs);
    std::printf("protocol floor       %.3f ms\n", t.floorMs);
    std::printf("ratio                %.3f\n", t.Ratio());
    std::printf("call ratio           %.3f\n", f.commandRun.CallRatio());
    std::printf("quiet-gap violations %d\n", t.quietGapViolations);
}

// The results are taken by copy, so sorting them by trace ratio leaves the caller's series in run
// order. The best run is then first, and the median is at index size/2, for example index 2 of 5
// runs.
void PrintTransfers(const char* name, std::vector<Result> results) {
    std::printf("%s\n", name);
    for (const Result& r : results)
        std::printf(
            "  transfers %3d  wall %8.3f ms (calls %8.3f)  floor %8.3f ms  ratio %.3f  "
            "call ratio %.3f  quiet-gap violations %d\n",
            r.timing.transfers, r.timing.wallMs, r.callMs, r.timing.floorMs, r.timing.Ratio(),
            r.CallRatio(), r.timing.quietGapViolations);
    std::sort(results.begin(), results.end(),
              [](const Result& a, const Result& b) { return a.timing.Ratio() < b.timing.Ratio(); });
    int violations = 0;
    for (const Result& r : results) violations += r.timing.quietGapViolations;
    std::printf("  best ratio %.3f, median ratio %.3f, quiet-gap violations %d\n",
                results.front().timing.Ratio(), results[results.size() / 2].timing.Ratio(),
                violations);
}

// An empty series gives a default Result. With an even count, the upper middle run is picked:
// index 2 of 4.
Result Median(std::vector<Result> results) {
    if (results.empty()) return {};
    std::sort(results.begin(), results.end(),
              [](const Result& a, const Result& b) { return a.timing.Ratio() < b.timing.Ratio(); });
    return results[results.size() / 2];
}

}  // namespace z310::bench
