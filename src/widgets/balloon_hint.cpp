// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/balloon_hint.h"

#include <QPainter>
#include <QPainterPath>

namespace z310 {

namespace {

// Height of the stem triangle; SetText reserves it above or below the body.
constexpr int kStem = 8;  // height of the stem between the body and the anchor
constexpr int kMargin = 6;
constexpr int kRadius = 5;
const QColor kBody(0x32, 0x32, 0x32);
const QColor kFrame(0x80, 0x80, 0x80);
const QColor kText(0xE0, 0xE0, 0xE0);

// A frameless tool-tip window, translucent outside the painted path, shown without activating so
// the window it points into keeps focus.
class BalloonWindow final : public QWidget {
public:
    explicit BalloonWindow(QWidget* owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    void SetText(const QString& text, bool openDown) {
        text_ = text;
        openDown_ = openDown;
        const QSize t = fontMetrics().size(0, text_);
        // Text plus a margin on each side, the stem and one pixel for the half-pixel frame inset.
        // Example: text 100x14 gives a 113x35 window.
        resize(t.width() + 2 * kMargin + 1, t.height() + 2 * kMargin + kStem + 1);
        update();
    }
    bool OpenDown() const { return openDown_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half-pixel insets put the 1-pixel frame on whole pixels; the stem's strip is left out at
        // the top when opening down, else at the bottom.
        const QRectF body = QRectF(rect()).adjusted(0.5, openDown_ ? kStem + 0.5 : 0.5, -0.5,
                                                    openDown_ ? -0.5 : -kStem - 0.5);
        QPainterPath path;
        path.addRoundedRect(body, kRadius, kRadius);
        // The stem leaves the body near its left end and ends at the anchor corner.
        QPainterPath stem;
        const qreal edge = openDown_ ? body.top() : body.bottom();
        const qreal tip = openDown_ ? 0.5 : height() - 0.5;
        // A triangle with its base on the body edge from x 6 to 14 and its tip at the window's
        // left edge. It is united with the body so one frame outlines both.
        stem.moveTo(kRadius + 1, edge);
        stem.lineTo(0.5, tip);
        stem.lineTo(kRadius + 1 + kStem, edge);
        stem.closeSubpath();
        path = path.united(stem);
        p.setPen(kFrame);
        p.setBrush(kBody);
        p.drawPath(path);
        p.setPen(kText);
        p.drawText(body.adjusted(kMargin, kMargin, -kMargin, -kMargin),
                   Qt::AlignLeft | Qt::AlignTop, text_);
    }

private:
    QString text_;
    bool openDown_ = false;
};

}  // namespace

BalloonHint::BalloonHint() = default;

BalloonHint::~BalloonHint() {
    delete window_;
}

bool BalloonHint::IsShowing() const {
    return window_ && window_->isVisible();
}

void BalloonHint::Show(QWidget* owner, QPoint anchor, const QString& header, bool openDown) {
    if (!owner) return;
    // The balloon is a child of its owner, so a new owner needs a new window. The QPointer also
    // reads null once the owner has deleted it.
    if (!window_ || window_->parentWidget() != owner) {
        delete window_;
        window_ = new BalloonWindow(owner);
    }
    auto* w = static_cast<BalloonWindow*>(window_.data());
    // The font is set before SetText, which sizes the window from fontMetrics.
    w->setFont(owner->font());
    w->SetText(header, openDown);
    // The stem's tip sits on the anchor.
    QPoint at = owner->mapToGlobal(anchor);
    // Opening upwards, the tip is on the bottom row, so the window is moved up by its height minus
    // one.
    if (!openDown) at.ry() -= w->height() - 1;
    w->move(at);
    w->show();
}

void BalloonHint::Close() {
    if (window_) window_->hide();
}

}  // namespace z310
