// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Number boxes, sliders and percentage bars: the element kinds that carry a value.
#include <algorithm>

#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_picture.h"
#include "skin/skin_text.h"
#include "skin/skin_types.h"

namespace z310 {

namespace {

// Width taken from the right of the body for the up and down buttons when the text spans the
// loaded width.
constexpr int kSpinButtonWidth = 16;

// Computed in 64 bits so maximum minus minimum cannot overflow. A zero or negative range becomes 1
// so the divisions that use it stay defined.
int64_t PercentRange(int minimum, int maximum) {
    const int64_t range = int64_t{maximum} - minimum;
    return range > 0 ? range : 1;
}

}  // namespace

void TSkinButton::MakeSpin(int minimum, int maximum, int value, bool showNumberFlag,
                           const QString& text) {
    kind = kKindSpin;
    align = 0;
    // The field and both buttons start as copies of the body and are then trimmed.
    spinField.rect = spinUp.rect = spinDown.rect = body.rect;
    // When the text rect is as wide as the loaded rect, the field gives up kSpinButtonWidth and
    // the text follows it. Otherwise the field ends where the text ends.
    if (textRect.Width() == loadedRect.Width()) {
        spinField.rect.right -= kSpinButtonWidth;
        textRect = spinField.rect;
    } else {
        spinField.rect.right = textRect.right;
    }
    spinUp.rect.left = spinDown.rect.left = spinField.rect.right;
    // Measured from the bottom, so with an odd height the up button gets the extra pixel. Top 0
    // and bottom 21 give middle 11: up covers 0 to 11, down covers 11 to 21.
    const int middle = body.rect.bottom - body.rect.Height() / 2;
    spinUp.rect.bottom = middle;
    spinDown.rect.top = middle;
    spinMin = minimum;
    spinMax = maximum;
    showNumber = showNumberFlag;
    // Must follow the spinMin and spinMax assignments, since the value is limited to them.
    SetSpinValue(value, text);
}

void TSkinButton::SetSpinValue(int value, const QString& text) {
    // Limit keeps spinMin when spinMin exceeds spinMax.
    spinValue = Limit(value, spinMin, spinMax);
    caption = showNumber ? QString::number(spinValue) : text;
}

// The three clicked flags are read and cleared together so each click is handled once. A field
// click changes no value but still returns true with editRequested set.
bool TSkinButton::ClickSpin() {
    editRequested = false;
    const bool field = spinField.clicked, up = spinUp.clicked, down = spinDown.clicked;
    spinField.clicked = spinUp.clicked = spinDown.clicked = false;
    if (field) {
        editRequested = true;
        return true;
    }
    int value = spinValue;
    // Up wins over down. At an end nothing moves: with value equal to spinMax, up leaves the value
    // unchanged and false is returned.
    if (up && spinValue + 1 <= spinMax)
        value = spinValue + 1;
    else if (down && spinValue - 1 >= spinMin)
        value = spinValue - 1;
    if (value == spinValue) return false;
    spinValue = value;
    // Without showNumber the caption is cleared here, whereas SetSpinValue sets it to the given
    // text.
    caption = showNumber ? QString::number(spinValue) : QString();
    return true;
}

void TSkinButton::DrawSpin(TSkin& skin) {
    QImage& canvas = skin.CanvasPicture();
    CopyArea(canvas, skin.NormalPicture(), spinField.rect);
    if (const SkinLayer* pic = skin.StatePicture(*this, spinUp))
        CopyArea(canvas, *pic, spinUp.rect);
    if (const SkinLayer* pic = skin.StatePicture(*this, spinDown))
        CopyArea(canvas, *pic, spinDown.rect);
    // Field and buttons are painted even when hidden; only the caption depends on visible.
    if (!visible) return;
    const SkinFontRecord& f = StateFont();
    DrawCentredLine(canvas, skin.MakeFont(f), f.colour, caption, textRect, true, false);
}

void TSkinButton::MakeSlider(TSkin& skin, int minimum, int maximum, int position, bool reversedFlag,
                             bool withThumbFlag, bool direction, const SkinRect& marker,
                             bool showWhenDisabledFlag) {
    kind = kKindSlider;
    // A bar narrower than it is tall is vertical, and thumbArrow picks which way the thumb picture
    // points.
    vertical = body.rect.Width() < body.rect.Height();
    thumbArrow =
        vertical ? (direction ? kArrowRight : kArrowLeft) : (direction ? kArrowDown : kArrowUp);
    track.rect = body.rect;
    sliderMin = minimum;
    sliderMax = maximum;
    reversed = reversedFlag;
    showWhenDisabled = showWhenDisabledFlag;
    markerRect = marker;

    // Index thumbArrow * 2 is the enabled thumb picture; DrawSlider uses the next index for
    // disabled.
    const QImage& picture = skin.ArrowPicture(thumbArrow * 2);
    const SkinRect& t = track.rect;
    const QSize thumbSize = LogicalSize(picture);
    const int tw = thumbSize.width(), th = thumbSize.height();
    // A thumb is drawn only when its picture exists and fits inside the track. Otherwise
    // thumb.rect covers the whole track and thumbX and thumbY alone mark the position.
    withThumb = withThumbFlag && !picture.isNull() && tw <= t.Width() && th <= t.Height();
    if (!withThumb)
        thumb.rect = t;
    else if (vertical)
        thumb.rect = (tw <= t.Width() && th / 2 < t.Height()) ? SkinRect{t.left, 0, t.left + tw, th}
                                                              : SkinRect{};
    else
        thumb.rect = (tw / 2 < t.Width() && th <= t.Height()) ? SkinRect{0, t.top, tw, t.top + th}
                                                              : SkinRect{};
    thumbX = thumb.rect.left;
    thumbY = thumb.rect.top;
    SetSliderPosition(position);
}

void TSkinButton::SetSliderPosition(int position) {
    sliderPosition = Limit(position, sliderMin, sliderMax);
    // While the thumb is captured, the drag owns its place so it stays under the mouse; the layout
    // catches up on release.
    if (!thumb.captured) LayoutThumb();
}

void TSkinButton::LayoutThumb() {
    // With no range, or an empty thumb rect, the thumb rect is emptied and so stays empty on later
    // calls.
    if (thumb.rect.IsEmpty() || sliderMin >= sliderMax) {
        thumb.rect = {};
        return;
    }
    // Reversal mirrors the position within the range. With minimum 0, maximum 10 and position 3,
    // layout uses 7.
    const int p = reversed ? sliderMax + sliderMin - sliderPosition : sliderPosition;
    const int tw = thumb.rect.Width(), th = thumb.rect.Height();
    const SkinRect& t = track.rect;
    // Travel is the track length less the thumb, when a thumb is drawn.
    const int free =
        vertical ? t.Height() - (withThumb ? th : 0) : t.Width() - (withThumb ? tw : 0);
    // For track width 100, thumb 20, range 0 to 10 and position 5: travel 80, and 80 / 10 * 5 +
    // 0.5 truncates to 40, so thumbX is left + 40.
    const int offset = ScaleRound(free, sliderMax - sliderMin, p - sliderMin);
    if (!vertical) {
        thumbX = t.left + offset;
        thumbY = thumb.rect.top;
    } else {
        thumbX = t.left;
        // Vertical sliders grow upward, with the minimum at the bottom.
        thumbY = t.bottom - (withThumb ? th : 0) - offset;
    }
    if (withThumb) thumb.rect = {thumbX, thumbY, thumbX + tw, thumbY + th};
}

// This inverts LayoutThumb. Half a thumb is taken from each end so the thumb's centre maps to the
// position. For track 0 to 100, thumb 20 and range 0 to 10, x = 50 gives offset 40 of 80, so 10 /
// 80 * 40 rounds to 5.
int TSkinButton::SliderPositionAt(int x, int y) const {
    if (sliderMin >= sliderMax) return sliderPosition;
    SkinRect usable = track.rect;
    if (withThumb) {
        if (!vertical) {
            usable.left += thumb.rect.Width() / 2;
            usable.right -= thumb.rect.Width() / 2;
        } else {
            usable.top += thumb.rect.Height() / 2;
            usable.bottom -= thumb.rect.Height() / 2;
        }
    }
    int offset, length;
    if (!vertical) {
        offset = Limit(x, usable.left, usable.right) - usable.left;
        length = usable.Width();
    } else {
        offset = usable.bottom - Limit(y, usable.top, usable.bottom);
        length = usable.Height();
    }
    // A track no longer than the thumb would divide by zero; 1 is used instead.
    if (length <= 0) length = 1;
    const int value = ScaleRound(sliderMax - sliderMin, length, offset);
    return reversed ? sliderMax - value : sliderMin + value;
}

bool TSkinButton::UpdateThumb(int x, int y, bool down, bool active) {
    const bool held = capturedPart == &thumb;
    // The drag applies only while this button holds the thumb, is visible and enabled, and the
    // mouse is active and down.
    if (held && visible && EffectivelyEnabled() && thumb.captured && active && down) {
        const SkinPart old = thumb;
        const int oldX = thumbX, oldY = thumbY;
        const SkinRect& t = track.rect;
        if (withThumb) {
            SkinRect r = thumb.rect;
            if (!vertical) {
                // The thumb's centre follows the mouse, held inside the track.
                const int left = Limit(x - r.Width() / 2, t.left, t.right - r.Width());
                r = {left, r.top, left + r.Width(), r.bottom};
            } else {
                const int top = Limit(y - r.Height() / 2, t.top, t.bottom - r.Height());
                r = {r.left, top, r.right, top + r.Height()};
            }
            thumb.rect = r;
            thumbX = r.left;
            thumbY = r.top;
        } else {
            thumbX = Limit(x, t.left, t.right);
            thumbY = Limit(y, t.top, t.bottom);
        }
        // A click is only recorded when the point maps to a different position, so jitter on the
        // same value changes nothing.
        if (SliderPositionAt(x, y) != sliderPosition) thumb.clicked = true;
        // The body holds the mouse for the thumb, so that the release is its click.
        body.captured = true;
        body.pressed = true;
        body.clicked = thumb.clicked;
        // The result tells the caller whether anything visible changed and a redraw is needed.
        return !thumb.SameFlags(old) || !(thumb.rect == old.rect) || thumbX != oldX ||
               thumbY != oldY;
    }
    // On release, or when inactive, the point is moved to the thumb's centre. UpdatePart then sees
    // the release over the thumb wherever the mouse went.
    if (held && (!active || !down)) {
        x = thumb.rect.left + thumb.rect.Width() / 2;
        y = thumb.rect.top + thumb.rect.Height() / 2;
    }
    return UpdatePart(thumb, x, y, down, active, false);
}

bool TSkinButton::ClickSlider(bool down, bool active) {
    bool changed = false;
    if (thumb.clicked || track.clicked) {
        thumb.clicked = track.clicked = false;
        // The new position comes from the last mouse point, whether the thumb or the track was
        // clicked.
        const int position = SliderPositionAt(lastX, lastY);
        if (sliderMin < sliderMax && position != sliderPosition) {
            SetSliderPosition(position);
            changed = true;
        }
    }
    // After release the thumb snaps from the raw drag spot to the rounded position.
    if (!active || !down) LayoutThumb();
    return changed;
}

void TSkinButton::DrawSlider(TSkin& skin) {
    QImage& canvas = skin.CanvasPicture();
    CopyArea(canvas, skin.NormalPicture(), track.rect);
    const bool usable = EffectivelyEnabled();
    // Disabled without showWhenDisabled, only the bare track is shown.
    if (!usable && !showWhenDisabled) return;

    const SkinRect& t = track.rect;
    SkinRect marker;
    // With no marker rect, the Down picture fills from the track's start to the thumb's centre, or
    // to thumbX or thumbY without a thumb. Horizontal fills from the left and vertical from the
    // top.
    if (markerRect.Width() <= 0 || markerRect.Height() <= 0) {
        if (!vertical)
            marker = {t.left, t.top, withThumb ? thumb.rect.left + thumb.rect.Width() / 2 : thumbX,
                      t.bottom};
        else
            marker = {t.left, t.top, t.right,
                      withThumb ? thumb.rect.top + thumb.rect.Height() / 2 : thumbY};
    } else {
        const int ox = withThumb ? thumb.rect.left : thumbX;
        const int oy = withThumb ? thumb.rect.top : thumbY;
        const bool downOrRight = thumbArrow == kArrowDown || thumbArrow == kArrowRight;
        const int mx = ox + markerRect.left;
        // A marker rect is an offset from the thumb's corner. For down or right arrows its
        // vertical offset is subtracted instead of added.
        const int my = downOrRight ? oy - markerRect.top : oy + markerRect.top;
        marker = {mx, my, mx + markerRect.Width(), my + markerRect.Height()};
    }
    CopyArea(canvas, skin.DownPicture(), marker);

    if (!withThumb || thumb.rect.IsEmpty()) return;
    int index = thumbArrow * 2 + (usable ? 0 : 1);
    // A missing disabled picture falls back to the enabled one only when the slider is shown while
    // disabled.
    if (skin.ArrowPicture(index).isNull() && showWhenDisabled) index = thumbArrow * 2;
    DrawKeyed(canvas, thumb.rect.left, thumb.rect.top, skin.ArrowPicture(index),
              skin.ArrowKeyColour(index), thumb.rect);
}

void TSkinButton::MakePercentBar(int minimum, int maximum, int value, int threshold, bool showText,
                                 bool reversedFlag) {
    kind = kKindPercent;
    percentMin = minimum;
    percentMax = maximum;
    percentThreshold = threshold;
    showPercentText = showText;
    percentReversed = reversedFlag;
    // Forced so the caption is built even when the value matches the field's old content.
    SetPercentValue(value, true);
}

bool TSkinButton::SetPercentValue(int value, bool force) {
    // Returns false only for an unforced, unchanged value.
    if (!force && value == percentValue) return false;
    percentValue = value;
    if (!showPercentText) {
        caption.clear();
    } else if (value < 0) {
        caption = QStringLiteral("?");
    } else {
        const int64_t range = PercentRange(percentMin, percentMax);
        const int64_t v = Limit(value, percentMin, percentMax);
        // The caption truncates. With range 0 to 200 and value 3, 300 / 200 shows "1%".
        const int64_t percent = std::clamp<int64_t>((v - percentMin) * 100 / range, 0, 100);
        caption = QString::number(percent) + '%';
    }
    return true;
}

int TSkinButton::PercentFill() const {
    const int64_t range = PercentRange(percentMin, percentMax);
    const int64_t v = Limit(percentValue, percentMin, percentMax);
    // The fill rounds up, so any value above the minimum shows some fill. With range 0 to 200 and
    // value 1, (100 + 199) / 200 gives 1.
    return static_cast<int>(
        std::clamp<int64_t>(((v - percentMin) * 100 + range - 1) / range, 0, 100));
}

void TSkinButton::DrawPercent(TSkin& skin) {
    QImage& canvas = skin.CanvasPicture();
    CopyArea(canvas, skin.NormalPicture(), loadedRect);
    const int percent = PercentFill();
    // Above the threshold the Over picture fills, otherwise Down; a threshold of 100 or more
    // always uses Down.
    const SkinLayer& fill = percent > percentThreshold ? skin.OverPicture() : skin.DownPicture();
    SkinRect filled = body.rect;
    if (body.rect.Width() >= body.rect.Height()) {
        // The unfilled share is truncated. Width 150 at 33% leaves 67 * 150 / 100 = 100 unfilled
        // and 50 filled.
        const int unfilled = static_cast<int>((100 - percent) * int64_t{body.rect.Width()} / 100);
        if (percentReversed)
            filled.left += unfilled;
        else
            filled.right -= unfilled;
    } else {
        // Vertical bars fill up from the bottom, or down from the top when reversed; horizontal
        // ones fill from the left, or from the right when reversed.
        const int unfilled = static_cast<int>((100 - percent) * int64_t{body.rect.Height()} / 100);
        if (percentReversed)
            filled.bottom -= unfilled;
        else
            filled.top += unfilled;
    }
    CopyArea(canvas, fill, filled);
    const SkinFontRecord& f = StateFont();
    // The caption gets an inverse-colour outline and no ellipsis so it reads over both fill and
    // background.
    DrawCentredLine(canvas, skin.MakeFont(f), f.colour, caption, body.rect, false, true);
}

}  // namespace z310
