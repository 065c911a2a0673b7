// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_hint.h"

#include <QLabel>
#include <QWidget>

#include "base/service_slot.h"

namespace z310 {

bool PlainBalloonHint::IsShowing() const {
    return label_ && label_->isVisible();
}

void PlainBalloonHint::Show(QWidget* owner, QPoint anchor, const QString& header, bool openDown) {
    if (!owner) return;
    // A new label is made when there is none or it belongs to another owner, and the old one is
    // deleted first; as a QPointer, label_ reads null once Qt has destroyed the label along with
    // its parent window, so a closed owner causes a fresh label here.
    if (!label_ || label_->parentWidget() != owner) {
        delete label_;
        label_ = new QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint);
        label_->setTextFormat(Qt::PlainText);
        label_->setMargin(4);
        label_->setStyleSheet(
            QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid "
                           "#767676; }"));
    }
    label_->setText(header);
    label_->adjustSize();
    QPoint at = owner->mapToGlobal(anchor);
    // Opening upwards puts the label's bottom edge on the anchor, using the height adjustSize has
    // just given it; opening down puts its top-left corner there.
    if (!openDown) at.ry() -= label_->height();
    label_->move(at);
    label_->show();
}

void PlainBalloonHint::Close() {
    if (label_) label_->hide();
}

namespace {
SkinBalloonHint& PlainBalloon() {
    static PlainBalloonHint plain;
    return plain;
}
constinit ServiceSlot<SkinBalloonHint, PlainBalloon> g_balloon;
}  // namespace

SkinBalloonHint& TheSkinBalloonHint() {
    return g_balloon.Get();
}

void SetSkinBalloonHint(SkinBalloonHint* balloon) {
    g_balloon.Install(balloon);
}

}  // namespace z310
