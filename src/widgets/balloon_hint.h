// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QPointer>
#include <QWidget>

#include "skin/skin_hint.h"

namespace z310 {

// The element hints of every skin as the main window shows them: a dark balloon in the
// interface font whose stem points at the anchor, opening to the right and upwards (or
// downwards when asked).
class BalloonHint final : public SkinBalloonHint {
public:
    BalloonHint();
    ~BalloonHint() override;
    bool IsShowing() const override;
    void Show(QWidget* owner, QPoint anchor, const QString& header, bool openDown) override;
    void Close() override;
    // The balloon window while it exists, for placement checks.
    QWidget* Window() const { return window_; }

private:
    QPointer<QWidget> window_;
};

}  // namespace z310
