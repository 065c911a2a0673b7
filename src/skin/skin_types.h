// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QRect>
#include <cstdint>

namespace z310 {

// Colours are 0x00BBGGRR, red in the low byte; this value means "no colour" or "keep".
inline constexpr uint32_t kNoColour = 0x80000000u;

inline constexpr int ColourRed(uint32_t c) {
    return static_cast<int>(c & 0xFF);
}
inline constexpr int ColourGreen(uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int ColourBlue(uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
inline constexpr uint32_t MakeColour(int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
}
// Opaque 0xAARRGGBB, the pixel layout of the canvas.
inline constexpr uint32_t ColourToRgb(uint32_t c) {
    return 0xFF000000u | (static_cast<uint32_t>(ColourRed(c)) << 16) |
           (static_cast<uint32_t>(ColourGreen(c)) << 8) | static_cast<uint32_t>(ColourBlue(c));
}
inline constexpr uint32_t RgbToColour(uint32_t rgb) {
    return MakeColour(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                      static_cast<int>(rgb & 0xFF));
}

// Left, top, right, bottom; right and bottom are exclusive.
struct SkinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    bool operator==(const SkinRect&) const = default;
};

// The one rounding rule of the skin engine: the ratio is kept in single precision, scaled by
// the integer distance, 0.5 is added and the result truncated toward zero.
inline int ScaleRound(int numerator, int denominator, int distance) {
    if (denominator == 0) return 0;
    const float ratio = static_cast<float>(numerator) / static_cast<float>(denominator);
    return static_cast<int>(ratio * static_cast<float>(distance) + 0.5f);
}

// Unlike std::clamp this tolerates lo > hi (an empty range keeps lo).
inline int Limit(int v, int lo, int hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

// Skins are pixel art: points are always converted at 96 dots per inch, rounded to the
// nearest pixel with halves away from zero.
inline int PointsToPixels(int points) {
    const int scaled = points * 96;
    return scaled >= 0 ? (scaled + 36) / 72 : -((-scaled + 36) / 72);
}

enum SkinFontStyle : int {
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
    kFontStrikeOut = 8,
};

}  // namespace z310
