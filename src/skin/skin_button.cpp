// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_button.h"

#include <algorithm>

#include "skin/skin.h"
#include "skin/skin_accessible.h"
#include "skin/skin_picture.h"
#include "skin/skin_text.h"

namespace z310 {

// An empty rectangle never hits, so a body that LayoutCaption collapsed to zero size takes no
// mouse. The linked rectangle counts for the body only.
bool TSkinButton::HitTest(const SkinPart& part, int x, int y) const {
    const SkinRect& r = part.rect;
    if (r.IsEmpty()) return false;
    if (slantLeft || slantRight) {
        if (y < r.top || y >= r.bottom) return false;
        // This cheaply rejects points outside the widest band the slants reach. For example, left
        // 10 with slantLeft -5 starts the band at 5, and only points inside it ask SlantedRow for
        // that row's edges.
        if (x < std::min(r.left, r.left + slantLeft) ||
            x >= std::max(r.right, r.right + slantRight))
            return false;
        int left = 0, right = 0;
        SlantedRow(r, slantLeft, slantRight, y, &left, &right);
        return x >= left && x < right;
    }
    if (r.Contains(x, y)) return true;
    // The second rectangle of a linked pair counts for the body.
    if (linkHit && &part == &body && linkRect.Contains(x, y))
        return !linked || linked->body.rect.Contains(x, y);
    return false;
}

// A sub-part other than the one in capturedPart ignores the mouse, so holding one spin arrow
// cannot press another. The body is always updated, and the result compares each flag with the
// copy taken first.
bool TSkinButton::UpdatePart(SkinPart& part, int x, int y, bool down, bool active, bool isBody) {
    if (!isBody && capturedPart && capturedPart != &part) return false;
    const SkinPart old = part;
    const bool usable = EffectivelyEnabled();
    // A disabled element with a truncated caption can still turn hot, but the press branch needs
    // usable, so it can never be pressed or clicked.
    if (active && visible && (usable || textTruncated) && HitTest(part, x, y)) {
        part.hot = true;
        // A click needs the release over the part after a press that captured it. Releasing
        // elsewhere only drops the capture below.
        if (old.pressed && !down && old.captured) {
            part.pressed = false;
            part.captured = false;
            part.clicked = true;
        } else if (!old.pressed && down && usable) {
            part.pressed = true;
            part.captured = true;
        }
    } else {
        part.hot = false;
        part.pressed = false;
        // While the button stays down the capture survives the mouse leaving. Moving back over the
        // part presses it again, and a release there still clicks.
        if (!down || !active) part.captured = false;
    }
    if (!isBody) {
        if (part.captured)
            capturedPart = &part;
        else if (capturedPart == &part)
            capturedPart = nullptr;
    }
    return !part.SameFlags(old);
}

bool TSkinButton::UpdateMouse(int x, int y, bool down, bool active) {
    if (active) {
        hasLastPoint = true;
        lastX = x;
        lastY = y;
    }
    const bool thumbHeld = kind == kKindSlider && capturedPart == &thumb;
    bool changed;
    // Feeding the body's centre lets the release count over the body. For example, a body at 10
    // that is 100 wide gets x = 10 + 100 / 2 = 60.
    if (thumbHeld && (!active || !down)) {
        // The end of a drag: the body reports its click wherever the mouse went.
        changed = UpdatePart(body, body.rect.left + body.rect.Width() / 2,
                             body.rect.top + body.rect.Height() / 2, down, active, true);
    } else {
        changed = UpdatePart(body, x, y, down, active, true);
    }
    if (kind == kKindSpin) {
        changed |= UpdatePart(spinField, x, y, down, active, false);
        changed |= UpdatePart(spinUp, x, y, down, active, false);
        changed |= UpdatePart(spinDown, x, y, down, active, false);
    } else if (kind == kKindSlider) {
        const bool thumbChanged = UpdateThumb(x, y, down, active);
        changed |= thumbChanged;
        // When the thumb changed, the track is fed as inactive, which clears its flags, so one
        // press is not also taken by the track under the thumb.
        changed |= UpdatePart(track, x, y, down, active && !thumbChanged, false);
        // A drag that ended without a click (the window lost the mouse) still snaps back.
        if (thumbHeld && capturedPart != &thumb && !body.clicked) {
            LayoutThumb();
            changed = true;
        }
    }
    needsRedraw = changed;
    return changed;
}

// Only the slider's effect uses down and active. The percent bar never raises an event, while
// push, swatch, tint and picture elements always do.
bool TSkinButton::ClickEffect(TSkin& skin, bool down, bool active) {
    switch (kind) {
        case kKindCheck: return ClickCheck(skin);
        case kKindSpin: return ClickSpin();
        case kKindSlider: return ClickSlider(down, active);
        case kKindPercent: return false;
        default: return true;
    }
}

bool TSkinButton::ClickCheck(TSkin& skin) {
    // An ungrouped check toggles. A grouped one acts as a radio button, so clicking the member
    // that is already checked changes nothing and raises no event.
    if (group < 0) {
        skin.SetChecked(this, !checked);
        return true;
    }
    if (checked) return false;
    skin.SetChecked(this, true);
    return true;
}

const SkinFontRecord& TSkinButton::StateFont(const TSkinButton& fonts) const {
    if (!EffectivelyEnabled()) return fonts.disabledFont;
    if (checked) return fonts.downFont;
    if (body.hot && body.pressed) return fonts.downFont;
    if (body.hot) return fonts.overFont;
    return fonts.normalFont;
}

void TSkinButton::DrawButton(TSkin& skin) {
    if (kind == kKindPicture) return;
    // Tint and drawWhenHidden elements are drawn while hidden. A hidden slider or percent bar then
    // falls to the last branch, which copies the state picture but no caption.
    if (!visible && kind != kKindTint && !drawWhenHidden) return;
    if (skin.PutOffDraw(*this, kDrawButton)) return;
    QImage& canvas = skin.CanvasPicture();
    if (kind == kKindSpin) {
        DrawSpin(skin);
    } else if (kind == kKindSlider && visible) {
        DrawSlider(skin);
    } else if (kind == kKindPercent && visible) {
        DrawPercent(skin);
    } else {
        if (const SkinLayer* pic = skin.StatePicture(*this, body))
            CopyArea(canvas, *pic, loadedRect, slantLeft, slantRight);
        if (visible) DrawCaption(skin);
    }
    DrawSwatch(skin);
    DrawLinked(skin);
    skin.MarkDirty();
}

void TSkinButton::DrawCaption(TSkin& skin) {
    if (caption.isEmpty()) return;
    const SkinFontRecord& f = StateFont();
    DrawCaptionText(skin.CanvasPicture(), skin.MakeFont(f), f.colour, caption, textRect, align,
                    wordWrap);
}

void TSkinButton::DrawSwatch(TSkin& skin) {
    QImage& canvas = skin.CanvasPicture();
    // Rainbow wins over recolourWhite, which wins over a plain fill, and kNoColour leaves the
    // swatch unpainted. A tint covers the whole body through the colour mask, even when hidden.
    if (kind == kKindSwatch && visible) {
        if (rainbow)
            RainbowArea(canvas, textRect);
        else if (recolourWhite)
            RecolourWhiteArea(canvas, textRect, swatchColor);
        else if (swatchColor != kNoColour)
            FillArea(canvas, textRect, swatchColor);
    } else if (kind == kKindTint && swatchColor != kNoColour) {
        TintArea(canvas, body.rect, &skin.ColorMaskPicture(), swatchColor, tintLevel);
    }
}

void TSkinButton::DrawLinked(TSkin& skin) {
    if (linkName.isEmpty() || linkRect.IsEmpty()) return;
    // The linked rectangle shows this element's state. Checked shows the down picture unless the
    // linked element ignores checks; disabled or not hot shows normal; otherwise it shows pressed
    // or over.
    const SkinLayer* pic;
    if (checked && !(linked && linked->ignoreChecked))
        pic = &skin.DownPicture();
    else if (!EffectivelyEnabled() || !body.hot)
        pic = &skin.NormalLayer();
    else if (body.pressed)
        pic = &skin.DownPicture();
    else
        pic = &skin.OverPicture();
    QImage& canvas = skin.CanvasPicture();
    CopyArea(canvas, *pic, linkRect);
    if (kind == kKindTint && swatchColor != kNoColour)
        TintArea(canvas, linkRect, &skin.ColorMaskPicture(), swatchColor, tintLevel);
    if (visible && linked && !linked->caption.isEmpty()) {
        const SkinFontRecord& f = StateFont(*linked);
        DrawCaptionText(canvas, skin.MakeFont(f), f.colour, linked->caption, linked->textRect,
                        linked->align, linked->wordWrap);
    }
}

bool TSkinButton::LayoutCaption(TSkin& skin, const QString& text) {
    const int indent = align != 0 ? kCaptionIndent : 0;
    const int available = textRect.Width() - indent;
    const QFont font = skin.MakeFont(StateFont());
    if (!autoSize) {
        body.rect = loadedRect;
    } else if (!text.isEmpty()) {
        const QSize size = MeasureCaption(font, text, available, wordWrap);
        const int top = textRect.top + (textRect.Height() - size.height()) / 2;
        int left, right;
        if (align == 0) {
            left = textRect.left + (textRect.Width() - size.width()) / 2;
            right = left + size.width();
        } else if (align < 0) {
            left = loadedRect.left;
            right = textRect.left + kCaptionIndent + size.width();
        } else {
            left = textRect.right - kCaptionIndent - size.width();
            right = loadedRect.right;
        }
        const SkinRect& l = loadedRect;
        // Each edge is clamped into loadedRect, and std::max keeps each clamp's upper bound from
        // falling below its lower one.
        body.rect = {std::clamp(left, l.left, std::max(l.left, l.right)),
                     std::clamp(top, l.top, std::max(l.top, l.bottom)),
                     std::clamp(right, l.left, std::max(l.left, l.right)),
                     std::clamp(top + size.height(), l.top, std::max(l.top, l.bottom))};
    } else if (align == 0 || textRect == loadedRect) {
        // Without text, a centred or full-width element gets a zero-size body that HitTest never
        // hits. Otherwise only the margin beside the text area stays clickable.
        body.rect = {loadedRect.left, loadedRect.top, loadedRect.left, loadedRect.top};
    } else if (align < 0) {
        body.rect = {loadedRect.left, loadedRect.top, textRect.left, loadedRect.bottom};
    } else {
        body.rect = {textRect.right, loadedRect.top, loadedRect.right, loadedRect.bottom};
    }

    textTruncated = false;
    if (autoHint && !text.isEmpty()) {
        const QSize size = MeasureCaption(font, text, available, wordWrap);
        // Wrapped text counts as truncated when it is too tall, single-line text when it is too
        // wide.
        textTruncated = wordWrap ? size.height() > textRect.Height() : size.width() > available;
    }
    // The layout above runs even when the text is unchanged, but notification, redraw and flush
    // follow only a real change.
    if (text == caption) return false;
    caption = text;
    if (name == kTitleElement) skin.ShowTitle(caption);
    NotifySkinChange(skin, *this, SkinChange::Caption);
    DrawButton(skin);
    skin.Flush(false);
    return true;
}

}  // namespace z310
