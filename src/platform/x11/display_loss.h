// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <functional>

namespace z310 {

// A lost X server would end the program inside Xlib or Qt with exit(1), more than once when
// several connections notice it, and nothing would say goodbye to the keyboard. Armed, a
// lost display runs `end` once on the user-interface thread (it must neither draw nor turn
// the event loop) and the process ends with status 0. Arm it after the QApplication exists:
// Qt sets a handler of its own when it connects.
void EndOnDisplayLoss(std::function<void()> end);
// The program has ended its own way: a display lost from now on only ends the process.
void DisarmDisplayLoss();
// Whether the display is gone; the X11 services leave it alone then.
bool DisplayLost();

}  // namespace z310
