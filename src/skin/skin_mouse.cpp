// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The mouse step of a skin: element states, window drag, box selection, hover timer, hints.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "skin/skin.h"
#include "skin/skin_accessible.h"
#include "skin/skin_hint.h"
#include "skin/skin_picture.h"
#include "skin/skin_types.h"

namespace z310 {

// Passes image coordinates on, with the screen point got from image_->mapToGlobal when an image
// exists and the same x, y otherwise. HoverTick calls it with (0, 0, up, inactive) to show that
// the mouse left.
void TSkin::ProcessMouse(int x, int y, bool down, bool active) {
    Step(x, y, image_ ? image_->mapToGlobal(QPoint(x, y)) : QPoint(x, y), down, active);
}

void TSkin::HandleImageMouse(int x, int y, QPoint screen, bool down,
                             Qt::KeyboardModifiers modifiers) {
    // Kept so that PrimaryButtonDown and ControlHeld see this event's button and modifiers, even
    // where the global query would still report the old state.
    eventButtonDown_ = down;
    eventModifiers_ = modifiers;
    const bool active = owner_ && owner_->isActiveWindow();
    // A callback run inside Step may destroy the skin; the shared flag then reads false, and no
    // member is touched afterwards.
    const std::shared_ptr<bool> alive = alive_;
    Step(x, y, screen, down, active);
    if (*alive) eventModifiers_ = Qt::NoModifier;
}

void TSkin::Step(int x, int y, QPoint screen, bool down, bool active) {
    // Once set, suppressPress_ turns every held press into a release until a step arrives with the
    // button up, which clears it.
    if (!down)
        suppressPress_ = false;
    else if (suppressPress_)
        down = false;
    // Only steps in the active window move lastScreen_, so a box selection that ends on an
    // inactive step finishes at the last active position.
    if (active) lastScreen_ = screen;

    // While dragging, elements get no mouse updates. The drag ends on release or when the window
    // stops being active.
    if (dragging_) {
        if (!active || !down) {
            dragging_ = false;
            if (boxSelect_) FinishBoxSelection(lastScreen_);
        } else if (boxSelect_) {
            UpdateBoxSelection(screen);
        } else {
            // Moves by the step since the previous point, then takes the current point as the new
            // origin. For example, origin (100,100) and a point at (103,98) move the window by
            // (3,-2).
            const QPoint delta = screen - dragOrigin_;
            dragOrigin_ = screen;
            if (!delta.isNull() && movable_ && owner_) {
                owner_->move(owner_->pos() + delta);
                SkinWindowMovedEvent moved;
                QCoreApplication::sendEvent(owner_, &moved);
            }
        }
        return;
    }

    bool changed = false;
    // A captured element alone receives the steps until it clears body.captured.
    if (captured_) {
        TSkinButton* b = captured_;
        if (b->UpdateMouse(x, y, down, active)) {
            changed = true;
            UpdateCursor();
            b->DrawButton(*this);
        }
        if (!b->body.captured) captured_ = nullptr;
    } else {
        // Elements that lost hover are drawn, and the balloon closed, during the loop. Newly hot
        // ones are drawn and given hints only afterwards, so a close never follows a fresh show.
        std::vector<TSkinButton*> hot;
        for (const auto& p : buttons_) {
            TSkinButton* b = p.get();
            if (b->UpdateMouse(x, y, down, active)) {
                changed = true;
                if (b->body.hot) {
                    hot.push_back(b);
                } else {
                    b->DrawButton(*this);
                    TheSkinBalloonHint().Close();
                }
            }
            // The first element, in list order, that reports capture becomes captured_.
            if (!captured_ && b->body.captured) captured_ = b;
        }
        for (TSkinButton* b : hot) {
            b->DrawButton(*this);
            UpdateHint(b);
        }
        UpdateCursor();
        // A drag starts only on a press that no element captured. boxShown_ records each element's
        // hot and checked state, so UpdateBoxSelection redraws only the ones whose look changes.
        if (movable_ && active && down && !captured_) {
            dragging_ = true;
            dragOrigin_ = screen;
            boxShown_.clear();
            for (const auto& b : buttons_) boxShown_.emplace_back(b->body.hot, b->checked);
        }
    }
    Flush(false);
    // False means a callback destroyed the skin, so the hover timer must not be touched.
    if (!DeliverClicks(down, active)) return;
    if (changed) RestartHoverTimer();
}

bool TSkin::DeliverClicks(bool down, bool active) {
    // A callback may change elements but never removes one, so indices stay valid.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        TSkinButton* b = buttons_[i].get();
        if (!b->body.clicked) continue;
        b->body.clicked = false;
        if (!Click(b, down, active)) return false;
    }
    return true;
}

// Returns false only when the callback destroyed the skin. A disabled element counts as handled
// and has no effect.
bool TSkin::Click(TSkinButton* b, bool down, bool active) {
    if (!b->EffectivelyEnabled()) return true;
    const bool event = b->ClickEffect(*this, down, active);
    Redraw(b);
    if (event && (b->kind == kKindSlider || b->kind == kKindSpin))
        NotifySkinChange(*this, *b, SkinChange::Value);
    if (!event || !onEvent_) return true;
    // A click made by a release sets suppression, and one made by an inactive press clears it.
    // This holds only while the callback runs, because after it a release click re-reads the real
    // button state below.
    if (!active || !down) suppressPress_ = !down;
    // An element with once is shown disarmed while its callback runs and re-armed after it, if the
    // skin still exists.
    if (b->once) {
        b->armed = false;
        Redraw(b);
    }
    const std::shared_ptr<bool> alive = alive_;
    {
        SkinCallbackScope scope;
        // The callback is called through a copy, so assigning onEvent_ inside the callback leaves
        // the running function intact.
        const OnSkinEvent callback = onEvent_;
        callback(this, b);
    }
    if (!*alive) return false;
    // The release that made this click already showed the button up, so only a button that
    // went down during the callback (in a menu or dialog it opened) and is still held is to be
    // ignored. A press that comes later is a new one, even with no move before it.
    if (!down) suppressPress_ = QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    if (b->once) {
        b->armed = true;
        Redraw(b);
    }
    return true;
}

bool TSkin::PressElement(TSkinButton* b) {
    // A null element counts as success. Otherwise the element is clicked as if released in an
    // active window; false means the skin was destroyed.
    return !b || Click(b, false, true);
}

// The balloon shows only for an element that is hot and neither pressed, captured nor clicked. Its
// text is the caption or the hint when showHint is set, or else the caption when autoHint is set
// and the text is truncated. A balloon that is already showing is left where it is.
void TSkin::UpdateHint(TSkinButton* b) {
    SkinBalloonHint& balloon = TheSkinBalloonHint();
    if (b->body.hot && !b->body.pressed && !b->body.captured && !b->body.clicked) {
        QString text;
        if (b->showHint)
            text = b->hintIsCaption ? b->caption : b->hint;
        else if (b->autoHint && b->textTruncated)
            text = b->caption;
        if (!text.isEmpty()) {
            if (!balloon.IsShowing() && owner_ && image_) {
                const QPoint at =
                    owner_->isAncestorOf(image_) ? image_->mapTo(owner_, QPoint(0, 0)) : QPoint();
                const SkinRect& r = b->body.rect;
                QPoint anchor(r.left + r.Width() / 2 + at.x(), r.top + at.y());
                bool openDown = false;
                const QScreen* screen = QGuiApplication::primaryScreen();
                const int screenHeight = screen ? screen->geometry().height() : 0;
                // An anchor in the top eighth of the screen moves to the element's bottom and the
                // balloon opens downward. With a screen height of 1080, that is an anchor above y
                // 135 on screen.
                if (owner_->mapToGlobal(QPoint(0, 0)).y() + anchor.y() < screenHeight / 8) {
                    anchor.setY(r.bottom + at.y());
                    openDown = true;
                }
                balloon.Show(owner_, anchor, text, openDown);
            }
            return;
        }
    }
    balloon.Close();
}

// The hand cursor is shown while any visible, enabled element is hot, pressed, captured or
// clicked. The cursor is set or unset only when this state differs from what the image already
// shows.
void TSkin::UpdateCursor() {
    if (!image_) return;
    bool hand = false;
    for (const auto& b : buttons_) {
        const SkinPart& p = b->body;
        if (b->visible && b->EffectivelyEnabled() &&
            (p.hot || p.pressed || p.captured || p.clicked)) {
            hand = true;
            break;
        }
    }
    // WA_SetCursor tells a cursor set on the image itself from one it only inherits.
    const bool isHand = image_->testAttribute(Qt::WA_SetCursor) &&
                        image_->cursor().shape() == Qt::PointingHandCursor;
    if (hand && !isHand) image_->setCursor(Qt::PointingHandCursor);
    if (!hand && isHand) image_->unsetCursor();
}

void TSkin::RestartHoverTimer() {
    hoverTimer_.Stop();
    hoverTimer_.Start(kHoverIntervalMs);
}

bool TSkin::PrimaryButtonDown() const {
    return eventButtonDown_ || QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

bool TSkin::ControlHeld() const {
    return (eventModifiers_ | QGuiApplication::keyboardModifiers()).testFlag(Qt::ControlModifier);
}

// While the button is held, nothing happens. The mouse counts as over the image when the widget
// under it is the image, a descendant of it, or a disabled widget within the image's rectangle.
// Otherwise a leave step is sent, and the timer stops if the skin survived.
void TSkin::HoverTick() {
    if (!image_ || !owner_) {
        hoverTimer_.Stop();
        return;
    }
    if (PrimaryButtonDown()) return;
    // The mouse leaving the image sends it no event; this notices it.
    const QPoint cursor = QCursor::pos();
    bool over = false;
    if (owner_->isActiveWindow() && QApplication::topLevelAt(cursor) == owner_->window()) {
        const QWidget* w = owner_->childAt(owner_->mapFromGlobal(cursor));
        over = w && (w == image_ || image_->isAncestorOf(w) ||
                     (!w->isEnabled() && image_->rect().contains(image_->mapFromGlobal(cursor))));
    }
    if (over) return;
    const std::shared_ptr<bool> alive = alive_;
    ProcessMouse(0, 0, false, false);
    if (*alive) hoverTimer_.Stop();
}

// The box spans from the drag origin to the point in image coordinates, sorted, with each edge
// clamped to 1..size-1. With size 200x100, origin (-5,50) and point (150,120), the box is
// {1,50,150,99}.
SkinRect TSkin::BoxRect(QPoint screen) const {
    const QPoint a = image_ ? image_->mapFromGlobal(dragOrigin_) : dragOrigin_;
    const QPoint b = image_ ? image_->mapFromGlobal(screen) : screen;
    const int w = size_.width(), h = size_.height();
    return {Limit(std::min(a.x(), b.x()), 1, w - 1), Limit(std::min(a.y(), b.y()), 1, h - 1),
            Limit(std::max(a.x(), b.x()), 1, w - 1), Limit(std::max(a.y(), b.y()), 1, h - 1)};
}

// A box covers an enabled element when it reaches the element's middle. For a rectangle from 10 to
// 30, the box's left must be at most 20 and its right at least 20; the vertical test works the
// same way.
bool TSkin::Covered(const TSkinButton& b, const SkinRect& box) const {
    if (!b.EffectivelyEnabled()) return false;
    const SkinRect& r = b.body.rect;
    const int halfW = r.Width() / 2, halfH = r.Height() / 2;
    return r.left + halfW >= box.left && r.right - halfW <= box.right && r.top + halfH >= box.top &&
           r.bottom - halfH <= box.bottom;
}

void TSkin::UpdateBoxSelection(QPoint screen) {
    if (!boxSelectEnabled_) return;
    const SkinRect box = BoxRect(screen);
    const bool ctrl = ControlHeld();
    boxShown_.resize(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i) {
        TSkinButton* b = buttons_[i].get();
        if (!b->EffectivelyEnabled()) continue;
        const bool covered = Covered(*b, box);
        // With Ctrl held, covered elements that are already checked are not shown hot, because
        // finishing will uncheck them.
        const bool hot = covered && !(ctrl && b->checked);
        const bool shownChecked = b->checked && !covered;
        b->body.hot = hot;
        if (boxShown_[i] == std::pair(hot, shownChecked)) continue;
        boxShown_[i] = {hot, shownChecked};
        // Covered elements look unchecked for the moment; their flag stays.
        const bool checked = b->checked;
        b->checked = shownChecked;
        b->DrawButton(*this);
        b->checked = checked;
    }
    Flush(true);
    if (image_) {
        // The frame is painted straight onto the shown picture after the flush, so it sits above
        // the redrawn elements.
        FrameArea(image_->ShownPicture(), box, kBoxFrameWidth, kBoxFrameColour);
        image_->update();
    }
}

void TSkin::FinishBoxSelection(QPoint screen) {
    if (!boxSelectEnabled_) return;
    const SkinRect box = BoxRect(screen);
    const bool ctrl = ControlHeld();
    for (size_t i = 0; i < buttons_.size(); ++i) {
        TSkinButton* b = buttons_[i].get();
        const bool covered = Covered(*b, box);
        // A covered element becomes checked, or toggles with Ctrl. An uncovered one keeps its
        // check only with Ctrl, so without Ctrl the box replaces the whole selection.
        const bool checked = covered ? (ctrl ? !b->checked : true) : (ctrl && b->checked);
        // An element is also redrawn when the look last shown during the drag differs from its
        // final unhot state.
        const bool shownOther = i < boxShown_.size() && boxShown_[i] != std::pair(false, checked);
        const bool wasHot = b->body.hot;
        b->body.hot = false;
        if (checked == b->checked && !wasHot && !shownOther) continue;
        b->checked = checked;
        b->DrawButton(*this);
    }
    boxShown_.clear();
    Flush(true);
    if (!onEvent_) return;
    SkinCallbackScope scope;
    const OnSkinEvent callback = onEvent_;
    // A null element tells the callback that a box selection finished.
    callback(this, nullptr);
}

}  // namespace z310
