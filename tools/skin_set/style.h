// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QString>

#include "skin_layout.h"

class QPainter;

// The look shared by every window: dark charcoal surfaces, one red accent, 1-pixel detail.
namespace z310::skingen {

namespace colour {
// Outside shaped windows. The engine cuts every pixel of this colour from the window, so it is
// one that neither the drawings nor the basic colours of the swatches ever produce.
inline const QColor kKey(255, 0, 254);
inline const QColor kBase(0x10, 0x12, 0x16);
inline const QColor kTitleTop(0x1E, 0x21, 0x27);
inline const QColor kTitleBottom(0x15, 0x17, 0x1B);
inline const QColor kCard(0x17, 0x1A, 0x1F);
inline const QColor kCardBorder(0x27, 0x2B, 0x32);
inline const QColor kCardHighlight(0x1F, 0x23, 0x29);
inline const QColor kEdge(0x3A, 0x3F, 0x48);
inline const QColor kShadow(0x07, 0x08, 0x0A);
inline const QColor kWell(0x0D, 0x0F, 0x12);
inline const QColor kWellBorder(0x2E, 0x33, 0x3A);
inline const QColor kAccent(0xE3, 0x2B, 0x3D);
inline const QColor kAccentLight(0xFF, 0x5A, 0x69);
inline const QColor kAccentDark(0x6E, 0x14, 0x1D);
inline const QColor kGlyph(0x9A, 0xA0, 0xA9);
inline const QColor kGlyphHover(0xD8, 0xDC, 0xE1);
inline const QColor kGlyphDown(0xFF, 0xFF, 0xFF);
inline const QColor kGlyphDisabled(0x3A, 0x3E, 0x45);
inline const QColor kSubtle(0x5C, 0x62, 0x6B);
}  // namespace colour

inline constexpr int kChamfer = 10;      // cut corners of shaped windows
inline constexpr int kTitleHeight = 46;  // title band of dialogs

// The outline of a shaped window: a rectangle with its corners cut at 45 degrees.
QPolygon WindowOutline(QSize size);
// The outline filled black on white: the window's mask picture.
QImage OutlineMask(QSize size);

// A shaped window: key colour outside, the base inside, an accent line along the top and
// a title band of titleHeight.
void PaintWindowFrame(QPainter& p, QSize size, int titleHeight);
// The border of a shaped window: the plain outline's pixels at 1x, drawn anew inside them
// at higher scales.
void PaintWindowEdge(QPainter& p, QSize size);
// A 1-pixel frame on the outermost pixels of r, whole pixels at every scale.
void PaintPixelFrame(QPainter& p, QRect r, const QColor& colour);
// The band of a window's bottom buttons, from y down, with a separator along its top.
void PaintFooterBand(QPainter& p, QSize size, int y);
// A raised card.
void PaintCard(QPainter& p, QRect r);
// A recessed area (hosts, lists, troughs).
void PaintWell(QPainter& p, QRect r);
// A short accent bar left of a section heading.
void PaintHeadingMark(QPainter& p, QRect heading);
// The program's emblem: an angular mark in the accent colour.
void PaintEmblem(QPainter& p, QRect r);
// A horizontal 1-pixel rule.
void PaintRule(QPainter& p, int x1, int x2, int y);
// A small warning or information mark for notices.
void PaintNoticeMark(QPainter& p, QRect r, bool warning);

void PaintGlyph(QPainter& p, QRectF r, Glyph glyph, const QColor& colour);

// One element in one state.
void PaintFace(QPainter& p, const Element& e, State s);

// The key cap shape shared by the pictures and the colour mask.
QRect KeyTop(const QRect& cell);
void PaintKeyCap(QPainter& p, const Element& e, State s);

// Slider thumbs: the knob pictures loaded by the engine by fixed name.
inline constexpr int kThumbLong = 21;   // along the direction it points
inline constexpr int kThumbShort = 15;  // across it

QColor Mix(const QColor& a, const QColor& b, double t);

}  // namespace z310::skingen
