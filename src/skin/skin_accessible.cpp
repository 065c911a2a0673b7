// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_accessible.h"

#include <QAccessible>
#include <QAccessibleEvent>

#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_image.h"

namespace z310 {

// Returns the element's position in the skin's element list, which serves as its accessible child
// index; -1 when b is not one of this skin's elements, nullptr included.
int SkinElementIndex(const TSkin& skin, const TSkinButton* b) {
    const auto& buttons = skin.Buttons();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == b) return static_cast<int>(i);
    return -1;
}

void NotifySkinChange(const TSkin& skin, const TSkinButton& b, SkinChange change) {
    TSkinImage* image = skin.Image();
    // Nothing is sent unless an accessibility client is active and the image control still shows
    // this skin, so a change on a skin that was replaced goes unannounced.
    if (!QAccessible::isActive() || !image || image->BoundSkin() != &skin) return;
    const int index = SkinElementIndex(skin, &b);
    if (index < 0) return;
    switch (change) {
        case SkinChange::Focus: {
            // A focus event is sent only while the image control itself has keyboard focus.
            if (!image->hasFocus()) return;
            QAccessibleEvent event(image, QAccessible::Focus);
            event.setChild(index);
            QAccessible::updateAccessibility(&event);
            return;
        }
        case SkinChange::Value: {
            if (b.kind == kKindCheck) {
                // A check element announces that its checked flag changed, not whether it is now
                // on or off.
                QAccessible::State state;
                state.checked = true;
                QAccessibleStateChangeEvent event(image, state);
                event.setChild(index);
                QAccessible::updateAccessibility(&event);
                return;
            }
            // Sliders report their position and spin boxes their value; every other kind reports
            // its percent value.
            const int value = b.kind == kKindSlider ? b.sliderPosition
                              : b.kind == kKindSpin ? b.spinValue
                                                    : b.percentValue;
            QAccessibleValueChangeEvent event(image, value);
            event.setChild(index);
            QAccessible::updateAccessibility(&event);
            return;
        }
        case SkinChange::Caption: {
            // A caption change announces a new name, with no text in the event.
            QAccessibleEvent event(image, QAccessible::NameChanged);
            event.setChild(index);
            QAccessible::updateAccessibility(&event);
            return;
        }
    }
}

}  // namespace z310
