// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A full firmware flash of the virtual keyboard with 1 ms report latency, on the real clock.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "base/clock.h"
#include "base/paths.h"
#include "device/class_device5294.h"
#include "device/firmware_carried.h"
#include "device/firmware_flasher.h"
#include "device/firmware_image.h"
#include "device/hid_link.h"
#include "sim/sim_transport.h"
#include "sim/trace_analysis.h"
#include "sim/virtual_keyboard.h"

namespace {

using namespace z310;

constexpr double kLatencyMs = 1.0;

// The least time the boot loader protocol allows for what the trace shows: each feature
// exchange a report each way, the 1 ms wait after a refused report, the 10 ms before a
// restart, the keyboard's own reboot, and whatever normal traffic follows its return.
struct FlashFloor {
    int exchanges = 0;
    int refused = 0;
    int restarts = 0;
    // Time from when the restart report reached the keyboard (its send time plus one latency) to
    // the plug event of its return.
    double rebootMs = 0;
    double afterReturnMs = 0;
    // Each feature exchange costs two latencies, one report each way. For example, 100 exchanges,
    // 2 refused, 1 restart and a 300 ms reboot give 200 + 2 * kRetryWaitMs + kRestartWaitMs + 300
    // ms, plus afterReturnMs.
    double Total() const {
        return exchanges * 2 * kLatencyMs + refused * FirmwareFlasher::kRetryWaitMs +
               restarts * FirmwareFlasher::kRestartWaitMs + rebootMs + afterReturnMs;
    }
};

// Walks the trace up to the first plug that follows a sent restart, counting refused events and
// the host's feature reports. Everything from that plug on is measured as ordinary protocol
// traffic.
FlashFloor MeasureFlash(const std::vector<sim::TraceEvent>& events) {
    FlashFloor floor;
    double restartSent = -1;
    size_t plugged = events.size();
    for (size_t i = 0; i < events.size(); ++i) {
        const sim::TraceEvent& e = events[i];
        // The first plug, at start-up, is also in this trace. It is skipped because no restart has
        // been sent yet and restartSent is still -1.
        if (e.kind == "plug" && restartSent >= 0) {
            // For example, a restart sent at 900 ms and a plug at 1150 ms give 249 ms at 1 ms
            // latency.
            floor.rebootMs = e.ms - (restartSent + kLatencyMs);
            plugged = i;
            break;
        }
        // Refused events are counted in either direction, before the filter that keeps only the
        // host's feature reports.
        if (e.refused) ++floor.refused;
        if (!e.toDevice || (e.kind != "set-feature" && e.kind != "get-feature")) continue;
        ++floor.exchanges;
        if (e.kind == "set-feature" && e.bytes.size() > 1 && e.bytes[0] == kbd::kBootDataReportId &&
            e.bytes[1] == kbd::kBootRestart) {
            ++floor.restarts;
            restartSent = e.ms;
        }
    }
    // If the keyboard never came back after a restart, afterReturnMs stays 0.
    if (plugged < events.size()) {
        const std::vector<sim::TraceEvent> after(events.begin() + static_cast<long>(plugged),
                                                 events.end());
        floor.afterReturnMs = sim::MeasureProtocol(after, kLatencyMs).floorMs;
    }
    return floor;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    const QString tracePath = dir.path() + "/trace.txt";
    // The variable stays set for the whole run, and the trace includes the first plug and
    // connection.
    qputenv("Z310_SIM_TRACE", tracePath.toLocal8Bit());

    sim::SimTransport transport;
    sim::VirtualKeyboard& vk = transport.AddKeyboard();
    vk.SetLatency(kLatencyMs);
    vk.SetVersion(5);
    SetHidTransport(&transport);
    TClassDevice5294 keyboard;
    // Polling on each device change lets the program reconnect when the keyboard returns from its
    // restart.
    transport.onDeviceChange = [&] { keyboard.Poll(); };
    transport.onDeviceData = [&](HidDevice* hid, int id, const uint8_t* data, int size) {
        keyboard.RouteInputReport(hid, id, size, data);
    };
    vk.Plug();
    while (!keyboard.IsOpen()) TheClock().PumpOnce(kNoDeadline);

    auto image = std::make_unique<FirmwareBuffer>();
    // The image is filled and checked before timing starts, so a failing check exits without a
    // flash.
    if (!CheckFirmwareUpdate(keyboard, *image, nullptr)) {
        std::fprintf(stderr, "the carried image does not pass its checks\n");
        return 1;
    }
    const double start = TheClock().NowMs();
    bool ok = false;
    {
        // The scope ends before the end time is taken, so whatever its destructor does is part of
        // the wall time.
        FirmwareUpdateScope scope(keyboard);
        ok = FirmwareFlasher(keyboard, *image, nullptr).FlashFirmware();
    }
    const double wall = TheClock().NowMs() - start;
    // The callbacks capture the keyboard by reference and are cleared before it is destroyed.
    transport.onDeviceChange = nullptr;
    transport.onDeviceData = nullptr;

    const FlashFloor floor = MeasureFlash(sim::ReadTrace(tracePath));
    std::printf("flash                %s, keyboard back with version %d\n", ok ? "ok" : "FAILED",
                keyboard.firmwareVersion);
    std::printf("feature exchanges    %d (refused %d)\n", floor.exchanges, floor.refused);
    std::printf("keyboard reboot      %.3f ms\n", floor.rebootMs);
    std::printf("wall time            %.3f ms\n", wall);
    std::printf("protocol floor       %.3f ms\n", floor.Total());
    // A zero floor, as in an empty trace, prints a ratio of 0 rather than dividing by zero.
    std::printf("ratio                %.3f\n", floor.Total() > 0 ? wall / floor.Total() : 0.0);
    SetHidTransport(nullptr);
    return ok ? 0 : 1;
}
