// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <QPainter>
#include <QPainterPath>

#include "style.h"

// Line pictograms drawn on a 16 x 16 grid and scaled to the box they are given.
namespace z310::skingen {

namespace {

// Draws small pictograms into a given box. PaintGlyph moves and scales the painter so the box
// becomes a 16-unit square, then builds the chosen picture from paths: Lines turns point lists
// into open polylines, and RoundedBox makes rounded rectangles that become circles when the radius
// is half the side. Stroke outlines a path with round caps and joins in the current pen colour.
// Fill paints a path solid with no outline. Because scaling is applied to the painter, coordinates
// and stroke widths are both in grid units; a box 24 px wide turns the default width of 1.6 into
// 2.4 px. The save and restore around the switch undo every pen, brush, transform and composition
// change.
void Stroke(QPainter& p, const QPainterPath& path, double width = 1.6) {
    p.setPen(QPen(p.pen().color(), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Each inner list begins a new subpath with moveTo, so separate polylines are never joined. A list
// with one point only moves the pen and draws nothing.
QPainterPath Lines(std::initializer_list<std::initializer_list<QPointF>> polylines) {
    QPainterPath path;
    for (const auto& line : polylines) {
        bool first = true;
        for (const QPointF& pt : line) {
            if (first)
                path.moveTo(pt);
            else
                path.lineTo(pt);
            first = false;
        }
    }
    return path;
}

// When the radius is half the side, as in the 13-unit box with radius 6.5, the result is a circle.
QPainterPath RoundedBox(QRectF r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void Fill(QPainter& p, const QPainterPath& path, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
}

// The tray is an open-topped outline across the lower part of the grid. With up set, the arrow
// points out of the tray toward the top, which is used for Export. Otherwise it points down into
// the tray, which is used for Import.
void Tray(QPainter& p, bool up) {
    Stroke(p, Lines({{{2.5, 10}, {2.5, 13.5}, {13.5, 13.5}, {13.5, 10}}}));
    if (up)
        Stroke(p, Lines({{{8, 10}, {8, 2.5}}, {{4.8, 5.5}, {8, 2.3}, {11.2, 5.5}}}));
    else
        Stroke(p, Lines({{{8, 2.5}, {8, 10}}, {{4.8, 7}, {8, 10.2}, {11.2, 7}}}));
}

// The lid line with its handle, a body that narrows toward the bottom, and two thinner ribs
// inside.
void Bin(QPainter& p) {
    Stroke(p, Lines({{{2.5, 4}, {13.5, 4}}, {{6, 4}, {6.5, 2}, {9.5, 2}, {10, 4}}}));
    Stroke(p, Lines({{{4, 4}, {4.8, 14}, {11.2, 14}, {12, 4}}}));
    Stroke(p, Lines({{{6.8, 6.5}, {7, 11.5}}, {{9.2, 6.5}, {9, 11.5}}}), 1.2);
}

}  // namespace

void PaintGlyph(QPainter& p, QRectF r, Glyph glyph, const QColor& ink) {
    // Returns before save, so nothing on the painter changes for None.
    if (glyph == Glyph::None) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(r.topLeft());
    // Width and height are scaled separately, so a box that is not square stretches the picture.
    p.scale(r.width() / 16.0, r.height() / 16.0);
    p.setPen(ink);
    switch (glyph) {
        case Glyph::None: break;
        case Glyph::Close:
            Stroke(p, Lines({{{3.5, 3.5}, {12.5, 12.5}}, {{12.5, 3.5}, {3.5, 12.5}}}));
            break;
        case Glyph::Minimise: Stroke(p, Lines({{{3.5, 11}, {12.5, 11}}})); break;
        case Glyph::Help: {
            Stroke(p, RoundedBox(QRectF(1.5, 1.5, 13, 13), 6.5), 1.4);
            Stroke(p,
                   Lines({{{6, 6.2},
                           {6.4, 4.9},
                           {8, 4.3},
                           {9.7, 4.9},
                           {10.2, 6.2},
                           {9.6, 7.5},
                           {8, 8.6},
                           {8, 9.8}}}),
                   1.6);
            Fill(p, RoundedBox(QRectF(7.1, 11.1, 1.8, 1.8), 0.9), ink);
            break;
        }
        case Glyph::Update: {
            QPainterPath arc;
            arc.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 40);
            // Qt measures angles counterclockwise from three o'clock. Starting at 40 degrees and
            // sweeping 280 ends at 320, which leaves an 80-degree gap centred on the right side of
            // the ring.
            arc.arcTo(QRectF(2.5, 2.5, 11, 11), 40, 280);
            Stroke(p, arc);
            Stroke(p, Lines({{{8, 5}, {8, 11}}, {{5.6, 8.6}, {8, 11}, {10.4, 8.6}}}), 1.5);
            break;
        }
        case Glyph::Prev: Stroke(p, Lines({{{10, 3}, {5, 8}, {10, 13}}}), 2); break;
        case Glyph::Next: Stroke(p, Lines({{{6, 3}, {11, 8}, {6, 13}}}), 2); break;
        case Glyph::Folder:
            Stroke(p, Lines({{{1.8, 4},
                              {1.8, 13},
                              {14.2, 13},
                              {14.2, 5.5},
                              {7.5, 5.5},
                              {6, 3.5},
                              {2.5, 3.5},
                              {1.8, 4}}}));
            Stroke(p, Lines({{{1.8, 7.5}, {14.2, 7.5}}}), 1.2);
            break;
        case Glyph::Import: Tray(p, false); break;
        case Glyph::Export: Tray(p, true); break;
        case Glyph::New: Stroke(p, Lines({{{8, 2.5}, {8, 13.5}}, {{2.5, 8}, {13.5, 8}}}), 2); break;
        case Glyph::Delete: Bin(p); break;
        case Glyph::Copy:
            Stroke(p, RoundedBox(QRectF(5.5, 5.5, 8.5, 8.5), 1.5));
            Stroke(p, Lines({{{10.5, 3.5}, {10.5, 2}, {2, 2}, {2, 10.5}, {3.5, 10.5}}}));
            break;
        case Glyph::Up:
            Stroke(p, Lines({{{8, 13.5}, {8, 3}}, {{3.5, 7.5}, {8, 3}, {12.5, 7.5}}}), 1.8);
            break;
        case Glyph::Down:
            Stroke(p, Lines({{{8, 2.5}, {8, 13}}, {{3.5, 8.5}, {8, 13}, {12.5, 8.5}}}), 1.8);
            break;
        case Glyph::InsertDelay:
            Stroke(p, RoundedBox(QRectF(1.5, 3.5, 10, 10), 5));
            Stroke(p, Lines({{{6.5, 5.8}, {6.5, 8.5}, {8.6, 9.8}}}), 1.3);
            // A clock face with a plus sign in the top right corner.
            Stroke(p, Lines({{{13, 1}, {13, 6}}, {{10.5, 3.5}, {15.5, 3.5}}}), 1.5);
            break;
        case Glyph::InsertRecord:
            Stroke(p, Lines({{{1.5, 4}, {8, 4}}, {{1.5, 8}, {8, 8}}, {{1.5, 12}, {13.5, 12}}}),
                   1.5);
            Stroke(p, Lines({{{12, 2}, {12, 9}}, {{8.5, 5.5}, {15.5, 5.5}}}), 1.6);
            break;
        case Glyph::DeleteAll:
            Bin(p);
            // The same bin as Delete, with a line along the bottom edge of the grid.
            Stroke(p, Lines({{{1, 15}, {15, 15}}}), 1.2);
            break;
        case Glyph::Record: Fill(p, RoundedBox(QRectF(3, 3, 10, 10), 5), ink); break;
        case Glyph::Keyboard:
            Stroke(p, RoundedBox(QRectF(0.8, 4, 14.4, 8.5), 1.5), 1.3);
            // The upper row has five key dots 2.3 units apart starting at 2.6. The second row has
            // four dots shifted right by 1.1, and a wide bar below them forms the space bar.
            for (int i = 0; i < 5; ++i)
                Fill(p, RoundedBox(QRectF(2.6 + i * 2.3, 5.8, 1.5, 1.4), 0.3), ink);
            for (int i = 0; i < 4; ++i)
                Fill(p, RoundedBox(QRectF(3.7 + i * 2.3, 8, 1.5, 1.4), 0.3), ink);
            Fill(p, RoundedBox(QRectF(4.5, 10.2, 7, 1.2), 0.3), ink);
            break;
        case Glyph::Mouse:
            Stroke(p, RoundedBox(QRectF(4, 1.5, 8, 13), 4), 1.3);
            Stroke(p, Lines({{{8, 1.8}, {8, 6.5}}, {{4.2, 6.5}, {11.8, 6.5}}}), 1.1);
            break;
        case Glyph::MousePad:
            Stroke(p, RoundedBox(QRectF(1, 3, 14, 10.5), 1.8), 1.3);
            Stroke(p, RoundedBox(QRectF(9, 5.5, 3.5, 5.5), 1.75), 1);
            break;
        case Glyph::Headset: {
            QPainterPath band;
            band.arcMoveTo(QRectF(2.5, 2, 11, 11), 180);
            // Starting at 180 degrees (nine o'clock) and sweeping -180 runs clockwise over the top
            // to three o'clock, drawing the headband.
            band.arcTo(QRectF(2.5, 2, 11, 11), 180, -180);
            Stroke(p, band, 1.4);
            Fill(p, RoundedBox(QRectF(1.5, 8, 3.2, 5.5), 1.2), ink);
            Fill(p, RoundedBox(QRectF(11.3, 8, 3.2, 5.5), 1.2), ink);
            break;
        }
        case Glyph::Speaker:
            Stroke(p, RoundedBox(QRectF(3.5, 1, 9, 14), 1.5), 1.3);
            Stroke(p, RoundedBox(QRectF(5.5, 6.5, 5, 5), 2.5), 1.2);
            Fill(p, RoundedBox(QRectF(7.2, 3, 1.6, 1.6), 0.8), ink);
            break;
        case Glyph::Chassis:
            Stroke(p, RoundedBox(QRectF(4, 1, 8, 14), 1.2), 1.3);
            Stroke(p, Lines({{{6, 4}, {10, 4}}, {{6, 6}, {10, 6}}}), 1.1);
            Fill(p, RoundedBox(QRectF(7.2, 11, 1.6, 1.6), 0.8), ink);
            break;
        case Glyph::Fan: {
            Stroke(p, RoundedBox(QRectF(1.5, 1.5, 13, 13), 6.5), 1.2);
            // One blade path is defined around the origin, pointing up. Each pass moves the origin
            // to the grid centre and turns it a further quarter turn. The per-blade save and
            // restore stop the rotations from adding up.
            for (int i = 0; i < 4; ++i) {
                p.save();
                p.translate(8, 8);
                p.rotate(90.0 * i);
                QPainterPath blade;
                blade.moveTo(0, -1);
                blade.cubicTo(2.5, -2, 4.5, -4.5, 1.5, -5.6);
                blade.cubicTo(-0.5, -5, -1.2, -3, 0, -1);
                Fill(p, blade, ink);
                p.restore();
            }
            Fill(p, RoundedBox(QRectF(6.8, 6.8, 2.4, 2.4), 1.2), ink);
            break;
        }
        case Glyph::Hub:
            Stroke(p, RoundedBox(QRectF(1, 5, 14, 6), 1.5), 1.3);
            for (int i = 0; i < 3; ++i)
                Fill(p, RoundedBox(QRectF(3 + i * 3.6, 7, 2.4, 2), 0.3), ink);
            Stroke(p, Lines({{{8, 5}, {8, 2}}}), 1.3);
            break;
        case Glyph::RgbMode: {
            const QColor tones[] = {QColor(0xE8, 0x3A, 0x3A), QColor(0x3A, 0xD0, 0x5A),
                                    QColor(0x3A, 0x7A, 0xF0)};
            const QPointF centres[] = {QPointF(8, 5.6), QPointF(5.6, 10), QPointF(10.4, 10)};
            // Plus mode adds colour channels, so where the circles overlap the colours sum and get
            // lighter.
            p.setCompositionMode(QPainter::CompositionMode_Plus);
            for (int i = 0; i < 3; ++i) {
                // With the disabled ink all three circles are one dark grey. With kGlyph ink each
                // tone is mixed with the ink at weight 0.35. With any other ink the weight is 0.0.
                QColor c = ink == colour::kGlyphDisabled
                               ? QColor(0x30, 0x33, 0x38)
                               : Mix(tones[i], ink, ink == colour::kGlyph ? 0.35 : 0.0);
                Fill(p, RoundedBox(QRectF(centres[i].x() - 4, centres[i].y() - 4, 8, 8), 4), c);
            }
            break;
        }
        case Glyph::SingleMode:
            Fill(p, RoundedBox(QRectF(4, 4, 8, 8), 4), ink);
            Stroke(p, RoundedBox(QRectF(1.5, 1.5, 13, 13), 6.5), 1);
            break;
        case Glyph::AddColour:
            Stroke(p, RoundedBox(QRectF(1.5, 1.5, 13, 13), 2.5), 1.3);
            Stroke(p, Lines({{{8, 4.5}, {8, 11.5}}, {{4.5, 8}, {11.5, 8}}}), 1.8);
            break;
        case Glyph::Lock:
            Stroke(p, Lines({{{5, 7}, {5, 4.8}, {6, 3}, {8, 2.2}, {10, 3}, {11, 4.8}, {11, 7}}}),
                   1.4);
            Fill(p, RoundedBox(QRectF(3.2, 7, 9.6, 7.3), 1.3), ink);
            break;
        case Glyph::WinLock:
            Stroke(
                p,
                Lines(
                    {{{8, 7}, {8, 5}, {8.8, 3.3}, {10.6, 2.5}, {12.4, 3.3}, {13.2, 5}, {13.2, 7}}}),
                1.3);
            Fill(p, RoundedBox(QRectF(6.8, 7, 7.6, 6), 1.1), ink);
            Stroke(p, RoundedBox(QRectF(1, 6, 4.4, 4.4), 0.6), 1.1);
            break;
        case Glyph::Mute:
            // Filling closes the open polyline, which gives a solid speaker body.
            Fill(p, Lines({{{1.5, 6}, {4.5, 6}, {8, 2.8}, {8, 13.2}, {4.5, 10}, {1.5, 10}}}), ink);
            Stroke(p, Lines({{{10.5, 5.8}, {14.5, 10.2}}, {{14.5, 5.8}, {10.5, 10.2}}}), 1.5);
            break;
        case Glyph::Clock:
            Stroke(p, RoundedBox(QRectF(1.8, 1.8, 12.4, 12.4), 6.2), 1.4);
            Stroke(p, Lines({{{8, 4.5}, {8, 8.2}, {10.6, 9.8}}}), 1.4);
            break;
        case Glyph::Repeat:
            Stroke(p,
                   Lines({{{2.5, 9}, {2.5, 6.5}, {4, 5}, {12.5, 5}},
                          {{10.5, 3}, {12.7, 5}, {10.5, 7}}}),
                   1.5);
            Stroke(p,
                   Lines({{{13.5, 7}, {13.5, 9.5}, {12, 11}, {3.5, 11}},
                          {{5.5, 9}, {3.3, 11}, {5.5, 13}}}),
                   1.5);
            break;
    }
    p.restore();
}

}  // namespace z310::skingen
