// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/keyboard_picture.h"

#include "model/key_names.h"
#include "skin/skin.h"

namespace z310 {

namespace {
// No range check here; every caller either loops within 0..kKeyNameCount-1 or checks ValidKey
// first.
QString KeyElement(int key) {
    return QLatin1String(kKeyNames[static_cast<size_t>(key)]);
}
bool ValidKey(int key) {
    return key >= 0 && key < kKeyNameCount;
}
}  // namespace

// Clears every key, then flushes once.
void SkinKeyboardPicture::UnselectKeys() {
    for (int key = 0; key < kKeyNameCount; ++key) SetSelected(key, false);
    skin_.Flush(false);
}

// Enables or disables each key element and box selection together; turning selection off also
// clears every selected key.
void SkinKeyboardPicture::SetKeysSelectable(bool selectable) {
    for (int key = 0; key < kKeyNameCount; ++key) skin_.SetEnabled(KeyElement(key), selectable);
    skin_.SetBoxSelectEnabled(selectable);
    if (!selectable) UnselectKeys();
    skin_.Flush(false);
}

// Keys out of range are ignored.
void SkinKeyboardPicture::PaintKey(int key, uint32_t colour, int opacity) {
    if (ValidKey(key)) skin_.SetSwatchColor(KeyElement(key), colour, opacity, false);
}

void SkinKeyboardPicture::PaintIndicator(int indicator, uint32_t colour, int opacity) {
    if (indicator >= 0 && indicator < kIndicatorCount)
        skin_.SetSwatchColor(QLatin1String(kIndicatorNames[static_cast<size_t>(indicator)]), colour,
                             opacity, false);
}

void SkinKeyboardPicture::Redraw() {
    skin_.Flush(false);
}

// An out-of-range key reads as not selected.
bool SkinKeyboardPicture::Selected(int key) const {
    return ValidKey(key) && skin_.IsChecked(KeyElement(key));
}

void SkinKeyboardPicture::SetSelected(int key, bool selected) {
    if (ValidKey(key)) skin_.SetChecked(KeyElement(key), selected);
}

// Keys come back in ascending order.
std::vector<int> SkinKeyboardPicture::SelectedKeys() const {
    std::vector<int> keys;
    for (int key = 0; key < kKeyNameCount; ++key)
        if (Selected(key)) keys.push_back(key);
    return keys;
}

}  // namespace z310
