// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <vector>

namespace z310 {

// The reports a HID report descriptor declares, for people reading a diagnosis.
struct HidReportSummary {
    QString type;  // input, output, feature
    int id = 0;    // 0 when the descriptor numbers no reports
    int bits = 0;  // data bits, without the report id
    QStringList usages;  // page:usage in hexadecimal, ranges as page:first-last
};

struct HidReportMap {
    bool valid = false;
    QStringList collections;  // top-level collections as page:usage
    std::vector<HidReportSummary> reports;  // by type, then in the order they appear
};

HidReportMap MapReports(std::span<const uint8_t> descriptor);

}  // namespace z310
