// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

#include "skin/skin.h"
#include "skin/skin_colours.h"

namespace z310::page_look {

// Values passed as align to the caption setters.
enum : int { kAlignLeft = -1, kAlignCentre = 0, kAlignRight = 1 };

// The caption styles of the keyboard pages.
enum class Style { Title, SubCaption, Radio, Check12, MenuButton, Grey10, White10 };

// Title and SubCaption are bold in one colour; Radio and Check12 take four state colours,
// MenuButton three with red last; Grey10 and White10 pass 0 as font flags, so they are not bold.
inline void Caption(TSkin& s, const QString& name, const QString& text, Style style,
                    int align = kAlignCentre) {
    using namespace skin_colour;
    switch (style) {
        case Style::Title: s.SetCaptionFont(name, text, align, 12, kWhite, kFontBold); break;
        case Style::SubCaption: s.SetCaptionFont(name, text, align, 10, kGrey, kFontBold); break;
        case Style::Radio:
            s.SetCaptionColors4(name, text, align, 10, kFontBold, kGrey, kLightGrey, kWhite,
                                kDarkGrey);
            break;
        case Style::Check12:
            s.SetCaptionColors4(name, text, align, 12, kFontBold, kGrey, kLightGrey, kWhite,
                                kDarkGrey);
            break;
        case Style::MenuButton:
            s.SetCaptionColors3(name, text, align, 10, kFontBold, kGrey, kLightGrey, kRed);
            break;
        case Style::Grey10: s.SetCaptionFont(name, text, align, 10, kGrey, 0); break;
        case Style::White10: s.SetCaptionFont(name, text, align, 10, kWhite, 0); break;
    }
}

// The number an element's name carries after prefix ("Basic Color3" gives 3), else -1.
inline int ElementNumber(const QString& name, const char* prefix) {
    const QLatin1String p(prefix);
    if (!name.startsWith(p)) return -1;
    bool ok = false;
    // "Basic Color" alone leaves an empty rest and fails the parse; "Basic Color0" parses but is
    // not above 0; both give -1.
    const int n = name.mid(p.size()).toInt(&ok);
    return ok && n > 0 ? n : -1;
}

}  // namespace z310::page_look
