// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>

#include "lang/text_index.h"
#include "skin/skin.h"
#include "skin/skin_colours.h"
#include "skin/skin_types.h"

// The element set-up of the update window's two pages, as data.
namespace z310::update_look {

enum Align : int { kLeft = -1, kCentre = 0 };
enum Flags : int { kLabel = 1, kAutoSize = 2, kWordWrap = 4 };
inline constexpr int kNoText = -1;


using Colours = std::array<uint32_t, 4>;  // normal, hover, pressed, disabled
inline constexpr Colours kButtonSet{skin_colour::kGrey, skin_colour::kLightGrey,
                                    skin_colour::kWhite, skin_colour::kDarkGrey};
constexpr Colours Flat(uint32_t c) {
    return {c, c, c, c};
}

struct ElementLook {
    const char* name;
    int text;  // language text, or kNoText
    Align align;
    int size;
    Colours colours;
    int style;
    int flags;
};

// name overrides the look's own name (rows share one look).
inline void ApplyLook(TSkin& skin, const ElementLook& e, const QString& text,
                      const QString& name = QString()) {
    const QString element = name.isEmpty() ? QString::fromLatin1(e.name) : name;
    skin.SetCaptionColors4(element, text, e.align, e.size, e.style, e.colours[0], e.colours[1],
                           e.colours[2], e.colours[3], false, (e.flags & kWordWrap) != 0,
                           (e.flags & kAutoSize) != 0);
    if (e.flags & kLabel) skin.SetEnabled(element, false);
}

}  // namespace z310::update_look
