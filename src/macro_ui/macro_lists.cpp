// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro_ui/macro_lists.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QtMath>
#include <array>

#include "macro/event_rows.h"

namespace z310 {

namespace {

constexpr int kTintFactor = 172;
constexpr int kTintRed = 13944, kTintGreen = 16968, kTintBlue = 20160;
constexpr int kTextInset = 4;
constexpr int kIconSize = 14;

// Each channel is scaled by 172/256, and an offset is added. A white pixel gives (225, 237, 250)
// and a black one (54, 66, 78); even 255 with the largest offset gives 64020 >> 8 = 250, so the
// result stays within a byte.
int Tint(int channel, int k) {
    return (channel * kTintFactor + k) >> 8;
}

// Small drawn icons, as the list has no pictures of its own to show.
enum Icon { kIconKeyboard, kIconMouse, kIconClock, kIconArrowDown, kIconArrowUp, kIconCount };

QImage DrawIcon(Icon icon, int scale) {
    // The image is 14 logical pixels square at any scale; setting the device pixel ratio makes a
    // 28-pixel image draw as 14 at 2x.
    QImage image(kIconSize * scale, kIconSize * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 220, 220), 1.2));
    switch (icon) {
        case kIconKeyboard:
            p.drawRoundedRect(QRectF(1.5, 3.5, 11, 7), 1.5, 1.5);
            // Draws three key dots, at x = 3.5, 6.5 and 9.5.
            for (int x = 3; x <= 10; x += 3) p.drawPoint(QPointF(x + 0.5, 6));
            p.drawLine(QPointF(4, 8.5), QPointF(10, 8.5));
            break;
        case kIconMouse:
            p.drawRoundedRect(QRectF(3.5, 1.5, 7, 11), 3.5, 3.5);
            p.drawLine(QPointF(7, 1.5), QPointF(7, 5.5));
            break;
        case kIconClock:
            p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
            p.drawLine(QPointF(7, 7), QPointF(7, 3.5));
            p.drawLine(QPointF(7, 7), QPointF(9.5, 8.5));
            break;
        case kIconArrowDown:
        case kIconArrowUp: {
            const bool down = icon == kIconArrowDown;
            p.setBrush(down ? QColor(120, 200, 120) : QColor(220, 140, 90));
            // The arrows are the same seven-point polygon mirrored vertically: the tip is at y 12
            // for down and y 2 for up, and the shaft ends at the opposite edge.
            const qreal tip = down ? 12 : 2, base = down ? 6 : 8;
            const QPointF arrow[] = {
                {7, tip},  {2, base}, {5, base}, {5, down ? 2 : 12.0}, {9, down ? 2 : 12.0},
                {9, base}, {12, base}};
            p.drawPolygon(arrow, 7);
            break;
        }
        case kIconCount: break;
    }
    return image;
}

// At 1x, or at 2x for screens of a higher density.
const std::array<QImage, kIconCount>& Icons(int scale) {
    // The statics are built once, on the first call, and both scales are drawn then; later calls
    // only pick one set.
    static const auto draw = [](int s) {
        std::array<QImage, kIconCount> all;
        for (int i = 0; i < kIconCount; ++i) all[static_cast<size_t>(i)] = DrawIcon(Icon(i), s);
        return all;
    };
    static const std::array<QImage, kIconCount> plain = draw(1), twice = draw(2);
    // Any ratio above 1, 3x included, uses the 2x set.
    return scale > 1 ? twice : plain;
}

// Paints each row into an offscreen image over the matching piece of the list's background, and
// tints that image when the row is selected.
class RowDelegate final : public QStyledItemDelegate {
public:
    explicit RowDelegate(TSkinnedList* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Every row has the list's fixed height, matching the uniform item sizes set on the list.
        return QSize(option.rect.width(), list_->RowHeight());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        if (r.isEmpty()) return;
        // Painted at the screen's density, so the text is as sharp as the desktop's.
        const qreal ratio = painter->device()->devicePixelRatio();
        // The buffer is opaque and filled black first, so a list without a background shows rows
        // on black.
        QImage row(qCeil(r.width() * ratio), qCeil(r.height() * ratio), QImage::Format_RGB32);
        row.setDevicePixelRatio(ratio);
        row.fill(Qt::black);
        QPainter p(&row);
        const QImage& back = list_->Background();
        // The background covers the whole list, so the row's viewport position is mapped to list
        // coordinates to cut out the piece behind it. That source rectangle is then scaled by the
        // background's own ratio, so a row at list y 34 reads from y 68 of a 2x background.
        const QPoint inList = list_->viewport()->mapTo(list_, r.topLeft());
        const qreal backScale = back.devicePixelRatio();
        if (!back.isNull())
            p.drawImage(QRectF(QPointF(0, 0), QSizeF(r.size())), back,
                        QRectF(QPointF(inList) * backScale, QSizeF(r.size()) * backScale));
        p.setFont(option.font);
        p.setPen(list_->TextColour());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (list_->Kind() == TSkinnedList::Content::MacroNames) {
            const QRect area(kTextInset, 0, r.width() - kTextInset, r.height());
            p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
        } else {
            PaintEventRow(p, r, index, text);
        }
        p.end();
        // The tint is applied after the text is drawn, so a selected row's text is tinted along
        // with its background.
        if (option.state & QStyle::State_Selected) TintSelection(row);
        painter->drawImage(r.topLeft(), row);
        // The focus frame is drawn straight onto the view after the row image, so it is never
        // tinted.
        if (option.state & QStyle::State_HasFocus) {
            painter->save();
            painter->setPen(QPen(list_->FocusColour(), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }

private:
    void PaintEventRow(QPainter& p, const QRect& r, const QModelIndex& index,
                       const QString& text) const {
        const EventColumns& c = list_->Columns();
        // Only the low byte of the row data is taken as the event kind.
        const int kind = static_cast<int>(index.data(kRowDataRole).toUInt() & 0xFF);
        p.drawText(QRect(c.numberLeft, 0, c.numberWidth, r.height()), Qt::AlignCenter,
                   QString::number(index.row() + 1));
        const int scale = p.device()->devicePixelRatio() > 1 ? 2 : 1;
        auto icon = [&](const QImage& image, int left, int width) {
            // An icon is skipped when its column or the row is narrower than the 14-pixel icon.
            // Otherwise it is centred: a 20-wide column starting at 30 puts it at x 33.
            if (kIconSize > width || kIconSize > r.height()) return;
            p.drawImage(QPoint(left + (width - kIconSize) / 2, (r.height() - kIconSize) / 2),
                        image);
        };
        icon(list_->DeviceIcon(kind, scale), c.deviceLeft, c.deviceWidth);
        icon(list_->ActionIcon(kind, scale), c.actionLeft, c.actionWidth);
        const int left = c.keyLeft + kTextInset;
        // The key text is cut at the row's right edge when the column reaches past it, and the
        // width never goes below zero.
        const int right = std::min(c.keyLeft + c.keyWidth, r.width());
        const QRect area(left, 0, std::max(0, right - left), r.height());
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
    }

    TSkinnedList* list_;
};

}  // namespace

QRgb TintedPixel(QRgb pixel) {
    // Alpha is dropped; qRgb yields an opaque pixel.
    return qRgb(Tint(qRed(pixel), kTintRed), Tint(qGreen(pixel), kTintGreen),
                Tint(qBlue(pixel), kTintBlue));
}

void TintSelection(QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, TintedPixel(image.pixel(x, y)));
}

TSkinnedList::TSkinnedList(Content content, QWidget* parent)
    : QListWidget(parent), content_(content) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setUniformItemSizes(true);
    // A name list allows one selected row; an event list allows ranges and multiple rows.
    setSelectionMode(content == Content::MacroNames ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::NoContextMenu);
    setItemDelegate(new RowDelegate(this));
}

void TSkinnedList::SetBackground(const QImage& piece) {
    background_ = piece;
    QPalette pal = palette();
    // Using the piece as the palette's base brush lets the viewport show the background below the
    // last row as well.
    pal.setBrush(QPalette::Base, QBrush(QPixmap::fromImage(piece)));
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
}

void TSkinnedList::SetRowHeight(int height) {
    // A height of zero or less falls back to 16. The relayout is needed because uniform item sizes
    // are cached by the view.
    rowHeight_ = height > 0 ? height : 16;
    doItemsLayout();
}

const QImage& TSkinnedList::DeviceIcon(int kind, int scale) const {
    const auto& icons = Icons(scale);
    // Key down and key up show the keyboard, a delay shows the clock, and every other kind shows
    // the mouse.
    switch (kind) {
        case kKindKeyDown:
        case kKindKeyUp: return icons[kIconKeyboard];
        case kKindDelay: return icons[kIconClock];
        default: return icons[kIconMouse];
    }
}

const QImage& TSkinnedList::ActionIcon(int kind, int scale) const {
    const auto& icons = Icons(scale);
    // A delay shows the clock, key up and mouse up show the up arrow, and every other kind shows
    // the down arrow.
    switch (kind) {
        case kKindDelay: return icons[kIconClock];
        case kKindKeyUp:
        case kKindMouseUp: return icons[kIconArrowUp];
        default: return icons[kIconArrowDown];
    }
}

// Returns the key column of the row in list coordinates; its width is clipped to the list's width.
QRect TSkinnedList::KeyColumnRect(int row) const {
    const QRect r = visualRect(model()->index(row, 0));
    const QPoint at = viewport()->mapTo(this, r.topLeft());
    const int right = std::min(columns_.keyLeft + columns_.keyWidth, width());
    return QRect(columns_.keyLeft, at.y(), std::max(0, right - columns_.keyLeft), r.height());
}

void TSkinnedList::mousePressEvent(QMouseEvent* event) {
    // The row is -1 when the click misses every row.
    const int row = indexAt(event->position().toPoint()).row();
    if (event->button() == Qt::RightButton) {
        if (row >= 0) {
            // A right click keeps a selection it falls into, else collapses it to the row.
            if (!item(row)->isSelected()) {
                clearSelection();
                item(row)->setSelected(true);
            }
            // NoUpdate moves the current row without changing the selection just set.
            setCurrentRow(row, QItemSelectionModel::NoUpdate);
        }
        // The base handler is not called for a right click. The callback runs even for -1, with
        // the global position for placing a menu.
        if (onRightClick) onRightClick(row, event->globalPosition().toPoint());
        return;
    }
    QListWidget::mousePressEvent(event);
    // The callback runs after the base handler, so it sees the updated selection; row may be -1.
    if (event->button() == Qt::LeftButton && onClick) onClick(row);
}

void TSkinnedList::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    // The row is looked up after the base handler has run, and it may be -1.
    if (event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick(indexAt(event->position().toPoint()).row());
}

}  // namespace z310
