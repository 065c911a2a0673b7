// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace z310::sim {

// The protocol trace: one line per event, appended to the file named by Z310_SIM_TRACE.
class Trace {
public:
    explicit Trace(double originMs);
    bool IsOn() const { return file_ != nullptr; }
    void Report(double atMs, bool toDevice, const char* kind, const uint8_t* bytes, size_t n);
    void Refused(double atMs, const char* kind, int reportId);
    void GetFeatureRequest(double atMs, int reportId);
    void Plug(double atMs, bool plugged, int instance);

private:
    void Line(double atMs, const QByteArray& rest);

    double origin_;
    std::unique_ptr<QFile> file_;
};

}  // namespace z310::sim
