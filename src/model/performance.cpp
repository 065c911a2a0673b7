// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/performance.h"

#include "base/text.h"

namespace z310 {

QString RepeatDelayEnding(int delay) {
    return FormatText("...%.2f Sec.", (delay * 250 + 250) * 0.001);
}

QString RepeatSpeedEnding(int speed) {
    // Rounded to single precision first: 15 shows 15.81, as the desktop setting reads.
    const float perSecond = static_cast<float>(speed * 27.5 * (1.0 / 31) + 2.5);
    return FormatText("...%.2f T/S.", static_cast<double>(perSecond));
}

}  // namespace z310
