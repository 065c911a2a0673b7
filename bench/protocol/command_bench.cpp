// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// 200 acknowledged commands against the virtual keyboard with 1 ms report latency.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "base/clock.h"
#include "base/paths.h"
#include "device/class_device5294.h"
#include "device/hid_link.h"
#include "sim/sim_transport.h"
#include "sim/trace_analysis.h"
#include "sim/virtual_keyboard.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace z310;
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    // Z310_BENCH_TRACE puts the trace at a chosen path; otherwise it lives in the temporary
    // folder, which is removed at exit.
    const QString tracePath = qEnvironmentVariableIsSet("Z310_BENCH_TRACE")
                                  ? qEnvironmentVariable("Z310_BENCH_TRACE")
                                  : dir.path() + "/trace.txt";
    // This must be set before AddKeyboard, which creates the virtual keyboard that writes the
    // trace.
    qputenv("Z310_SIM_TRACE", tracePath.toLocal8Bit());

    constexpr int kCommands = 200;
    constexpr double kLatencyMs = 1.0;
    sim::SimTransport transport;
    sim::VirtualKeyboard& vk = transport.AddKeyboard();
    vk.SetLatency(kLatencyMs);
    SetHidTransport(&transport);
    TClassDevice5294 keyboard;
    transport.onDeviceData = [&](HidDevice* hid, int id, const uint8_t* data, int size) {
        keyboard.RouteInputReport(hid, id, size, data);
    };
    vk.Plug();
    // One Poll opens the connection. Its traffic is then cut from the trace, so only the commands
    // are measured.
    keyboard.Poll();
    QFile(tracePath).resize(0);  // measure the commands, not the connection

    int failed = 0;
    const double start = TheClock().NowMs();
    for (int i = 0; i < kCommands; ++i)
        if (!keyboard.SendCommand(0x01, 0, nullptr, 0)) ++failed;
    // This is the time of the calls on the shared clock; the trace's own wallMs is printed beside
    // it.
    const double wall = TheClock().NowMs() - start;

    const sim::ProtocolTiming t = sim::MeasureProtocol(sim::ReadTrace(tracePath), kLatencyMs);
    std::printf("commands             %d (failed %d)\n", kCommands, failed);
    std::printf("wall time            %.3f ms (calls), %.3f ms (trace)\n", wall, t.wallMs);
    std::printf("protocol floor       %.3f ms\n", t.floorMs);
    std::printf("ratio                %.3f\n", t.Ratio());
    std::printf("quiet-gap violations %d\n", t.quietGapViolations);
    SetHidTransport(nullptr);
    // The exit code reports only failed commands, not the ratio.
    return failed == 0 ? 0 : 1;
}
