// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_focus.h"

#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_image.h"

namespace z310 {

namespace {

// One place the focus can be: an element of a skin, or a native control.
struct FocusStop {
    // A stop is either a control alone or an image with one of its skin's elements. Its rect is
    // the element's body or the control's area.
    QRect rect;  // in window coordinates
    TSkinImage* image = nullptr;
    TSkinButton* element = nullptr;
    QWidget* control = nullptr;
};

// Rows top to bottom, each left to right: a rectangle joins the row of the first one when it
// starts above that one's middle.
template <class T, class RectOf>
void SortReadingOrder(std::vector<T>& items, RectOf rectOf) {
    // Sorting by top alone comes first, since the row split below needs rows in top order.
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return rectOf(a).top() < rectOf(b).top(); });
    // Each row begins at its first item and takes every later item whose top lies above that
    // item's middle, then is sorted by left with ties kept in order. For example, a first
    // rectangle at top 10, height 20 takes one at top 18 into its row, while one at top 20 starts
    // the next.
    for (auto row = items.begin(); row != items.end();) {
        const QRect first = rectOf(*row);
        auto end = row;
        while (end != items.end() && rectOf(*end).top() < first.top() + first.height() / 2) ++end;
        std::stable_sort(
            row, end, [&](const T& a, const T& b) { return rectOf(a).left() < rectOf(b).left(); });
        row = end;
    }
}

std::vector<FocusStop> StopsOf(QWidget* window) {
    std::vector<FocusStop> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Only widgets of this window itself, not of child windows, count, and they must be
        // visible within it and enabled.
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled()) continue;
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        if (auto* image = dynamic_cast<TSkinImage*>(w)) {
            TSkin* skin = image->BoundSkin();
            // A skin image is never a stop itself. Each of its skin's focus stops becomes one,
            // moved into window coordinates.
            if (!skin) continue;
            for (TSkinButton* b : skin->FocusStops())
                stops.push_back(
                    {b->body.rect.ToQRect().translated(at.topLeft()), image, b, nullptr});
        } else if (w->focusPolicy() != Qt::NoFocus && !w->focusProxy()) {
            stops.push_back({at, nullptr, nullptr, w});
        }
    }
    SortReadingOrder(stops, [](const FocusStop& s) { return s.rect; });
    return stops;
}

void Focus(const FocusStop& stop) {
    if (stop.control) {
        stop.control->setFocus(Qt::TabFocusReason);
        return;
    }
    // BoundSkin is set for every image stop, because StopsOf skips unbound images.
    stop.image->BoundSkin()->SetFocusedElement(stop.element);
    stop.image->setFocus(Qt::TabFocusReason);
}

// The stop of a radio group's element: the group moves as one.
bool SameStop(const FocusStop& stop, const TSkinButton* focused) {
    // A focused radio member matches the stop of any member of its group, so MoveSkinFocus settles
    // on the first such stop in reading order.
    if (stop.element == focused) return true;
    return focused && stop.element && focused->kind == kKindCheck && focused->group >= 0 &&
           stop.element->kind == kKindCheck && stop.element->group == focused->group;
}

// The enabled, visible members of b's radio group, in reading order.
std::vector<TSkinButton*> GroupOf(const TSkin& skin, const TSkinButton& b) {
    std::vector<TSkinButton*> members;
    for (const auto& p : skin.Buttons())
        if (p->kind == kKindCheck && p->group == b.group && skin.TakesFocus(*p))
            members.push_back(p.get());
    SortReadingOrder(members, [](const TSkinButton* m) { return m->body.rect.ToQRect(); });
    return members;
}

bool MoveInGroup(TSkin& skin, TSkinButton& b, int step) {
    const std::vector<TSkinButton*> members = GroupOf(skin, b);
    const auto at = std::find(members.begin(), members.end(), &b);
    // This returns true even when nothing moves, so the arrow key is still consumed.
    if (at == members.end() || members.size() < 2) return true;
    const int count = static_cast<int>(members.size());
    const int index = static_cast<int>(at - members.begin());
    // The index wraps around. With three members, step -1 from index 0 gives (0 - 1 + 3) % 3 = 2.
    TSkinButton* next = members[static_cast<size_t>((index + step + count) % count)];
    skin.SetFocusedElement(next);
    skin.PressElement(next);
    return true;
}

// Home/End to the ends, arrows by one, Page keys by a tenth of the range.
int SteppedValue(int key, int value, int minimum, int maximum, bool upIsMore) {
    // A page is a tenth of the range but at least 1, so 0..100 gives 10 and 0..5 gives 1. An
    // unknown key returns the value unclamped.
    const int page = std::max(1, (maximum - minimum) / 10);
    int v = value;
    switch (key) {
        case Qt::Key_Home: v = minimum; break;
        case Qt::Key_End: v = maximum; break;
        case Qt::Key_Right: ++v; break;
        case Qt::Key_Left: --v; break;
        case Qt::Key_Up: v += upIsMore ? 1 : -1; break;
        case Qt::Key_Down: v += upIsMore ? -1 : 1; break;
        case Qt::Key_PageUp: v += page; break;
        case Qt::Key_PageDown: v -= page; break;
        default: return value;
    }
    return std::clamp(v, minimum, maximum);
}

bool IsStepKey(int key) {
    switch (key) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: return true;
        default: return false;
    }
}

}  // namespace

bool SetSkinValue(TSkin& skin, TSkinButton& b, int value) {
    if (b.kind == kKindSlider) {
        // std::max guards a reversed range: when sliderMax is below sliderMin, every value becomes
        // sliderMin.
        value = std::clamp(value, b.sliderMin, std::max(b.sliderMin, b.sliderMax));
        // An unchanged value counts as handled but fires no event.
        if (value == b.sliderPosition) return true;
        skin.SetSliderPosition(b.name, value);
    } else if (b.kind == kKindSpin) {
        value = std::clamp(value, b.spinMin, std::max(b.spinMin, b.spinMax));
        if (value == b.spinValue) return true;
        skin.SetSpinValue(b.name, value, QString());
    } else {
        return false;
    }
    skin.FireEvent(b.name);
    return true;
}

bool StepSkinValue(TSkin& skin, TSkinButton& b, int key) {
    // Up raises a horizontal slider's value and lowers a vertical one's. For number boxes, Up
    // always raises it.
    if (b.kind == kKindSlider)
        return SetSkinValue(
            skin, b, SteppedValue(key, b.sliderPosition, b.sliderMin, b.sliderMax, !b.vertical));
    if (b.kind == kKindSpin)
        return SetSkinValue(skin, b, SteppedValue(key, b.spinValue, b.spinMin, b.spinMax, true));
    return false;
}

// Rows use the same half-height rule as SortReadingOrder, each measured from its first element, so
// the rows agree with the order.
std::vector<std::vector<TSkinButton*>> ReadingRows(std::vector<TSkinButton*> elements) {
    const auto rectOf = [](const TSkinButton* b) { return b->body.rect.ToQRect(); };
    SortReadingOrder(elements, rectOf);
    std::vector<std::vector<TSkinButton*>> rows;
    for (TSkinButton* b : elements) {
        if (rows.empty() || rectOf(b).top() >= rectOf(rows.back().front()).top() +
                                                   rectOf(rows.back().front()).height() / 2)
            rows.emplace_back();
        rows.back().push_back(b);
    }
    return rows;
}

bool PressFirstOf(TSkin* skin, const QStringList& names) {
    for (const QString& name : names) {
        // A null skin finds nothing and returns false. Otherwise the first listed name that exists
        // and takes focus is pressed.
        TSkinButton* b = skin ? skin->FindButton(name) : nullptr;
        if (b && skin->TakesFocus(*b)) {
            skin->PressElement(b);
            return true;
        }
    }
    return false;
}

bool MoveSkinFocus(QWidget* window, bool next) {
    // The focused control is being hidden or disabled: the window takes the keys itself,
    // rather than a button the user did not choose.
    if (QWidget* has = window->focusWidget();
        has && has != window && (!has->isVisible() || !has->isEnabled())) {
        window->setFocus(Qt::OtherFocusReason);
        return true;
    }
    const std::vector<FocusStop> stops = StopsOf(window);
    // With no stops this returns false, leaving the key to the caller.
    if (stops.empty()) return false;
    const int count = static_cast<int>(stops.size());
    int current = -1;
    QWidget* has = window->focusWidget();
    // The first matching stop is current. With none, next goes to the first stop and previous to
    // the last; otherwise the index wraps, so next from the last of 5 gives (4 + 1 + 5) % 5 = 0.
    for (int i = 0; i < count && current < 0; ++i) {
        const FocusStop& s = stops[static_cast<size_t>(i)];
        if (s.control && s.control == has) current = i;
        if (s.image && s.image == has && SameStop(s, s.image->BoundSkin()->FocusedElement()))
            current = i;
    }
    const int target =
        current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : -1) + count) % count;
    Focus(stops[static_cast<size_t>(target)]);
    return true;
}

bool HandleSkinKey(TSkin& skin, QKeyEvent* event) {
    TSkinButton* b = skin.FocusedElement();
    // No key is handled unless a focused element exists and can take focus.
    if (!b || !skin.TakesFocus(*b)) return false;
    const int key = event->key();
    const bool menuKey =
        key == Qt::Key_Menu || (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    // Ctrl, Alt and Meta combinations are left to others. Shift is not in the mask, so Shift+F10
    // still counts as the menu key.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if ((b->kind == kKindSlider || b->kind == kKindSpin) && IsStepKey(key))
        return StepSkinValue(skin, *b, key);
    if (b->kind == kKindCheck && b->group >= 0) {
        // Right or Down and Left or Up move within a radio group, focusing and pressing the
        // neighbouring member.
        if (key == Qt::Key_Right || key == Qt::Key_Down) return MoveInGroup(skin, *b, 1);
        if (key == Qt::Key_Left || key == Qt::Key_Up) return MoveInGroup(skin, *b, -1);
    }
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || menuKey) {
        // Sliders and number boxes do not take activation keys; returning false lets the key go
        // elsewhere.
        if (b->kind == kKindSlider || b->kind == kKindSpin) return false;
        skin.PressElement(b);
        return true;
    }
    return false;
}

}  // namespace z310
