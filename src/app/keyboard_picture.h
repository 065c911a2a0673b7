// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <vector>

#include "device/keyboard_ui.h"

namespace z310 {

class TSkin;

// The keyboard picture's skin as the keyboard's LED view and the backlight page use it:
// keys by key name index, their selection, and the indicators.
class SkinKeyboardPicture final : public KeyboardPicture {
public:
    explicit SkinKeyboardPicture(TSkin& skin) : skin_(skin) {}

    void UnselectKeys() override;
    void SetKeysSelectable(bool selectable) override;
    void PaintKey(int key, uint32_t colour, int opacity) override;
    void PaintIndicator(int indicator, uint32_t colour, int opacity) override;
    void Redraw() override;

    bool Selected(int key) const;
    void SetSelected(int key, bool selected);
    std::vector<int> SelectedKeys() const;

private:
    TSkin& skin_;
};

}  // namespace z310
