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
    if (size() != picture.size()) setFixedSize(picture.size());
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
    if (picture_.isNull() && skin_) picture_ = skin_->CanvasPicture();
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
    p.drawImage(event->rect(), Picture(), event->rect());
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
