// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/colour_picker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>

#include "skin/skin_types.h"

namespace z310 {

namespace {

// Only the red, green and blue parts of the packed colour are used.
QColor ToQColor(uint32_t colour) {
    return QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour));
}

// Goes through QColor's integer HSV, so different hue and saturation pairs can give the same
// packed colour.
uint32_t HsvColour(int hue, int saturation, int brightness) {
    const QColor c = QColor::fromHsv(hue, saturation, brightness);
    return MakeColour(c.red(), c.green(), c.blue());
}

// Position 0..span-1 scaled onto 0..range, with the end points exact.
int Scale(int position, int span, int range) {
    if (span <= 1) return 0;
    // Example: Scale(100, 200, 359) = 35900 / 199 = 180. Positions 0 and 199 map exactly to 0 and
    // 359; positions outside are clamped first.
    return std::clamp(position, 0, span - 1) * range / (span - 1);
}

int Unscale(int value, int range, int span) {
    if (range <= 0 || span <= 1) return 0;
    // The inverse of Scale, rounded to nearest: Unscale(180, 359, 200) = (35820 + 179) / 359 =
    // 100.
    return (value * (span - 1) + range / 2) / range;
}

// Shared by the panel and the bar: opaque painting on black, no keyboard focus and a hand cursor.
void SetUpPickerWidget(QWidget* w) {
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::Base, Qt::black);
    w->setPalette(p);
    w->setFocusPolicy(Qt::NoFocus);
    w->setCursor(Qt::PointingHandCursor);
}

}  // namespace

TColourPanel::TColourPanel(QWidget* parent) : QWidget(parent) {
    SetUpPickerWidget(this);
}

uint32_t TColourPanel::Colour() const {
    return HsvColour(hue_, saturation_, brightness_);
}

// Applied with the panel as sender. The panel's callback fires only if the packed colour differs.
void TColourPanel::SetColour(uint32_t colour) {
    const QColor c = ToQColor(colour).toHsv();
    // Grey has no hue of its own; keep the present one so the cross-hair does not jump.
    const int hue = c.hsvHue() < 0 ? hue_ : c.hsvHue();
    Apply(hue, c.hsvSaturation(), c.value(), this);
}

void TColourPanel::SetReversed(bool x, bool y) {
    reversedX_ = x;
    reversedY_ = y;
    // The field's pixels depend on both directions, so it is rebuilt.
    RebuildField();
    update();
}

void TColourPanel::SetCrossHairColour(uint32_t colour) {
    crossHair_ = colour;
    update();
}

// Links panel and bar both ways and detaches any earlier bar; nullptr only detaches. The bar takes
// the cross-hair colour for its arrow.
void TColourPanel::SetTrackBar(TColourTrackBar* bar) {
    if (bar_) bar_->panel_ = nullptr;
    bar_ = bar;
    if (!bar_) return;
    bar_->panel_ = this;
    bar_->SetArrowColour(crossHair_);
    bar_->update();
}

QRect TColourPanel::Field() const {
    return rect();
}

// Hue runs along x and saturation along y. Example: 360 wide, hue 180 gives x = (64620 + 179) /
// 359 = 180.
QPoint TColourPanel::CrossHairPoint() const {
    const QRect f = Field();
    int x = Unscale(hue_, 359, f.width());
    int y = Unscale(saturation_, 255, f.height());
    if (reversedX_) x = f.width() - 1 - x;
    if (reversedY_) y = f.height() - 1 - y;
    return f.topLeft() + QPoint(std::max(x, 0), std::max(y, 0));
}

// The field shows every hue and saturation at full brightness, which only the bar varies. It is
// built in device pixels; a ratio of 1.5 on 201x101 gives 302x152. An empty widget gets a null
// image.
void TColourPanel::RebuildField() {
    const QRect f = Field();
    if (f.isEmpty()) {
        field_ = QImage();
        return;
    }
    // One colour per pixel of the screen, so the field is as smooth at any density.
    const qreal ratio = devicePixelRatio();
    const QSize pixels(qCeil(f.width() * ratio), qCeil(f.height() * ratio));
    field_ = QImage(pixels, QImage::Format_RGB32);
    field_.setDevicePixelRatio(ratio);
    for (int y = 0; y < pixels.height(); ++y) {
        int s = Scale(y, pixels.height(), 255);
        if (reversedY_) s = 255 - s;
        auto* line = reinterpret_cast<QRgb*>(field_.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            int h = Scale(x, pixels.width(), 359);
            if (reversedX_) h = 359 - h;
            line[x] = QColor::fromHsv(h, s, 255).rgb();
        }
    }
}

void TColourPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RebuildField();
}

void TColourPanel::paintEvent(QPaintEvent*) {
    // A change of screen density brings no resize, so the ratio is checked on each paint.
    if (!field_.isNull() && !qFuzzyCompare(field_.devicePixelRatio(), devicePixelRatio()))
        RebuildField();
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!field_.isNull())
        p.drawImage(QRectF(Field()), field_,
                    QRectF(0, 0, Field().width() * field_.devicePixelRatio(),
                           Field().height() * field_.devicePixelRatio()));
    const QPoint c = CrossHairPoint();
    p.setPen(ToQColor(crossHair_));
    // Four arms leave a gap of two pixels around the picked point, so its colour stays visible.
    constexpr int kGap = 2, kArm = 6;
    p.drawLine(c.x() - kGap - kArm, c.y(), c.x() - kGap, c.y());
    p.drawLine(c.x() + kGap, c.y(), c.x() + kGap + kArm, c.y());
    p.drawLine(c.x(), c.y() - kGap - kArm, c.x(), c.y() - kGap);
    p.drawLine(c.x(), c.y() + kGap, c.x(), c.y() + kGap + kArm);
}

void TColourPanel::PickAt(QPoint at) {
    const QRect f = Field();
    // Points dragged outside the panel are clamped to its edges by Scale; brightness is kept.
    int h = Scale(at.x() - f.left(), f.width(), 359);
    int s = Scale(at.y() - f.top(), f.height(), 255);
    if (reversedX_) h = 359 - h;
    if (reversedY_) s = 255 - s;
    Apply(h, s, brightness_, this);
}

void TColourPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) PickAt(event->position().toPoint());
}

void TColourPanel::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) PickAt(event->position().toPoint());
}

// Every change of the colour, from panel or bar, comes through here. The bar's copy of the
// brightness is updated, and the callback belonging to the sender runs: the bar's if the bar
// asked, otherwise the panel's.
void TColourPanel::Apply(int hue, int saturation, int brightness, QWidget* sender) {
    hue = std::clamp(hue, 0, 359);
    saturation = std::clamp(saturation, 0, 255);
    brightness = std::clamp(brightness, 0, 255);
    // Unchanged HSV does nothing, not even a repaint.
    if (hue == hue_ && saturation == saturation_ && brightness == brightness_) return;
    const uint32_t before = Colour();
    hue_ = hue;
    saturation_ = saturation;
    brightness_ = brightness;
    update();
    if (bar_) {
        bar_->brightness_ = brightness_;
        bar_->update();
    }
    // A move of the cross-hair over grey changes nothing the caller can see.
    if (Colour() == before) return;
    if (sender == bar_ && bar_) {
        if (bar_->onColourChanged) bar_->onColourChanged(bar_);
    } else if (onColourChanged) {
        onColourChanged(this);
    }
}

TColourTrackBar::TColourTrackBar(QWidget* parent) : QWidget(parent) {
    SetUpPickerWidget(this);
}

void TColourTrackBar::SetOrientation(Qt::Orientation orientation) {
    if (orientation_ == orientation) return;
    orientation_ = orientation;
    update();
}

void TColourTrackBar::SetArrowColour(uint32_t colour) {
    arrowColour_ = colour;
    update();
}

void TColourTrackBar::SetArrowWidth(int width) {
    arrowWidth_ = std::max(1, width);
    update();
}

uint32_t TColourTrackBar::Colour() const {
    // A bar without a panel shows the grey of its own brightness.
    return panel_ ? panel_->Colour() : HsvColour(0, 0, brightness_);
}

void TColourTrackBar::SetBrightness(int brightness) {
    brightness = std::clamp(brightness, 0, 255);
    // Routed through the panel so both stay in step; the panel's Apply writes the bar's brightness
    // and calls the bar's callback.
    if (panel_) {
        panel_->Apply(panel_->Hue(), panel_->Saturation(), brightness, this);
        return;
    }
    if (brightness == brightness_) return;
    brightness_ = brightness;
    update();
    if (onColourChanged) onColourChanged(this);
}

QRect TColourTrackBar::Track() const {
    // The arrows take the far side; the track the rest.
    const int arrows = arrowWidth_ + 1;
    if (orientation_ == Qt::Horizontal) return QRect(0, 0, width(), std::max(0, height() - arrows));
    return QRect(0, 0, std::max(0, width() - arrows), height());
}

QPoint TColourTrackBar::PointFor(int brightness) const {
    const QRect t = Track();
    if (orientation_ == Qt::Horizontal)
        return QPoint(t.left() + Unscale(brightness, 255, t.width()), t.center().y());
    // Vertically, brightness 255 sits on the top row and 0 on the bottom row.
    return QPoint(t.center().x(), t.top() + t.height() - 1 - Unscale(brightness, 255, t.height()));
}

int TColourTrackBar::BrightnessAt(QPoint at) const {
    const QRect t = Track();
    if (orientation_ == Qt::Horizontal) return Scale(at.x() - t.left(), t.width(), 255);
    return 255 - Scale(at.y() - t.top(), t.height(), 255);
}

void TColourTrackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRect t = Track();
    if (t.isEmpty()) return;
    const int h = panel_ ? panel_->Hue() : 0;
    const int s = panel_ ? panel_->Saturation() : 0;
    const bool horizontal = orientation_ == Qt::Horizontal;
    // Black at the dark end to the panel's hue and saturation at full value at the bright end.
    QLinearGradient g(horizontal ? t.topLeft() : t.bottomLeft(),
                      horizontal ? t.topRight() : t.topLeft());
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, QColor::fromHsv(h, s, 255));
    p.fillRect(t, g);

    const QPoint at = PointFor(Brightness());
    const int a = arrowWidth_;
    QPolygon arrow;
    if (horizontal) {
        // The arrow's tip touches the track's edge just under the marker point and widens away
        // from it.
        const int y = t.bottom() + 1;
        arrow << QPoint(at.x(), y) << QPoint(at.x() - a, y + a) << QPoint(at.x() + a, y + a);
    } else {
        const int x = t.right() + 1;
        arrow << QPoint(x, at.y()) << QPoint(x + a, at.y() - a) << QPoint(x + a, at.y() + a);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(arrowColour_));
    p.drawPolygon(arrow);
}

void TColourTrackBar::mousePressEvent(QMouseEvent* event) {
    // Clicks and left-button drags both set brightness from the pointer through BrightnessAt.
    if (event->button() == Qt::LeftButton) SetBrightness(BrightnessAt(event->position().toPoint()));
}

void TColourTrackBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) SetBrightness(BrightnessAt(event->position().toPoint()));
}

}  // namespace z310
