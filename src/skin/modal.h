// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class QDialog;

namespace z310 {

// Runs the dialog modally and gives the activation back to the window that had it (else the
// dialog's owner). Without a window manager nobody else does, and a skin ignores the clicks
// of an inactive window, so the user's next click would be lost.
int ExecModal(QDialog& dialog);

}  // namespace z310
