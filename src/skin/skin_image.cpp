#include "skin/skin_image.h"

#include <QMouseEvent>
#include <QPainter>

#include "skin/skin.h"

namespace z310 {

TSkinImage::TSkinImage(QWidget* parent) : QWidget(parent) {
    // Hover must be seen without a button held, as the platform's image control sees it.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSkinImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    if (size() != picture_.size()) setFixedSize(picture_.size());
    update();
}

void TSkinImage::Bind(TSkin* skin) {
    skin_ = skin;
}

void TSkinImage::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.drawImage(event->rect(), picture_, event->rect());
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

void TSkinImage::Feed(QMouseEvent* event) {
    if (!skin_) return;
    const QPoint at = event->position().toPoint();
    skin_->HandleImageMouse(at.x(), at.y(), event->globalPosition().toPoint(),
                            event->buttons().testFlag(Qt::LeftButton), event->modifiers());
}

}  // namespace z310
