// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "sim/trace.h"

#include <cstdlib>

namespace z310::sim {

namespace {
// Joins the bytes as two-digit lowercase hex pairs separated by spaces, so {0x08, 0xA0} becomes
// "08 a0".
QByteArray Hex(const uint8_t* bytes, size_t n) {
    return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n)).toHex(' ');
}
}  // namespace

// Tracing stays off when Z310_SIM_TRACE is unset or empty, or when the file cannot be opened for
// appending. Every later call then returns at once.
Trace::Trace(double originMs) : origin_(originMs) {
    const char* path = std::getenv("Z310_SIM_TRACE");
    if (!path || !*path) return;
    file_ = std::make_unique<QFile>(QString::fromLocal8Bit(path));
    if (!file_->open(QIODevice::Append | QIODevice::WriteOnly)) file_.reset();
}

// Writes times relative to the origin with three decimals: with origin 1000 and atMs 1234.5 the
// line starts "234.500". It flushes after each line, so the file holds every event written so far.
void Trace::Line(double atMs, const QByteArray& rest) {
    if (!file_) return;
    file_->write(QByteArray::number(atMs - origin_, 'f', 3) + ' ' + rest + '\n');
    file_->flush();
}

void Trace::Report(double atMs, bool toDevice, const char* kind, const uint8_t* bytes, size_t n) {
    Line(atMs, QByteArray(toDevice ? "H>D " : "D>H ") + kind + ' ' + Hex(bytes, n));
}

// The report id is cut to its low byte before it is printed as hex.
void Trace::Refused(double atMs, const char* kind, int reportId) {
    const uint8_t id = static_cast<uint8_t>(reportId);
    Line(atMs, QByteArray("D>H ") + kind + ' ' + Hex(&id, 1) + " refused");
}

void Trace::GetFeatureRequest(double atMs, int reportId) {
    const uint8_t id = static_cast<uint8_t>(reportId);
    Line(atMs, "H>D get-feature " + Hex(&id, 1));
}

void Trace::Plug(double atMs, bool plugged, int instance) {
    Line(atMs, QByteArray(plugged ? "plug " : "unplug ") + QByteArray::number(instance));
}

}  // namespace z310::sim
