// Synchronising on connection, a forced profile write and the live preview of one slider
// step against the virtual keyboard with its firmware and 1 ms report latency, on the real
// clock.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "base/clock.h"
#include "base/paths.h"
#include "base/wait.h"
#include "device/class_device5294.h"
#include "device/hid_link.h"
#include "model/profile_store.h"
#include "sim/keyboard_firmware.h"
#include "sim/sim_transport.h"
#include "sim/trace_analysis.h"
#include "sim/virtual_keyboard.h"

namespace {

using namespace z310;

constexpr int kRuns = 5;
constexpr double kLatencyMs = 1.0;

struct Result {
    double callMs;
    sim::ProtocolTiming timing;
    // What the call must wait besides the trace's floor: the quiet gap after opening.
    double callFloorExtraMs = 0;
    double CallRatio() const { return callMs / (timing.floorMs + callFloorExtraMs); }
};

Result Measure(const QString& tracePath, const std::function<void()>& sequence,
               double callFloorExtraMs = 0) {
    QFile(tracePath).resize(0);
    const double start = TheClock().NowMs();
    sequence();
    const double callMs = TheClock().NowMs() - start;
    return {callMs, sim::MeasureProtocol(sim::ReadTrace(tracePath), kLatencyMs), callFloorExtraMs};
}

void Report(const char* name, std::vector<Result> results) {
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    const QString tracePath = qEnvironmentVariableIsSet("Z310_BENCH_TRACE")
                                  ? qEnvironmentVariable("Z310_BENCH_TRACE")
                                  : dir.path() + "/trace.txt";
    qputenv("Z310_SIM_TRACE", tracePath.toLocal8Bit());

    sim::SimTransport transport;
    sim::VirtualKeyboard& vk = transport.AddKeyboard();
    vk.SetLatency(kLatencyMs);
    vk.SetFirmware(std::make_unique<sim::KeyboardFirmware>());
    SetHidTransport(&transport);
    TClassDevice5294 keyboard;
    transport.onDeviceData = [&](HidDevice* hid, int id, const uint8_t* data, int size) {
        keyboard.RouteInputReport(hid, id, size, data);
    };

    bool ok = true;
    std::vector<Result> connects, writes, previews;
    for (int i = 0; i < kRuns; ++i) {
        vk.Unplug();
        keyboard.Poll();
        WaitPumping(20);
        connects.push_back(Measure(
            tracePath,
            [&] {
                vk.Plug();
                keyboard.Poll();
            },
            TClassDevice::kQuietGapMs));
        ok = ok && keyboard.synchronised && keyboard.ledLayoutValid;
    }
    for (int i = 0; i < kRuns; ++i) {
        WaitPumping(20);
        writes.push_back(Measure(tracePath, [&] { keyboard.WriteProfileToKeyboard(false, true); }));
    }
    ok = ok && writes.back().timing.transfers == 27;
    ProfileRecord& edited = TheProfileStore()[static_cast<size_t>(keyboard.editProfile)];
    for (int i = 0; i < kRuns; ++i) {
        WaitPumping(20);
        // What the brightness slider's step does before the preview goes out.
        edited.settingsBlock[settings_block::kLevelChanged] = 1;
        edited.settingsBlock[settings_block::kBrightness] = static_cast<uint8_t>(i % 6);
        previews.push_back(Measure(tracePath, [&] { keyboard.PreviewUpdate(0); }));
    }
    ok = ok && previews.back().timing.transfers == 3;

    Report("SynchroniseOnConnect", connects);
    Report("WriteProfileToKeyboard (forced)", writes);
    Report("PreviewUpdate (a slider step)", previews);
    transport.onDeviceData = nullptr;
    SetHidTransport(nullptr);
    if (!ok) std::printf("a sequence did not run as it should\n");
    return ok ? 0 : 1;
}
