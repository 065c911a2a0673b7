// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_scroll_bar.h"

#include <QAbstractScrollArea>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "skin/skin_picture.h"

namespace z310 {

namespace {

// A thumb longer than this is drawn in three slices, so its ends keep their shape.
constexpr int kSlicedThumbFrom = 18;
// Each end slice of the thumb is kThumbEnd pixels of its sprite cell, and the middle slice is
// whatever the cell has left between the two ends.
constexpr int kThumbEnd = 4;
constexpr int kThumbMiddle = kScrollCell - 2 * kThumbEnd;
// A thumb dragged this far off the bar puts the list back where the drag started.
constexpr int kDragSlackAcross = 120;
// ThumbDragPosition grows the bar's rectangle by 120 pixels on each side across the bar but only
// by 30 beyond each end along it, so the drag is forgiving sideways and stricter past the ends.
constexpr int kDragSlackAlong = 30;
// Horizontal parts take the sprite columns after the vertical group, so a horizontal part's column
// is its kColumnOfPart entry plus 4.
constexpr int kHorizontalColumns = 4;

// Sprite column of each part within its orientation's group.
constexpr int kColumnOfPart[kScrollParts] = {0, 3, 2, 3, 1};

// The sprites are held only as weak pointers, so a picture lives while some bar shares it and is
// read from the file again once every bar holding it is gone.
QString g_picturePath;
std::weak_ptr<const QImage> g_sprite, g_sprite2x;

// The pointer's coordinate along the bar's length: y for vertical bars, x for horizontal ones.
int Along(QPoint p, bool vertical) {
    return vertical ? p.y() : p.x();
}

// A rectangle of the bar spanning [from, to) along it.
QRect Span(QSize bar, bool vertical, int from, int to) {
    // A span of zero or negative length gives an empty rectangle, which paintEvent skips and
    // contains() never matches; for example, arrows of length 0 on a very short bar.
    if (to <= from) return QRect();
    return vertical ? QRect(0, from, bar.width(), to - from)
                    : QRect(from, 0, to - from, bar.height());
}

}  // namespace

// Computes number * numerator / denominator in 64 bits, rounding halves away from zero, and
// returns -1 for a zero denominator. For example, 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4.
int MulDivRound(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Arrows take at most half the bar each, and the track is what lies between them. Worked example:
// a length of 100 with an arrow of 16 gives a track of 68. With minimum 0, maximum 99 and page 10,
// the thumb is 68 * 10 / 100 = 6.8, rounded to 7. With 90 positions, position 45 starts the thumb
// 45 * 61 / 90 = 30.5, rounded to 31, pixels into the track, which is 47 from the top.
ScrollGeometry ScrollPartRects(QSize bar, bool vertical, int arrowLength, const ScrollInfo& info) {
    ScrollGeometry g;
    const int length = vertical ? bar.height() : bar.width();
    const int arrow = std::max(0, std::min(arrowLength, length / 2));
    g.trackStart = arrow;
    g.trackLength = length - 2 * arrow;
    const int span = info.maximum - info.minimum + 1;
    const int positions = info.maximum - info.page - info.minimum + 1;
    int thumbStart = g.trackStart;
    g.thumbLength = g.trackLength;
    // When the whole content fits (no positions left to scroll), the thumb fills the entire track.
    if (positions > 0 && span > 0) {
        g.thumbLength = std::clamp(MulDivRound(g.trackLength, info.page, span), 0, g.trackLength);
        thumbStart += std::clamp(
            MulDivRound(info.position - info.minimum, g.trackLength - g.thumbLength, positions), 0,
            g.trackLength - g.thumbLength);
    }
    const int trackEnd = g.trackStart + g.trackLength;
    g.parts[kPartFirstArrow] = Span(bar, vertical, 0, arrow);
    g.parts[kPartPageBefore] = Span(bar, vertical, g.trackStart, thumbStart);
    g.parts[kPartThumb] = Span(bar, vertical, thumbStart, thumbStart + g.thumbLength);
    g.parts[kPartPageAfter] = Span(bar, vertical, thumbStart + g.thumbLength, trackEnd);
    g.parts[kPartSecondArrow] = Span(bar, vertical, trackEnd, length);
    return g;
}

// Only the arrows and page areas are tested; any other point inside the bar counts as the thumb.
int ScrollHitTest(const ScrollGeometry& g, QSize bar, QPoint point) {
    if (!QRect(QPoint(0, 0), bar).contains(point)) return kPartNone;
    for (int part : {kPartFirstArrow, kPartSecondArrow, kPartPageBefore, kPartPageAfter})
        if (g.parts[static_cast<size_t>(part)].contains(point)) return part;
    return kPartThumb;
}

// The new position is always computed from the drag's start rather than step by step, so rounding
// never builds up. Each pixel moved is worth positions / movable positions: with 90 positions and
// 61 movable pixels, 10 pixels gives 14.75, rounded to 15. Leaving the slack rectangle returns the
// start position, which puts the list back where the drag began.
int ThumbDragPosition(const ScrollGeometry& g, const ScrollInfo& info, bool vertical, QSize bar,
                      QPoint point, int dragStart, int dragStartPosition) {
    const QRect near =
        QRect(QPoint(0, 0), bar)
            .adjusted(-kDragSlackAcross, -kDragSlackAlong, kDragSlackAcross, kDragSlackAlong);
    const int along = Along(point, vertical);
    const int movable = g.trackLength - g.thumbLength;
    if (!near.contains(point) || along == dragStart || movable <= 0) return dragStartPosition;
    const int positions = info.maximum - info.page - info.minimum + 1;
    const int wanted = dragStartPosition + MulDivRound(along - dragStart, positions, movable);
    // The last top position is maximum - page + 1, never below minimum; that is 90 in the example
    // above.
    const int last = std::max(info.minimum, info.maximum - info.page + 1);
    return std::clamp(wanted, info.minimum, last);
}

// Clearing both caches makes the next load read the new path, while bars already holding a sprite
// keep drawing their old one.
void SetScrollBarPicture(const QString& path) {
    g_picturePath = path;
    g_sprite.reset();
    g_sprite2x.reset();
}

// A sprite still held by some bar is returned as is. Only existing .bmp files are accepted, and a
// scale above 1 reads the twin at scale 2 through TwinFile. The size check is in stored pixels and
// the picture is stored as RGB888; the ratio set here is what PictureScale later reports.
std::shared_ptr<const QImage> LoadScrollBarPicture(int scale) {
    const bool twin = scale > 1;
    std::weak_ptr<const QImage>& cached = twin ? g_sprite2x : g_sprite;
    if (auto shared = cached.lock()) return shared;
    const QFileInfo file(g_picturePath);
    if (!file.isFile() || file.suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) != 0)
        return nullptr;
    const QString path = twin ? TwinFile(g_picturePath, 2) : g_picturePath;
    if (path.isEmpty()) return nullptr;
    QImage picture = LoadSkinPicture(path);
    if (picture.isNull() || picture.width() < kScrollSpriteWidth ||
        picture.height() < kScrollSpriteHeight)
        return nullptr;
    picture = picture.convertToFormat(QImage::Format_RGB888);
    picture.setDevicePixelRatio(twin ? 2 : 1);
    auto shared = std::make_shared<const QImage>(std::move(picture));
    cached = shared;
    return shared;
}

// The twin is looked for at most once per bar, on the first paint at a ratio above 1; without one
// the bar keeps drawing the plain sprite_.
const QImage& TSkinScrollBar::Sprite() {
    if (devicePixelRatio() > 1.0 && !sprite2xRead_) {
        sprite2xRead_ = true;
        sprite2x_ = LoadScrollBarPicture(2);
    }
    return devicePixelRatio() > 1.0 && sprite2x_ ? *sprite2x_ : *sprite_;
}

// repeat_ drives OnRepeat, and mouse tracking delivers button-less moves so hover highlighting
// follows the pointer.
TSkinScrollBar::TSkinScrollBar(Qt::Orientation orientation, std::shared_ptr<const QImage> sprite,
                               QWidget* parent)
    : QScrollBar(orientation, parent), sprite_(std::move(sprite)), repeat_([this] { OnRepeat(); }) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    repeat_.SetInterval(kScrollRepeatMs);
}

ScrollInfo TSkinScrollBar::Info() const {
    // Qt's maximum is the last top position; the bars reason in items.
    return ScrollInfo{minimum(), maximum() + pageStep() - 1, pageStep(), sliderPosition()};
}

ScrollGeometry TSkinScrollBar::Geometry() const {
    return ScrollPartRects(size(), orientation() == Qt::Vertical, kScrollBarThickness, Info());
}

// Four bar thicknesses long: enough room for two arrows plus some track.
QSize TSkinScrollBar::sizeHint() const {
    constexpr int kLength = 4 * kScrollBarThickness;
    return orientation() == Qt::Vertical ? QSize(kScrollBarThickness, kLength)
                                         : QSize(kLength, kScrollBarThickness);
}

// Each visible part is copied from a sprite cell. The cell's row is state_ for the hot part and 0
// for every other part, and the pixels lambda turns logical cell rectangles into sprite pixels at
// the sprite's scale.
void TSkinScrollBar::paintEvent(QPaintEvent*) {
    if (!sprite_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& sprite = Sprite();
    const int scale = PictureScale(sprite);
    const auto pixels = [scale](const QRect& r) {
        return QRect(r.topLeft() * scale, r.size() * scale);
    };
    const bool vertical = orientation() == Qt::Vertical;
    const ScrollGeometry g = Geometry();
    for (int part = 0; part < kScrollParts; ++part) {
        const QRect target = g.parts[static_cast<size_t>(part)];
        if (target.isEmpty()) continue;
        const int column = kColumnOfPart[part] + (vertical ? 0 : kHorizontalColumns);
        const int row = part == hot_ ? state_ : 0;
        const QRect cell(column * kScrollCell, row * kScrollCell, kScrollCell, kScrollCell);
        const int length = vertical ? target.height() : target.width();
        // Thumbs shorter than kSlicedThumbFrom, and every other part, are stretched from their
        // whole cell.
        if (part != kPartThumb || length < kSlicedThumbFrom) {
            p.drawImage(target, sprite, pixels(cell));
            continue;
        }
        // Ends at their own size, the middle stretched.
        const int slices[3][2] = {
            {0, kThumbEnd}, {kThumbEnd, kThumbMiddle}, {kThumbEnd + kThumbMiddle, kThumbEnd}};
        // For example, a thumb 30 long is drawn as slices of 4, 22 and 4.
        const int lengths[3] = {kThumbEnd, length - 2 * kThumbEnd, kThumbEnd};
        int at = vertical ? target.top() : target.left();
        for (int s = 0; s < 3; ++s) {
            const QRect source =
                vertical ? QRect(cell.left(), cell.top() + slices[s][0], kScrollCell, slices[s][1])
                         : QRect(cell.left() + slices[s][0], cell.top(), slices[s][1], kScrollCell);
            const QRect to = vertical ? QRect(target.left(), at, target.width(), lengths[s])
                                      : QRect(at, target.top(), lengths[s], target.height());
            p.drawImage(to, sprite, pixels(source));
            at += lengths[s];
        }
    }
}

void TSkinScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    buttonDown_ = true;
    HandleMouse(Input::Down, event->position().toPoint());
}

// A double click counts as a second press, so quick clicks on an arrow or page area each still
// step.
void TSkinScrollBar::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TSkinScrollBar::mouseMoveEvent(QMouseEvent* event) {
    HandleMouse(Input::Move, event->position().toPoint());
}

void TSkinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    buttonDown_ = false;
    HandleMouse(Input::Up, event->position().toPoint());
}

// Clears every press and hover state and stops repeating, repainting only when the visible state
// changed.
void TSkinScrollBar::leaveEvent(QEvent*) {
    const bool changed = hot_ != kPartNone || state_ != 0;
    hot_ = kPartNone;
    pressed_ = kPartNone;
    state_ = 0;
    buttonDown_ = false;
    repeat_.Stop();
    if (changed) update();
}

// The state is 0 for plain, 1 for highlighted and 2 for pressed. A part is 2 only while it was the
// part pressed and the button is still down; other parts show 0 during a press and 1 when hovered
// without one.
void TSkinScrollBar::HandleMouse(Input input, QPoint point) {
    lastPoint_ = point;
    const bool vertical = orientation() == Qt::Vertical;
    const ScrollGeometry g = Geometry();
    const int hot = ScrollHitTest(g, size(), point);
    if (input == Input::Down) pressed_ = hot;
    const int state = hot == kPartNone  ? 0
                      : pressed_ != hot ? (buttonDown_ ? 0 : 1)
                                        : (buttonDown_ ? 2 : 1);
    if (hot != hot_ || state != state_) {
        hot_ = hot;
        state_ = state;
        update();
    }
    // With no part pressed, only the hover drawing above matters.
    if (pressed_ == kPartNone) return;

    if (input == Input::Up) {
        repeat_.Stop();
        pressed_ = kPartNone;
        state_ = hot_ == kPartNone ? 0 : 1;
        update();
        return;
    }
    const ScrollInfo info = Info();
    if (pressed_ == kPartThumb) {
        if (input == Input::Down) {
            dragStart_ = vertical ? point.y() : point.x();
            dragStartPosition_ = info.position;
        }
        MoveTo(ThumbDragPosition(g, info, vertical, size(), point, dragStart_, dragStartPosition_));
        return;
    }
    // Moves never step an arrow or page area; only Down and Repeat do.
    if (input == Input::Move) return;
    // Stepping happens only while the pointer is still over the pressed part. The timer keeps
    // running regardless, so stepping resumes as soon as the pointer returns.
    if (state_ == 2) {
        const int line = std::max(1, singleStep());
        // Indexed by part: the arrows step by singleStep (at least 1), the page areas by a page,
        // and the thumb by 0.
        const int steps[kScrollParts] = {-line, -info.page, 0, info.page, line};
        const int last = std::max(info.minimum, info.maximum - info.page + 1);
        const int target = std::clamp(info.position + steps[pressed_], info.minimum, last);
        if (target != info.position) MoveTo(target);
    }
    // Restarted after every Down or Repeat; OnRepeat stops the timer and calls back here while the
    // button is down, giving one step every kScrollRepeatMs.
    repeat_.Start();
}

void TSkinScrollBar::OnRepeat() {
    repeat_.Stop();
    if (buttonDown_) HandleMouse(Input::Repeat, lastPoint_);
}

// setValue runs only on a real change, but the bar always repaints so the new thumb place shows.
void TSkinScrollBar::MoveTo(int position) {
    if (position != sliderPosition()) setValue(position);
    update();
}

// Returns false for a null list, a list already using these bars, or no sprite. Otherwise both
// bars share one sprite, and the scroll area takes ownership of the new bars.
bool SkinListBoxScrollBars(QAbstractScrollArea* list) {
    if (!list || dynamic_cast<TSkinScrollBar*>(list->verticalScrollBar())) return false;
    auto sprite = LoadScrollBarPicture();
    if (!sprite) return false;
    list->setVerticalScrollBar(new TSkinScrollBar(Qt::Vertical, sprite));
    list->setHorizontalScrollBar(new TSkinScrollBar(Qt::Horizontal, sprite));
    return true;
}

}  // namespace z310
