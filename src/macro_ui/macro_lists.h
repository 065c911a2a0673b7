// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QRect>
#include <functional>

namespace z310 {

// A selected row's pixels: every channel c becomes (c * 172 + K) >> 8, K = 13944 for red,
// 16968 for green and 20160 for blue.
QRgb TintedPixel(QRgb pixel);
void TintSelection(QImage& image);

// Columns of the event list, x offsets from the list's left edge.
struct EventColumns {
    int numberLeft = 0, numberWidth = 0;
    int deviceLeft = 0, deviceWidth = 0;
    int actionLeft = 0, actionWidth = 0;
    int keyLeft = 0, keyWidth = 0;
};

// The item data of an event row: (event << 16) | kind.
inline constexpr int kRowDataRole = Qt::UserRole;

// An owner-drawn list on the skin's picture: each row is drawn over the piece of the
// background it covers and tinted when selected. Holds the macro names or the event rows.
class TSkinnedList final : public QListWidget {
public:
    enum class Content { MacroNames, EventRows };

    TSkinnedList(Content content, QWidget* parent);

    Content Kind() const { return content_; }
    // The skin picture under the list, cut to the list's rectangle.
    void SetBackground(const QImage& piece);
    const QImage& Background() const { return background_; }
    void SetRowHeight(int height);
    int RowHeight() const { return rowHeight_; }
    void SetColumns(const EventColumns& columns) { columns_ = columns; }
    const EventColumns& Columns() const { return columns_; }
    void SetTextColour(QColor colour) { textColour_ = colour; }
    QColor TextColour() const { return textColour_; }
    // The focused row's frame: the skin's focus mark, not the desktop's.
    void SetFocusColour(QColor colour) { focusColour_ = colour; }
    QColor FocusColour() const { return focusColour_; }
    // The icons of a row kind: device, action.
    // At a scale of 1 or 2 (screens of a higher density).
    const QImage& DeviceIcon(int kind, int scale = 1) const;
    const QImage& ActionIcon(int kind, int scale = 1) const;

    // The rectangle of a row's key column, in list coordinates.
    QRect KeyColumnRect(int row) const;

    // A right click on a row, after the row took the selection.
    std::function<void(int row, QPoint global)> onRightClick;
    std::function<void(int row)> onDoubleClick;
    std::function<void(int row)> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Content content_;
    QImage background_;
    int rowHeight_ = 16;
    EventColumns columns_;
    QColor textColour_ = QColor(255, 255, 255);
    QColor focusColour_ = QColor(255, 255, 255);
};

}  // namespace z310
