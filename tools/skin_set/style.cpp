// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "style.h"

#include <QBitmap>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace z310::skingen {

using namespace colour;

// Blends each channel linearly in floating point: t = 0 gives a, t = 1 gives b, and a red channel
// of 0x20 mixed towards 0x40 at t = 0.5 gives 0x30. Alpha is not blended; the result is opaque.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

namespace {

// The two gradient ends, the one-pixel border and the inner highlight line of a raised button
// body, chosen per state by ButtonColours.
struct FaceColours {
    QColor top, bottom, border, highlight;
};

// Down swaps the greys for a dark red gradient with an accent border; Disable is darker and
// flatter than Normal.
FaceColours ButtonColours(State s) {
    switch (s) {
        case State::Normal:
            return {QColor(0x2C, 0x30, 0x37), QColor(0x22, 0x25, 0x2B), QColor(0x3A, 0x3F, 0x47),
                    QColor(0x38, 0x3D, 0x45)};
        case State::Over:
            return {QColor(0x38, 0x3D, 0x46), QColor(0x2C, 0x30, 0x37), QColor(0x56, 0x5C, 0x66),
                    QColor(0x46, 0x4B, 0x54)};
        case State::Down:
            return {QColor(0x58, 0x16, 0x20), QColor(0x3A, 0x0F, 0x16), kAccent,
                    QColor(0x7A, 0x22, 0x2C)};
        case State::Disable:
            return {QColor(0x1D, 0x1F, 0x23), QColor(0x1A, 0x1C, 0x20), QColor(0x27, 0x2A, 0x2F),
                    QColor(0x21, 0x24, 0x28)};
    }
    // Reached only for a value outside the four states; all four colours are then invalid.
    return {};
}

// The one state-to-colour rule for pictograms, chevrons and spin arrows, so every glyph dims and
// lights up alike.
QColor GlyphColour(State s) {
    switch (s) {
        case State::Normal: return kGlyph;
        case State::Over: return kGlyphHover;
        case State::Down: return kGlyphDown;
        case State::Disable: return kGlyphDisabled;
    }
    return kGlyph;
}

// Crisp 1-pixel lines: rectangles of whole pixels are drawn on half-pixel edges.
QRectF Crisp(const QRect& r) {
    // Example: QRect(10,10,20,8) has its last column at 29; as QRectF it spans 10..30, adjusted
    // 10.5..29.5, so a 1-pixel pen covers exactly columns 10 and 29 instead of smearing over two
    // columns each.
    return QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
}

// Draws the raised rounded body shared by buttons, drop-downs and non-flat icon buttons; the body
// takes every row but the last.
void PaintBody(QPainter& p, const QRect& r, State s) {
    constexpr double radius = 3.0;
    const FaceColours c = ButtonColours(s);
    // The last row is left out of the body because the drop shadow below is drawn there.
    const QRectF box = Crisp(r.adjusted(0, 0, 0, -1));
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, c.top);
    g.setColorAt(1, c.bottom);
    p.setPen(QPen(c.border, 1));
    p.setBrush(g);
    p.drawRoundedRect(box, radius, radius);
    p.setPen(QPen(c.highlight, 1));
    // The highlight sits one row below the top border and is inset by the corner radius so it
    // never crosses the rounded corners.
    p.drawLine(QPointF(box.left() + radius, box.top() + 1),
               QPointF(box.right() - radius, box.top() + 1));
    // The drop shadow sits in the element's last row so it belongs to the element.
    p.setPen(QPen(kShadow, 1));
    p.drawLine(QPointF(box.left() + radius, r.bottom() + 0.5),
               QPointF(box.right() - radius, r.bottom() + 0.5));
    // Pressed bodies also get a 2-pixel accent bar just inside the bottom border.
    if (s == State::Down) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRect(QRectF(box.left() + radius, box.bottom() - 2.5, box.width() - 2 * radius, 2));
    }
}

// The downward chevron of drop-downs.
void PaintChevron(QPainter& p, QPointF centre, double size, const QColor& c) {
    // size is the chevron's full width; with size 8 the stroke runs from (cx-4, cy-2) down to (cx,
    // cy+2) and up to (cx+4, cy-2).
    QPainterPath path;
    const double h = size / 2;
    path.moveTo(centre.x() - h, centre.y() - h / 2);
    path.lineTo(centre.x(), centre.y() + h / 2);
    path.lineTo(centre.x() + h, centre.y() - h / 2);
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Centres a size x size square in r. QRect::center rounds down on even sides, so the +1 balances
// it: width 20 from x 0 has centre 9, and a 14-pixel box starts at 9-7+1 = 3, leaving 3 pixels on
// each side.
QRect GlyphBox(const QRect& r, int size) {
    return QRect(r.center().x() - size / 2 + (r.width() % 2 == 0 ? 1 : 0),
                 r.center().y() - size / 2 + (r.height() % 2 == 0 ? 1 : 0), size, size);
}

// Pictograms grow with their button up to a comfortable size.
int GlyphSize(const QRect& area) {
    // From a shorter side of 44 up the pictogram is 24; below that it is the side minus 8, capped
    // at 18: side 30 gives 18, side 20 gives 12.
    const int side = std::min(area.width(), area.height());
    return side >= 44 ? 24 : std::min(18, side - 8);
}

// Shared by Button, PrimaryButton and Toggle; only primary adds the underline.
void PaintButton(QPainter& p, const Element& e, State s, bool primary) {
    PaintBody(p, e.rect, s);
    // The primary underline shows in Normal and Over only, lighter under the mouse; pressed bodies
    // already carry their own accent bar.
    if (primary && s != State::Down && s != State::Disable) {
        p.setPen(Qt::NoPen);
        p.setBrush(s == State::Over ? kAccentLight : kAccent);
        const QRectF box = Crisp(e.rect.adjusted(0, 0, 0, -1));
        p.drawRect(QRectF(box.left() + 3, box.bottom() - 1.5, box.width() - 6, 1));
    }
    if (e.glyph != Glyph::None) {
        // With a caption area the glyph is centred in the strip left of the caption, otherwise in
        // the whole button.
        const QRect area = e.textArea ? QRect(e.rect.left(), e.rect.top(),
                                              e.textArea->left() - e.rect.left(), e.rect.height())
                                      : e.rect;
        const int size = GlyphSize(area);
        QColor c = GlyphColour(s);
        // The Record glyph keeps the accent colour while enabled, and the pressed glyph colour
        // when down.
        if (e.glyph == Glyph::Record && s != State::Disable)
            c = s == State::Down ? kGlyphDown : kAccent;
        PaintGlyph(p, GlyphBox(area, size), e.glyph, c);
    }
}

// Paints picture-only buttons: title-line buttons are flat with a fill only under the mouse, the
// rest get a full body.
void PaintIconButton(QPainter& p, const Element& e, State s) {
    // Window buttons of the title line stay flat until the mouse reaches them.
    const bool flat = e.glyph == Glyph::Close || e.glyph == Glyph::Minimise ||
                      e.glyph == Glyph::Help || e.glyph == Glyph::Prev || e.glyph == Glyph::Next;
    if (!flat) {
        PaintBody(p, e.rect, s);
    } else if (s == State::Over || s == State::Down) {
        // Closing turns red under the mouse; the other flat buttons light up grey.
        const bool close = e.glyph == Glyph::Close;
        // Over gives a lighter fill than Normal's bare background; Down a stronger one, and for
        // Close the full accent.
        const QColor fill = s == State::Over
                                ? (close ? QColor(0x8C, 0x1C, 0x28) : QColor(0x2A, 0x2E, 0x35))
                                : (close ? kAccent : QColor(0x3A, 0x3F, 0x47));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(e.rect), 3, 3);
    }
    // The glyph is drawn in every state, so flat buttons show it on the bare background in Normal
    // and Disable.
    PaintGlyph(p, GlyphBox(e.rect, GlyphSize(e.rect)), e.glyph, GlyphColour(s));
}

// Tabs have no body at rest: Normal and Disable show only a grey baseline, Over and Down add a
// dark gradient.
void PaintTab(QPainter& p, const Element& e, State s) {
    const QRectF r(e.rect);
    if (s == State::Over || s == State::Down) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, s == State::Down ? QColor(0x24, 0x28, 0x2F) : QColor(0x1E, 0x21, 0x27));
        g.setColorAt(1, s == State::Down ? QColor(0x1B, 0x1E, 0x23) : QColor(0x17, 0x1A, 0x1F));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        QPainterPath path;
        // The rounded shape reaches 4 pixels below the tab and is clipped to it, so only the top
        // corners come out rounded.
        path.addRoundedRect(r.adjusted(0, 0, 0, 4), 4, 4);
        p.setClipRect(r);
        p.drawPath(path);
        p.setClipping(false);
    }
    // Pen and brush take the same colour so the Down bar is one solid colour.
    p.setPen(QPen(s == State::Down ? kAccent : QColor(0x2A, 0x2E, 0x35), 1));
    p.setBrush(s == State::Down ? kAccent : QColor(0x2A, 0x2E, 0x35));
    // Down fills the last two rows with an accent bar; other states draw a grey line inset 6
    // pixels at each end.
    if (s == State::Down)
        p.drawRect(QRectF(r.left() + 1, r.bottom() - 2, r.width() - 2, 2));
    else
        p.drawLine(QPointF(r.left() + 6, r.bottom() + 0.5),
                   QPointF(r.right() - 6, r.bottom() + 0.5));
}

void PaintDropDown(QPainter& p, const Element& e, State s) {
    PaintBody(p, e.rect, s);
    // The chevron zone is 26 pixels wide, or a third of the width when that is less: width 60
    // gives 20, and the divider at its left edge falls at x = 59-20+0.5 = 39.5 relative to the
    // left edge.
    const int zone = std::min(26, e.rect.width() / 3);
    const double x = e.rect.right() - zone + 0.5;
    const FaceColours c = ButtonColours(s);
    p.setPen(QPen(c.border, 1));
    p.drawLine(QPointF(x, e.rect.top() + 6), QPointF(x, e.rect.bottom() - 6));
    // The chevron sits in the middle of the zone, nudged one pixel right and down.
    PaintChevron(p, QPointF(e.rect.right() - zone / 2.0 + 1, e.rect.center().y() + 1), 8,
                 GlyphColour(s));
}

// The flat drop-down style: no body at rest, a dark rounded fill under the mouse and when pressed,
// and a muted chevron in Normal.
void PaintLink(QPainter& p, const Element& e, State s) {
    if (s == State::Over || s == State::Down) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x22, 0x25, 0x2B));
        p.drawRoundedRect(QRectF(e.rect), 3, 3);
    }
    if (s == State::Down) {
        p.setBrush(kAccent);
        // Down adds a 2-pixel underline on the last two rows, inset 4 pixels at each end.
        p.drawRect(QRectF(e.rect.left() + 4, e.rect.bottom() - 1, e.rect.width() - 8, 2));
    }
    PaintChevron(p, QPointF(e.rect.right() - 9, e.rect.center().y() + 1), 7,
                 s == State::Normal ? kSubtle : GlyphColour(s));
}

void PaintRadio(QPainter& p, const Element& e, State s) {
    // The ring's diameter is 16, or the shorter side less 2 when smaller; a 20 x 20 element gives
    // d = 16, centre (10,10), ring from 2 to 18.
    const double d = std::min(16, std::min(e.rect.width(), e.rect.height()) - 2);
    const QPointF c(e.rect.left() + e.rect.width() / 2.0, e.rect.top() + e.rect.height() / 2.0);
    const QRectF ring(c.x() - d / 2, c.y() - d / 2, d, d);
    QColor border = s == State::Over      ? QColor(0x9A, 0xA0, 0xA9)
                    : s == State::Down    ? kAccent
                    : s == State::Disable ? QColor(0x2B, 0x2F, 0x35)
                                          : QColor(0x50, 0x56, 0x5F);
    p.setPen(QPen(border, 1.5));
    p.setBrush(s == State::Disable ? QColor(0x15, 0x17, 0x1A) : kWell);
    // Inset by half the 1.5-pixel pen so the stroke stays within the diameter.
    p.drawEllipse(ring.adjusted(0.75, 0.75, -0.75, -0.75));
    if (s == State::Down) {
        p.setPen(Qt::NoPen);
        // The pressed dot has radius d/4.2, about 3.8 for d = 16, lit from the centre outwards.
        QRadialGradient g(c, d / 4);
        g.setColorAt(0, kAccentLight);
        g.setColorAt(1, kAccent);
        p.setBrush(g);
        p.drawEllipse(c, d / 4.2, d / 4.2);
    }
}

// The box is a fixed 16 x 16 square, 4 pixels in from the left and centred vertically; the rest of
// the element is the caption's.
void PaintCheck(QPainter& p, const Element& e, State s) {
    const int size = 16;
    const QRect box(e.rect.left() + 4, e.rect.top() + (e.rect.height() - size) / 2, size, size);
    QColor border = s == State::Over      ? QColor(0x9A, 0xA0, 0xA9)
                    : s == State::Down    ? kAccent
                    : s == State::Disable ? QColor(0x2B, 0x2F, 0x35)
                                          : QColor(0x50, 0x56, 0x5F);
    p.setPen(QPen(border, 1));
    p.setBrush(s == State::Down ? kAccent
                                : (s == State::Disable ? QColor(0x15, 0x17, 0x1A) : kWell));
    p.drawRoundedRect(Crisp(box), 2.5, 2.5);
    // The tick is placed in the box's own pixels and fits only the fixed 16-pixel size.
    if (s == State::Down) {
        QPainterPath tick;
        tick.moveTo(box.left() + 3.5, box.top() + 8.5);
        tick.lineTo(box.left() + 6.8, box.top() + 11.8);
        tick.lineTo(box.left() + 12.5, box.top() + 4.5);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    // Over lays a faint white veil over the whole element, caption included, so the hovered row
    // shows as one piece.
    if (s == State::Over) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xFF, 0xFF, 10));
        p.drawRoundedRect(QRectF(e.rect), 3, 3);
    }
}

// A rounded row with a 3-pixel stripe down its left edge: grey at rest, lighter under the mouse,
// accent when selected.
void PaintRow(QPainter& p, const Element& e, State s) {
    const QRectF box = Crisp(e.rect);
    QColor fill = s == State::Over      ? QColor(0x24, 0x27, 0x2D)
                  : s == State::Down    ? QColor(0x2B, 0x17, 0x1C)
                  : s == State::Disable ? QColor(0x16, 0x18, 0x1B)
                                        : QColor(0x1C, 0x1F, 0x24);
    // Disable falls through to the same border as Normal; only its fill is darker.
    QColor border = s == State::Over   ? QColor(0x3C, 0x41, 0x49)
                    : s == State::Down ? kAccentDark
                                       : QColor(0x26, 0x2A, 0x30);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(s == State::Down
                   ? kAccent
                   : (s == State::Over ? QColor(0x5A, 0x60, 0x69) : QColor(0x2C, 0x30, 0x37)));
    p.drawRoundedRect(QRectF(e.rect.left() + 1, e.rect.top() + 1, 3, e.rect.height() - 2), 1.5,
                      1.5);
}

// The track is a fixed 34 x 18 pill, 2.5 pixels in from the left and centred vertically, whatever
// the element's size; Down is the on position.
void PaintSwitch(QPainter& p, const Element& e, State s) {
    const QRectF track(e.rect.left() + 2.5, e.rect.center().y() - 8.5, 34, 18);
    const bool on = s == State::Down;
    p.setPen(QPen(
        on ? kAccent : (s == State::Disable ? QColor(0x26, 0x29, 0x2E) : QColor(0x3E, 0x43, 0x4B)),
        1));
    p.setBrush(on ? kAccentDark : kWell);
    p.drawRoundedRect(track, 9, 9);
    // The knob's centre sits 8 pixels in from the track's end, inside the 9-pixel round cap.
    const double kx = on ? track.right() - 8 : track.left() + 8;
    p.setPen(Qt::NoPen);
    p.setBrush(s == State::Disable ? QColor(0x33, 0x36, 0x3C)
               : on                ? QColor(0xF4, 0xF5, 0xF7)
               : s == State::Over  ? kGlyphHover
                                   : kGlyph);
    p.drawEllipse(QPointF(kx, track.center().y()), 6.5, 6.5);
}

// Marks an area with no colour: a dark fill crossed by one diagonal from bottom left to top right.
void PaintEmptyColour(QPainter& p, const QRect& r, bool dim) {
    p.setPen(Qt::NoPen);
    p.setBrush(dim ? QColor(0x12, 0x14, 0x17) : kWell);
    p.drawRect(r);
    p.setClipRect(r);
    p.setPen(QPen(dim ? QColor(0x22, 0x25, 0x2A) : QColor(0x30, 0x34, 0x3B), 1));
    // The line's ends lie one pixel outside r, so the clip trims it exactly at the corners.
    p.drawLine(QPointF(r.left(), r.bottom() + 1), QPointF(r.right() + 1, r.top()));
    p.setClipping(false);
}

// The colour area is the caption area when given, otherwise the element inset 3 pixels on each
// side.
void PaintSwatch(QPainter& p, const Element& e, State s) {
    const QRect inner = e.textArea.value_or(e.rect.adjusted(3, 3, -3, -3));
    p.setPen(Qt::NoPen);
    // The base fill clears whatever the background painted under the ring.
    p.setBrush(kBase);
    p.drawRect(e.rect);
    PaintEmptyColour(p, inner, s == State::Disable);
    QColor border = s == State::Over      ? QColor(0xA6, 0xAC, 0xB5)
                    : s == State::Down    ? kAccent
                    : s == State::Disable ? QColor(0x24, 0x27, 0x2C)
                                          : QColor(0x3A, 0x3F, 0x47);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(border, s == State::Down ? 2 : 1));
    // Down draws a 2-pixel ring on whole-pixel edges, inset 1 so it covers the outer two pixel
    // rings; other states use a 1-pixel crisp ring.
    p.drawRoundedRect(s == State::Down ? QRectF(e.rect).adjusted(1, 1, -1, -1) : Crisp(e.rect), 3,
                      3);
    if (s == State::Down) {
        p.setPen(QPen(Qt::white, 1));
        // A white frame just outside the colour area also marks the pressed swatch.
        p.drawRect(Crisp(inner.adjusted(-1, -1, 1, 1)));
    }
}

// The groove runs between the thumb's centre positions at either end, 2 pixels longer on each
// side; cy is the thumb's centre measured from the element's top.
void PaintSlider(QPainter& p, const Element& e, State s) {
    const QRect r = e.rect;
    const double half = kThumbShort / 2.0;
    const double cy = r.top() + kThumbLong / 2.0;
    const QRectF groove(r.left() + half - 2, cy - 2.5, r.width() - 2 * half + 4, 5);
    // Ticks are spaced evenly between the thumb's end centres, (width - kThumbShort)/(ticks-1)
    // apart; fewer than two ticks draw none, which also keeps the division away from zero. floor +
    // 0.5 puts each 1-pixel mark on a pixel centre.
    if (e.ticks > 1) {
        p.setPen(
            QPen(s == State::Disable ? QColor(0x24, 0x27, 0x2C) : QColor(0x3A, 0x3F, 0x47), 1));
        for (int i = 0; i < e.ticks; ++i) {
            const double x =
                std::floor(r.left() + half + i * (r.width() - kThumbShort) / double(e.ticks - 1)) +
                0.5;
            p.drawLine(QPointF(x, cy + 6), QPointF(x, cy + 9));
        }
    }
    p.setPen(QPen(s == State::Disable ? QColor(0x1F, 0x22, 0x26) : kWellBorder, 1));
    p.setBrush(kWell);
    p.drawRoundedRect(groove, 2.5, 2.5);
    // The pressed picture holds the filled groove: a gradient from the tone mixed 55% towards the
    // base colour on the left to the full tone on the right, using the accent when no tone is set.
    if (s == State::Down) {
        const QColor tone = e.tone.isValid() ? e.tone : kAccent;
        QLinearGradient g(groove.topLeft(), groove.topRight());
        g.setColorAt(0, Mix(tone, kBase, 0.55));
        g.setColorAt(1, tone);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(groove.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
}

// A sunken trough; Over and Down fill its whole inside, inset 2 pixels, lighter at the top and
// darker at the bottom.
void PaintPercentBar(QPainter& p, const Element& e, State s) {
    PaintWell(p, e.rect);
    if (s == State::Over || s == State::Down) {
        const QColor tone = e.tone.isValid() ? e.tone : kAccent;
        const QRectF fill = QRectF(e.rect).adjusted(2, 2, -2, -2);
        QLinearGradient g(fill.topLeft(), fill.bottomLeft());
        g.setColorAt(0, tone.lighter(125));
        g.setColorAt(0.5, tone);
        g.setColorAt(1, tone.darker(150));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(fill, 1.5, 1.5);
    }
}

void PaintSpin(QPainter& p, const Element& e, State s) {
    // The right 16 pixels hold the arrows. The well is drawn under the whole element first, and
    // the arrow column is painted over its right end.
    const QRect field = e.rect.adjusted(0, 0, -16, 0);
    PaintWell(p, e.rect);
    const QRect arrows(field.right() + 1, e.rect.top(), 16, e.rect.height());
    const FaceColours c = ButtonColours(s);
    p.setPen(QPen(c.border, 1));
    QLinearGradient g(arrows.topLeft(), arrows.bottomLeft());
    g.setColorAt(0, c.top);
    g.setColorAt(1, c.bottom);
    p.setBrush(g);
    p.drawRect(Crisp(arrows));
    // The middle divider splits the column into the increment half above and the decrement half
    // below.
    p.drawLine(QPointF(arrows.left(), arrows.center().y() + 0.5),
               QPointF(arrows.right() + 1, arrows.center().y() + 0.5));
    const QColor glyph = GlyphColour(s);
    const double cx = arrows.left() + 8;
    // Each arrow is centred at a quarter and three quarters of the height: a triangle 8 wide and 4
    // tall, the upper one pointing up.
    const double upY = arrows.top() + arrows.height() / 4.0 + 0.5;
    const double downY = arrows.top() + arrows.height() * 3 / 4.0 + 0.5;
    p.setPen(Qt::NoPen);
    p.setBrush(glyph);
    p.drawPolygon(
        QPolygonF({QPointF(cx - 4, upY + 2), QPointF(cx + 4, upY + 2), QPointF(cx, upY - 2)}));
    p.drawPolygon(QPolygonF(
        {QPointF(cx - 4, downY - 2), QPointF(cx + 4, downY - 2), QPointF(cx, downY + 2)}));
}

// A sunken host; only with both a glyph and a caption area does it show a 14-pixel muted glyph in
// the strip left of the caption, the same in every state.
void PaintField(QPainter& p, const Element& e) {
    PaintWell(p, e.rect);
    if (e.glyph != Glyph::None && e.textArea) {
        const QRect zone(e.rect.left(), e.rect.top(), e.textArea->left() - e.rect.left(),
                         e.rect.height());
        PaintGlyph(p, GlyphBox(zone, 14), e.glyph, kSubtle);
    }
}

// A black area with a well border for the colour panel or bar painted over it.
void PaintPicker(QPainter& p, const Element& e) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(e.rect);
    p.setPen(QPen(kWellBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(Crisp(e.rect));
}

// A 2-pixel line that stops 3 pixels short of the right edge under a filled arrowhead whose tip is
// at right - 0.5 and whose base is 5 pixels to its left.
void PaintConnector(QPainter& p, const Element& e, State s) {
    const QColor c = s == State::Down      ? kAccent
                     : s == State::Over    ? kGlyphHover
                     : s == State::Disable ? kGlyphDisabled
                                           : QColor(0x44, 0x49, 0x51);
    const double y = e.rect.center().y() + 0.5;
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(e.rect.left() + 1, y), QPointF(e.rect.right() - 3, y));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double x = e.rect.right() - 1;
    p.drawPolygon(QPolygonF({QPointF(x - 5, y - 5), QPointF(x + 0.5, y), QPointF(x - 5, y + 5)}));
}

}  // namespace

// An octagon with corners cut by kChamfer. w and h are the last pixel indices, so the points lie
// on the outermost pixels: a 100 x 60 window has corners at (c,0), (99-c,0) and so on round to
// (0,c).
QPolygon WindowOutline(QSize size) {
    const int w = size.width() - 1, h = size.height() - 1, c = kChamfer;
    return QPolygon({QPoint(c, 0), QPoint(w - c, 0), QPoint(w, c), QPoint(w, h - c),
                     QPoint(w - c, h), QPoint(c, h), QPoint(0, h - c), QPoint(0, c)});
}

// Black inside the outline, outline pixels included, and white outside; RenderState keys every
// picture pixel whose mask pixel has non-zero red. A new painter draws without anti-aliasing, so
// the edge has no grey pixels.
QImage OutlineMask(QSize size) {
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(WindowOutline(size));
    return mask;
}

namespace {

// Where a shaped window has pixels, in logical pixels at every scale.
QRegion OutlineRegion(QSize size) {
    return QRegion(QBitmap::fromImage(
        OutlineMask(size).createMaskFromColor(QColor(Qt::black).rgb(), Qt::MaskOutColor)));
}

}  // namespace

// save and restore keep the hint and clip changes local to this call.
void PaintWindowEdge(QPainter& p, QSize size) {
    p.save();
    p.setBrush(Qt::NoBrush);
    // The ratio is the one ScaledCanvas set; at ratio 1 the outline is stroked aliased on exactly
    // the outline pixels.
    if (p.device()->devicePixelRatio() > 1) {
        // Drawn anew through the border pixels' centres, inside the plain outline.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setClipRegion(OutlineRegion(size));
        p.setPen(QPen(kEdge, 1));
        // Shifting by half a pixel centres the 1-logical-pixel pen on the border pixels; the clip
        // keeps any anti-aliased spill inside the shape.
        p.drawPolygon(QPolygonF(WindowOutline(size)).translated(0.5, 0.5));
    } else {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(kEdge);
        p.drawPolygon(WindowOutline(size));
    }
    p.restore();
}

// Builds a 1-pixel frame from four fills; the sides skip the top and bottom rows so no corner is
// filled twice. A 10 x 4 frame at the origin fills rows 0 and 3 fully and columns 0 and 9 on rows
// 1 and 2.
void PaintPixelFrame(QPainter& p, QRect r, const QColor& colour) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), colour);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), colour);
}

// The whole canvas is first filled with the key colour, then everything else is clipped to the
// outline so the cut corners stay keyed.
void PaintWindowFrame(QPainter& p, QSize size, int titleHeight) {
    const QRegion inside = OutlineRegion(size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Drawn before the clip is set, so the corners outside the outline keep the key colour.
    p.fillRect(QRect(QPoint(0, 0), size), kKey);
    p.setClipRegion(inside);
    p.fillRect(QRect(QPoint(0, 0), size), kBase);
    QLinearGradient g(0, 0, 0, titleHeight);
    g.setColorAt(0, kTitleTop);
    g.setColorAt(1, kTitleBottom);
    p.fillRect(QRect(0, 0, size.width(), titleHeight), g);
    p.fillRect(QRect(0, titleHeight, size.width(), 1), kShadow);
    p.fillRect(QRect(0, titleHeight + 1, size.width(), 1), QColor(0x1F, 0x22, 0x28));
    // A fine accent along the top edge, fading out towards the corners.
    QLinearGradient accent(0, 0, size.width(), 0);
    accent.setColorAt(0, kAccentDark);
    accent.setColorAt(0.5, kAccent);
    accent.setColorAt(1, kAccentDark);
    p.fillRect(QRect(0, 1, size.width(), 2), accent);
    p.restore();
    PaintWindowEdge(p, size);
}

// Fills from row y to the row above the bottom edge, 1 pixel in from each side so the window edge
// pixels stay; the first two rows are a shadow and a lighter line.
void PaintFooterBand(QPainter& p, QSize size, int y) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(1, y, size.width() - 2, size.height() - y - 1), QColor(0x13, 0x15, 0x19));
    p.fillRect(QRect(1, y, size.width() - 2, 1), kShadow);
    p.fillRect(QRect(1, y + 1, size.width() - 2, 1), QColor(0x1D, 0x20, 0x25));
    p.restore();
}

// A raised panel: fill, 1-pixel frame and a highlight on its first inner row.
void PaintCard(QPainter& p, QRect r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, kCard);
    PaintPixelFrame(p, r, kCardBorder);
    p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 2, 1), kCardHighlight);
    p.restore();
}

// The sunken twin of PaintCard: a shadow instead of a highlight on the first inner row.
void PaintWell(QPainter& p, QRect r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, kWell);
    PaintPixelFrame(p, r, kWellBorder);
    p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 2, 1), kShadow);
    p.restore();
}

// A 3 x 13 accent bar 8 pixels left of the heading, spanning 6 rows above and below its centre
// row.
void PaintHeadingMark(QPainter& p, QRect heading) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(heading.left() - 8, heading.center().y() - 6, 3, 13), kAccent);
    p.restore();
}

// Two rows from x1 up to x2 - 1: a shadow and a lighter line below it.
void PaintRule(QPainter& p, int x1, int x2, int y) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(x1, y, x2 - x1, 1), kShadow);
    p.fillRect(QRect(x1, y + 1, x2 - x1, 1), QColor(0x22, 0x25, 0x2B));
    p.restore();
}

// Drawn in 32 x 32 design units and scaled to r; the translucent black quadrilateral darkens the
// diagonal stroke.
void PaintEmblem(QPainter& p, QRect r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(r.topLeft());
    p.scale(r.width() / 32.0, r.height() / 32.0);
    QPainterPath outer;
    outer.addPolygon(QPolygonF({QPointF(4, 3), QPointF(28, 3), QPointF(28, 9), QPointF(13, 23),
                                QPointF(28, 23), QPointF(24, 29), QPointF(4, 29), QPointF(4, 23),
                                QPointF(19, 9), QPointF(8, 9)}));
    outer.closeSubpath();
    QLinearGradient g(0, 3, 0, 29);
    g.setColorAt(0, kAccentLight);
    g.setColorAt(1, kAccent.darker(130));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(outer);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawPolygon(QPolygonF({QPointF(19, 9), QPointF(28, 9), QPointF(13, 23), QPointF(4, 23)}));
    p.restore();
}

// With warning, an outlined triangle with a stroke above a dot; otherwise a circle with a dot
// above a stroke.
void PaintNoticeMark(QPainter& p, QRect r, bool warning) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF f(r);
    if (warning) {
        QPainterPath tri;
        tri.moveTo(f.center().x(), f.top() + 2);
        tri.lineTo(f.right() - 2, f.bottom() - 3);
        tri.lineTo(f.left() + 2, f.bottom() - 3);
        tri.closeSubpath();
        p.setPen(QPen(kAccent, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0x3A, 0x10, 0x16));
        p.drawPath(tri);
    } else {
        p.setPen(QPen(QColor(0x6A, 0x70, 0x79), 2.5));
        p.setBrush(QColor(0x20, 0x23, 0x29));
        p.drawEllipse(f.adjusted(3, 3, -3, -3));
    }
    const double cx = f.center().x();
    p.setPen(
        QPen(warning ? QColor(0xFF, 0xE0, 0xE3) : kGlyphHover, 3.2, Qt::SolidLine, Qt::RoundCap));
    if (warning) {
        p.drawLine(QPointF(cx, f.top() + f.height() * 0.36),
                   QPointF(cx, f.top() + f.height() * 0.62));
        p.drawPoint(QPointF(cx, f.top() + f.height() * 0.76));
    } else {
        p.drawPoint(QPointF(cx, f.top() + f.height() * 0.32));
        p.drawLine(QPointF(cx, f.top() + f.height() * 0.47),
                   QPointF(cx, f.top() + f.height() * 0.72));
    }
    p.restore();
}

// Dispatches each face to its painter. save and restore keep one face's pen, brush, clip and hints
// from reaching the next element, and anti-aliasing is on unless a painter turns it off. Toggle
// shares Button's painting, so its checked look is its Down picture.
void PaintFace(QPainter& p, const Element& e, State s) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (e.face) {
        case Face::None: break;
        case Face::Button: PaintButton(p, e, s, false); break;
        case Face::PrimaryButton: PaintButton(p, e, s, true); break;
        case Face::Toggle: PaintButton(p, e, s, false); break;
        case Face::IconButton: PaintIconButton(p, e, s); break;
        case Face::Tab: PaintTab(p, e, s); break;
        case Face::DropDown: PaintDropDown(p, e, s); break;
        case Face::Link: PaintLink(p, e, s); break;
        case Face::Radio: PaintRadio(p, e, s); break;
        case Face::Check: PaintCheck(p, e, s); break;
        case Face::Row: PaintRow(p, e, s); break;
        case Face::Switch: PaintSwitch(p, e, s); break;
        case Face::Swatch: PaintSwatch(p, e, s); break;
        case Face::Slider: PaintSlider(p, e, s); break;
        case Face::PercentBar: PaintPercentBar(p, e, s); break;
        case Face::Spin: PaintSpin(p, e, s); break;
        case Face::Field: PaintField(p, e); break;
        case Face::ListBox: PaintWell(p, e.rect); break;
        case Face::Picker: PaintPicker(p, e); break;
        case Face::Key: PaintKeyCap(p, e, s); break;
        case Face::Connector: PaintConnector(p, e, s); break;
    }
    p.restore();
}

}  // namespace z310::skingen
