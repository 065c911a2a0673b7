// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace z310 {

namespace {

// The sign of align picks the side: below zero gives left, above zero gives right, and zero
// centres the text.
int HorizontalFlag(int align) {
    if (align < 0) return Qt::AlignLeft;
    if (align > 0) return Qt::AlignRight;
    return Qt::AlignHCenter;
}

// Only the edge the text is aligned to moves in, by kCaptionIndent, so centred text keeps the
// whole rect. For example, left 10 and right 110 with align -1 becomes left 14.
QRect IndentedRect(const SkinRect& r, int align) {
    QRect q = r.ToQRect();
    if (align < 0) q.setLeft(q.left() + kCaptionIndent);
    if (align > 0) q.setRight(q.right() - kCaptionIndent);
    return q;
}

// The lines of the text broken at words within width, its own line breaks kept; each line
// remembers where it starts in the text.
struct WrappedLine {
    // Offset into the whole text, not into the paragraph, so text.mid(start) yields everything
    // from this line to the end, across later paragraphs.
    qsizetype start;
    QString text;
};
// Each paragraph is laid out on its own by QTextLayout, which breaks at words within width. Each
// line is trimmed so the spaces at a break do not shift its alignment.
std::vector<WrappedLine> WrapLines(const QFont& font, const QString& text, int width) {
    std::vector<WrappedLine> lines;
    qsizetype start = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.push_back({start + line.textStart(),
                             paragraph.mid(line.textStart(), line.textLength()).trimmed()});
        }
        layout.endLayout();
        // An empty paragraph produces no layout lines, so a blank entry keeps it. For example,
        // "a\n\nb" yields three lines.
        if (layout.lineCount() == 0) lines.push_back({start, QString()});
        // The +1 accounts for the '\n' that split removed. In "ab\ncd" the second paragraph starts
        // at 3.
        start += paragraph.size() + 1;
    }
    return lines;
}

}  // namespace

QFont MakeSkinFont(const QString& family, const SkinFontRecord& record) {
    QFont font(family);
    // The sign of the size is dropped and points become pixels at 96 dpi, never below 1. Size 9
    // gives 864, then (864 + 36) / 72 = 12 pixels.
    font.setPixelSize(std::max(1, PointsToPixels(std::abs(record.size))));
    font.setBold(record.style & kFontBold);
    font.setItalic(record.style & kFontItalic);
    font.setUnderline(record.style & kFontUnderline);
    font.setStrikeOut(record.style & kFontStrikeOut);
    return font;
}

QSize MeasureCaption(const QFont& font, const QString& text, int width, bool wordWrap) {
    const QFontMetrics fm(font);
    // One line measures the full text and ignores width.
    if (!wordWrap) return QSize(fm.horizontalAdvance(text), fm.height());
    // A zero or negative width is raised to 1 so the layout still runs, leaving about one word per
    // line.
    const std::vector<WrappedLine> lines = WrapLines(font, text, std::max(width, 1));
    int widest = 0;
    for (const WrappedLine& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line.text));
    return QSize(widest, static_cast<int>(lines.size()) * fm.lineSpacing());
}

void DrawCaptionText(QImage& canvas, const QFont& font, uint32_t colour, const QString& text,
                     const SkinRect& rect, int align, bool wordWrap) {
    if (text.isEmpty() || rect.IsEmpty()) return;
    QPainter p(&canvas);
    // Clipping uses the full rect, while layout below uses the indented area.
    p.setClipRect(rect.ToQRect());
    p.setFont(font);
    p.setPen(QColor::fromRgb(ColourToRgb(colour)));
    const QRect area = IndentedRect(rect, align);
    const QFontMetrics fm(font);
    if (wordWrap) {
        std::vector<WrappedLine> lines = WrapLines(font, text, area.width());
        // What does not fit ends the last line that does, with an ellipsis.
        const size_t fit = std::max<size_t>(1, area.height() / std::max(1, fm.lineSpacing()));
        if (lines.size() > fit) {
            // The last fitting line is rebuilt from its start to the end of the text, with line
            // breaks turned into spaces and runs of spaces collapsed, then elided. It shows as
            // much as fits followed by an ellipsis.
            WrappedLine& last = lines[fit - 1];
            QString rest = text.mid(last.start);
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            last.text = fm.elidedText(rest.simplified(), Qt::ElideRight, area.width());
            lines.resize(fit);
        }
        const int height = static_cast<int>(lines.size()) * fm.lineSpacing();
        // The block is centred vertically; when taller than the area it starts at the top instead.
        int top = area.top() + std::max(0, (area.height() - height) / 2);
        for (const WrappedLine& line : lines) {
            p.drawText(QRect(area.left(), top, area.width(), fm.lineSpacing()),
                       HorizontalFlag(align) | Qt::AlignVCenter | Qt::TextSingleLine, line.text);
            top += fm.lineSpacing();
        }
        return;
    }
    const QString line = fm.elidedText(text, Qt::ElideRight, area.width());
    p.drawText(area, HorizontalFlag(align) | Qt::AlignVCenter | Qt::TextSingleLine, line);
}

void DrawCentredLine(QImage& canvas, const QFont& font, uint32_t colour, const QString& text,
                     const SkinRect& rect, bool ellipsis, bool outline) {
    if (text.isEmpty() || rect.IsEmpty()) return;
    QPainter p(&canvas);
    p.setClipRect(rect.ToQRect());
    p.setFont(font);
    const QRect area = rect.ToQRect();
    // Without ellipsis the full text is drawn unclipped by layout, but the painter's clip to rect
    // still cuts it off.
    const QString line =
        ellipsis ? QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()) : text;
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip;
    if (outline) {
        // XOR with 0xFFFFFF inverts each channel, so red 0x0000FF outlines in 0xFFFF00.
        p.setPen(QColor::fromRgb(ColourToRgb(colour ^ 0xFFFFFFu)));
        for (const QPoint d : {QPoint(-1, -1), QPoint(-1, 1), QPoint(1, 1), QPoint(1, -1)})
            p.drawText(area.translated(d), flags, line);
    }
    // The main text is drawn last so it sits over the four offset copies.
    p.setPen(QColor::fromRgb(ColourToRgb(colour)));
    p.drawText(area, flags, line);
}

}  // namespace z310
