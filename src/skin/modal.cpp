// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace z310 {

int ExecModal(QDialog& dialog) {
    // Taken before exec, while the window that had the activation still holds it; if the dialog
    // itself is active, its parent's window stands in.
    QPointer<QWidget> owner = QApplication::activeWindow();
    if (!owner || owner == &dialog)
        owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const int answer = dialog.exec();
    // The QPointer turns null if that window was destroyed while the dialog ran.
    if (owner && owner->isVisible()) owner->activateWindow();
    return answer;
}

}  // namespace z310
