// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QJsonObject>
#include <QTextStream>

namespace z310 {
class TClassDevice5294;
}

namespace z310::ctl {

// What "info" tells about the connected keyboard and its active profile: numbers as the
// keyboard stores them, and words for effects and key functions.
QJsonObject InfoObject(const TClassDevice5294& keyboard);
// The same as "name<TAB>value" lines.
void WriteInfoText(const QJsonObject& info, QTextStream& out);

}  // namespace z310::ctl
