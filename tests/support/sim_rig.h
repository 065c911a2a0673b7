// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "device/class_device.h"
#include "device/hid_link.h"
#include "sim/sim_transport.h"
#include "sim/virtual_keyboard.h"
#include "test_env.h"

namespace z310::test {

// A fake clock, a temporary program folder, a virtual keyboard on its own transport and a
// protocol trace file. Input reports go to whatever device the test routes them to.
class SimRig {
public:
    explicit SimRig(double latencyMs = 0.0) {
        qputenv("Z310_SIM_TRACE", TracePath().toLocal8Bit());
        keyboard_ = &transport_.AddKeyboard();
        keyboard_->SetLatency(latencyMs);
        qunsetenv("Z310_SIM_TRACE");
        SetHidTransport(&transport_);
        transport_.onDeviceData = [this](HidDevice* hid, int id, const uint8_t* data, int size) {
            if (route_) route_->RouteInputReport(hid, id, size, data);
        };
    }
    ~SimRig() {
        transport_.onDeviceData = nullptr;
        SetHidTransport(nullptr);
    }

    void RouteTo(TClassDevice* device) { route_ = device; }
    FakeClock& clock() { return clockScope_.clock(); }
    sim::VirtualKeyboard& keyboard() { return *keyboard_; }
    sim::SimTransport& transport() { return transport_; }
    QString ProgramFolder() const { return folder_.Path(); }

    QString TracePath() const { return traceDir_.path() + QStringLiteral("/trace.txt"); }
    // Trace lines without their time stamps.
    QStringList TraceEvents() const {
        QStringList out;
        QFile f(TracePath());
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            out << QString::fromLatin1(line.mid(line.indexOf(' ') + 1));
        }
        return out;
    }
    void ClearTrace() const { QFile(TracePath()).resize(0); }

    void Pump(int passes = 1) {
        for (int i = 0; i < passes; ++i) clock().PumpPending();
    }

private:
    FakeClockScope clockScope_;
    ProgramFolderScope folder_;
    QTemporaryDir traceDir_;
    sim::SimTransport transport_;
    sim::VirtualKeyboard* keyboard_ = nullptr;
    TClassDevice* route_ = nullptr;
};

}  // namespace z310::test
