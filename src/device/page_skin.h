#pragma once

#include <QString>

namespace z310 {

// What a device object needs of the skin that draws one of its pages.
class PageSkin {
public:
    virtual ~PageSkin() = default;
    virtual void ShowPage() = 0;
    virtual void HidePage() = 0;
    virtual void SetPageFont(const QString& fontName, int charset, bool relayout) = 0;
};

}  // namespace z310
