// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include "skin/skin_button.h"
#include "skin/skin_types.h"

// Caption text on the canvas: a clear background, ampersands as they are, no prefixes.
namespace z310 {

// Left and right aligned captions keep this distance from their edge.
inline constexpr int kCaptionIndent = 4;

QFont MakeSkinFont(const QString& family, const SkinFontRecord& record);

// Size of the text as one line, or broken at words within width.
QSize MeasureCaption(const QFont& font, const QString& text, int width, bool wordWrap);

// A caption in rect: indented by the alignment, one vertically centred line ending in an
// ellipsis when too long, or word-wrapped and centred as a block whose last line that fits
// ends in an ellipsis when more follows; clipped to rect.
void DrawCaptionText(QImage& canvas, const QFont& font, uint32_t colour, const QString& text,
                     const SkinRect& rect, int align, bool wordWrap);

// One line centred both ways, clipped to rect; with outline, drawn first four times one
// pixel off diagonally in the inverse colour.
void DrawCentredLine(QImage& canvas, const QFont& font, uint32_t colour, const QString& text,
                     const SkinRect& rect, bool ellipsis, bool outline);

}  // namespace z310
