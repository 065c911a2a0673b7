// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QImage>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <array>
#include <memory>

#include "base/clock.h"

class QAbstractScrollArea;

namespace z310 {

// The parts of a bar along its length; kPartNone is off the bar.
enum ScrollPart : int {
    kPartFirstArrow = 0,
    kPartPageBefore = 1,
    kPartThumb = 2,
    kPartPageAfter = 3,
    kPartSecondArrow = 4,
    kPartNone = 5,
};
inline constexpr int kScrollParts = 5;

// A bar's range as a list box keeps it: maximum is the last item (not the last top
// position), so the positions run from minimum to maximum - page + 1.
struct ScrollInfo {
    int minimum = 0;
    int maximum = 0;
    int page = 1;
    int position = 0;
};

struct ScrollGeometry {
    std::array<QRect, kScrollParts> parts;
    int trackStart = 0;
    int trackLength = 0;
    int thumbLength = 0;
};

// Multiply, then divide with rounding half away from zero; -1 for a zero divisor.
int MulDivRound(int number, int numerator, int denominator);

// The five part rectangles of a bar of this size; arrows are arrowLength long.
ScrollGeometry ScrollPartRects(QSize bar, bool vertical, int arrowLength, const ScrollInfo& info);
// The part under the point (bar coordinates), kPartNone outside the bar.
int ScrollHitTest(const ScrollGeometry& geometry, QSize bar, QPoint point);
// The position a thumb dragged to point asks for. Far from the bar (120 pixels across its
// sides, 30 along its ends) the list snaps back to where the drag started.
int ThumbDragPosition(const ScrollGeometry& geometry, const ScrollInfo& info, bool vertical,
                      QSize bar, QPoint point, int dragStart, int dragStartPosition);

// Sprite cells are 18 x 18 pixels: 8 columns (4 vertical, 4 horizontal) by 3 state rows.
inline constexpr int kScrollCell = 18;
inline constexpr int kScrollSpriteWidth = 8 * kScrollCell;
inline constexpr int kScrollSpriteHeight = 3 * kScrollCell;
// Thickness of a bar and length of its arrows.
inline constexpr int kScrollBarThickness = 17;
inline constexpr int kScrollRepeatMs = 50;

// The sprite picture for all bars; call before skinning any list.
void SetScrollBarPicture(const QString& path);
// The loaded sprite, null when the path is no ".bmp" file of at least 144 x 54 pixels. At a
// scale of 2 its twin (TwinFile), held at that device pixel ratio; null without one.
std::shared_ptr<const QImage> LoadScrollBarPicture(int scale = 1);

// A scroll bar drawn from the sprite picture, with the hot and pressed states of its parts,
// a 50 ms repeat while an arrow or page area is held, and thumb dragging with snap-back.
class TSkinScrollBar final : public QScrollBar {
public:
    TSkinScrollBar(Qt::Orientation orientation, std::shared_ptr<const QImage> sprite,
                   QWidget* parent = nullptr);

    int HotPart() const { return hot_; }
    int PressedPart() const { return pressed_; }
    // 0 normal, 1 hot, 2 pressed: of the hot part only.
    int State() const { return state_; }
    bool Repeating() const { return repeat_.IsActive(); }
    ScrollInfo Info() const;
    ScrollGeometry Geometry() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Input { Move, Down, Up, Repeat };
    void HandleMouse(Input input, QPoint point);
    void OnRepeat();
    void MoveTo(int position);

    // The sprite the bar draws with at its device pixel ratio.
    const QImage& Sprite();

    std::shared_ptr<const QImage> sprite_;
    // Read when the bar is first drawn at a ratio above 1.
    std::shared_ptr<const QImage> sprite2x_;
    bool sprite2xRead_ = false;
    Timer repeat_;
    int hot_ = kPartNone;
    int pressed_ = kPartNone;
    int state_ = 0;
    bool buttonDown_ = false;
    QPoint lastPoint_;
    int dragStart_ = 0;
    int dragStartPosition_ = 0;
};

// Puts skinned bars on the list in place of its own; false (system bars kept) when the
// list is missing, already skinned, or the sprite picture is missing or too small.
bool SkinListBoxScrollBars(QAbstractScrollArea* list);

}  // namespace z310
