// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

#include "platform/recording_transport.h"

namespace z310::ctl {

// The files of a recording (tests/data/recordings/README.md describes them).
inline constexpr const char* kDeviceFile = "device.umockdev";
inline constexpr const char* kExchangesFile = "exchanges.txt";
inline constexpr const char* kScriptFile = "hidraw.script";
inline constexpr const char* kIoctlFile = "hidraw.ioctl";
inline constexpr const char* kDiagnosisFile = "diagnosis.json";

using DiagnosisRecording = QList<QPair<QString, QByteArray>>;

// Every file of a recording but the device description, named and filled.
DiagnosisRecording RecordingFiles(const std::vector<HidExchange>& exchanges,
                                  const QJsonObject& diagnosis);

// The exchanges as trace lines (time, direction, kind, bytes), times from the first.
QByteArray ExchangeLines(const std::vector<HidExchange>& exchanges);
// The output and input reports in umockdev's script format.
QByteArray UmockdevScript(const std::vector<HidExchange>& exchanges);
// The feature reads in umockdev's ioctl format, for the node at path.
QByteArray UmockdevIoctls(const std::vector<HidExchange>& exchanges, const QString& path);

}  // namespace z310::ctl
