#include "skin/skin_text.h"

#include <QFontMetrics>
#include <QPainter>

namespace z310 {

namespace {

int HorizontalFlag(int align) {
    if (align < 0) return Qt::AlignLeft;
    if (align > 0) return Qt::AlignRight;
    return Qt::AlignHCenter;
}

QRect IndentedRect(const SkinRect& r, int align) {
    QRect q = r.ToQRect();
    if (align < 0) q.setLeft(q.left() + kCaptionIndent);
    if (align > 0) q.setRight(q.right() - kCaptionIndent);
    return q;
}

}  // namespace

QFont MakeSkinFont(const QString& family, const SkinFontRecord& record) {
    QFont font(family);
    font.setPixelSize(std::max(1, PointsToPixels(std::abs(record.size))));
    font.setBold(record.style & kFontBold);
    font.setItalic(record.style & kFontItalic);
    font.setUnderline(record.style & kFontUnderline);
    font.setStrikeOut(record.style & kFontStrikeOut);
    return font;
}

QSize MeasureCaption(const QFont& font, const QString& text, int width, bool wordWrap) {
    const QFontMetrics fm(font);
    if (!wordWrap) return QSize(fm.horizontalAdvance(text), fm.height());
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20),
                                    Qt::AlignLeft | Qt::TextWordWrap, text);
    return r.size();
}

void DrawCaptionText(QImage& canvas, const QFont& font, uint32_t colour, const QString& text,
                     const SkinRect& rect, int align, bool wordWrap) {
    if (text.isEmpty() || rect.IsEmpty()) return;
    QPainter p(&canvas);
    p.setClipRect(rect.ToQRect());
    p.setFont(font);
    p.setPen(QColor::fromRgb(ColourToRgb(colour)));
    const QRect area = IndentedRect(rect, align);
    if (wordWrap) {
        const int height = MeasureCaption(font, text, area.width(), true).height();
        const QRect block(area.left(), area.top() + (area.height() - height) / 2, area.width(),
                          height);
        p.drawText(block, HorizontalFlag(align) | Qt::AlignTop | Qt::TextWordWrap, text);
        return;
    }
    const QString line = QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width());
    p.drawText(area, HorizontalFlag(align) | Qt::AlignVCenter | Qt::TextSingleLine, line);
}

void DrawCentredLine(QImage& canvas, const QFont& font, uint32_t colour, const QString& text,
                     const SkinRect& rect, bool ellipsis, bool outline) {
    if (text.isEmpty() || rect.IsEmpty()) return;
    QPainter p(&canvas);
    p.setClipRect(rect.ToQRect());
    p.setFont(font);
    const QRect area = rect.ToQRect();
    const QString line =
        ellipsis ? QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()) : text;
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip;
    if (outline) {
        p.setPen(QColor::fromRgb(ColourToRgb(colour ^ 0xFFFFFFu)));
        for (const QPoint d : {QPoint(-1, -1), QPoint(-1, 1), QPoint(1, 1), QPoint(1, -1)})
            p.drawText(area.translated(d), flags, line);
    }
    p.setPen(QColor::fromRgb(ColourToRgb(colour)));
    p.drawText(area, flags, line);
}

}  // namespace z310
