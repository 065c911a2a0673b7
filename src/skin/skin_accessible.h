// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace z310 {

class TSkin;
class TSkinButton;

// What assistive technology (a screen reader) is told about an element. The skin image's
// accessible object has one child per element, in the skin's element order.
enum class SkinChange {
    Focus,    // the element took the keyboard focus (told only while its image has it)
    Value,    // a slider's, number box's or bar's value, or a check mark
    Caption,  // its caption, which is its accessible name
};

// Sends the change to the accessibility bridge; nothing when no one listens.
void NotifySkinChange(const TSkin& skin, const TSkinButton& b, SkinChange change);

// The element's index among the skin's elements (its accessible child), -1 when not one.
int SkinElementIndex(const TSkin& skin, const TSkinButton* b);

}  // namespace z310
