// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace z310 {

// X11 reports a held key as pairs of release and press; some are told apart from real ones
// only when both have arrived by the time the first is read. Asks the X server to report
// a held key as repeated presses with no release before the real one, on the program's own
// connection (XKB detectable auto-repeat). False where the server cannot.
bool ReportHeldKeysAsPresses();

}  // namespace z310
