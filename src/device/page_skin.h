// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

namespace z310 {

// What a device object needs of the skin that draws one of its pages.
class PageSkin {
public:
    virtual ~PageSkin() = default;
    virtual void ShowPage() = 0;
    virtual void HidePage() = 0;
    // Another page of the same device came to the front: this one is hidden behind it, but
    // what every page shows stays.
    virtual void LeaveFront() = 0;
    // Reads the page's pictures ahead, for a show that is coming; off lets them go.
    virtual void ReadAhead(bool on) = 0;
    virtual void SetPageFont(const QString& fontName, int charset, bool relayout) = 0;
};

}  // namespace z310
