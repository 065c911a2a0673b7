// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "skin/skin.h"
#include "skin/skin_accessible.h"
#include "skin/skin_button.h"
#include "skin/skin_focus.h"

namespace z310 {

TSkinImage::TSkinImage(QWidget* parent) : QWidget(parent) {
    // Hover must be seen without a button held, as the platform's image control sees it.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSkinImage::SetPicture(const QImage& picture) {
    if (size() != LogicalSize(picture)) setFixedSize(LogicalSize(picture));
    if (skin_ && !isVisible()) {
        picture_ = QImage();
        return;
    }
    picture_ = picture;
    update();
}

const QImage& TSkinImage::Picture() const {
    return picture_.isNull() && skin_ ? skin_->CanvasPicture() : picture_;
}

QImage& TSkinImage::ShownPicture() {
    if (picture_.isNull() && skin_) picture_ = skin_->CanvasPicture();
    return picture_;
}

void TSkinImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!skin_) return;
    skin_->FollowScale();
    if (picture_.isNull()) picture_ = skin_->CanvasPicture();
}

bool TSkinImage::event(QEvent* event) {
    // Moved to a screen of another density: the pictures of the other scale are read.
    if (event->type() == QEvent::ScreenChangeInternal && skin_ && isVisible()) {
        skin_->FollowScale();
        picture_ = QImage();
        update();
    }
    return QWidget::event(event);
}

void TSkinImage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!skin_) return;
    picture_ = QImage();
    skin_->Sleep();
}

void TSkinImage::Bind(TSkin* skin) {
    skin_ = skin;
}

void TSkinImage::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QImage& picture = Picture();
    const int scale = PictureScale(picture);
    // At a fractional ratio the 2x picture is drawn smoothly smaller, never 1x pixels larger.
    if (scale > devicePixelRatio()) p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QWidget* top = window();
    if (top->testAttribute(Qt::WA_TranslucentBackground) && !top->mask().isEmpty())
        p.setClipRegion(top->mask().translated(-mapTo(top, QPoint(0, 0))));
    const QRect r = event->rect();
    p.drawImage(QRectF(r), picture,
                QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale));
    // The focus mark: two pixels in the skin's own colour just inside the element.
    if (const TSkinButton* b = skin_ ? skin_->FocusedElement() : nullptr;
        b && hasFocus() && skin_->TakesFocus(*b)) {
        p.setPen(QPen(skin_->FocusMarkColour(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(b->body.rect.ToQRect()).adjusted(1, 1, -1, -1));
    }
    p.end();
    // Shown, a picture that is still the skin's canvas need not be held as well: holding it
    // would make the next drawing copy the whole canvas, and keep both.
    if (skin_ && skin_->IsAwake() && picture_.constBits() == skin_->CanvasPicture().constBits())
        picture_ = QImage();
}

void TSkinImage::mousePressEvent(QMouseEvent* event) {
    Feed(event);
}

void TSkinImage::mouseDoubleClickEvent(QMouseEvent* event) {
    Feed(event);
}

void TSkinImage::mouseMoveEvent(QMouseEvent* event) {
    Feed(event);
}

void TSkinImage::mouseReleaseEvent(QMouseEvent* event) {
    Feed(event);
}

void TSkinImage::keyPressEvent(QKeyEvent* event) {
    if (skin_ && HandleSkinKey(*skin_, event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSkinImage::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    // Qt tells of the image's own focus after this handler; the element's comes after it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (const TSkinButton* b = skin_ ? skin_->FocusedElement() : nullptr)
                NotifySkinChange(*skin_, *b, SkinChange::Focus);
        },
        Qt::QueuedConnection);
}

void TSkinImage::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TSkinImage::Feed(QMouseEvent* event) {
    if (!skin_) return;
    const QPoint at = event->position().toPoint();
    skin_->HandleImageMouse(at.x(), at.y(), event->globalPosition().toPoint(),
                            event->buttons().testFlag(Qt::LeftButton), event->modifiers());
}

}  // namespace z310
