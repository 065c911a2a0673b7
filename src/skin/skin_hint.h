// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace z310 {

// The balloon that shows element hints. One serves every skin; the main window installs
// its own, until then a plain one is used.
class SkinBalloonHint {
public:
    virtual ~SkinBalloonHint() = default;
    virtual bool IsShowing() const = 0;
    // anchor is in owner coordinates; the balloon opens to the right, upwards unless openDown.
    // It stays until Close.
    virtual void Show(QWidget* owner, QPoint anchor, const QString& header, bool openDown) = 0;
    virtual void Close() = 0;
};

// A small frameless label beside the anchor, owned by the owner window it was last shown on.
class PlainBalloonHint final : public SkinBalloonHint {
public:
    bool IsShowing() const override;
    void Show(QWidget* owner, QPoint anchor, const QString& header, bool openDown) override;
    void Close() override;

private:
    QPointer<QLabel> label_;
};

// The balloon in force; the plain one unless another was installed.
SkinBalloonHint& TheSkinBalloonHint();
// Installs a balloon (nullptr restores the plain one); the caller keeps ownership.
void SetSkinBalloonHint(SkinBalloonHint* balloon);

}  // namespace z310
