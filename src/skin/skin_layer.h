// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <vector>

#include "skin/skin_picture.h"
#include "skin/skin_types.h"

namespace z310 {

// A state picture of a skin (over, down, disabled, hidden) held as the square tiles in which
// it differs from the skin's normal picture; every other pixel is read from the normal
// picture. State pictures differ from the normal one only around their elements, so this
// keeps a fraction of their pixels, and reads the same pixels as the whole picture would.
//
// The base picture must outlive the layer, and must not change where the layer relies on it:
// Detach the area first. A layer is held at its base's scale; its size, points and
// rectangles are logical pixels, as for the pictures (skin_picture.h).
class SkinLayer {
public:
    SkinLayer() = default;
    // The base picture itself.
    explicit SkinLayer(const QImage* base);
    // picture, stored against base (null: every tile is stored).
    SkinLayer(const QImage& picture, const QImage* base);
    // The same for a picture read row by row at the base's scale, cut to maxWidth x maxHeight
    // logical pixels (0: no limit).
    SkinLayer(const SkinPictureRows& rows, int maxWidth, int maxHeight, const QImage* base);
    SkinLayer(SkinLayer&&) noexcept = default;
    SkinLayer& operator=(SkinLayer&&) noexcept = default;

    bool isNull() const { return width_ <= 0 || height_ <= 0; }
    int width() const { return width_ / scale_; }
    int height() const { return height_ / scale_; }
    QSize size() const { return {width(), height()}; }
    int scale() const { return scale_; }
    QRgb pixel(int x, int y) const;
    QImage ToImage() const;
    size_t StoredBytes() const;

    // Copies the same rectangle onto dst, as CopyArea does from a whole picture.
    void CopyTo(QImage& dst, const SkinRect& r, int slantLeft, int slantRight) const;
    // Writes src's rectangle source at (x, y), as CopyAreaTo does into a whole picture.
    void Paste(int x, int y, const QImage& src, const SkinRect& source);
    // The same base pixels, held by another picture now.
    void Rebase(const QImage* base) { base_ = base; }
    // Keeps the layer's own copy of the pixels in r, so the base may change there.
    void Detach(const SkinRect& r);

private:
    SkinLayer(int width, int height, int scale,
              const std::function<void(int y, uint32_t* out)>& readRow, const QImage* base);

    static constexpr int kTile = 16;
    static constexpr size_t kTilePixels = kTile * kTile;
    static constexpr uint32_t kNoTile = UINT32_MAX;

    size_t TileIndex(int x, int y) const {
        return static_cast<size_t>((y / kTile) * columns_ + x / kTile);
    }
    // The pixels of row y from x on, up to the end of x's tile.
    const uint32_t* Span(int x, int y) const;
    uint32_t* OwnSpan(int x, int y);
    // The stored pixels of tile index, stored now from the base when they were not.
    uint32_t* Store(size_t index);
    uint32_t* Slot(uint32_t slot) { return pool_.data() + slot * kTilePixels; }
    const uint32_t* Slot(uint32_t slot) const { return pool_.data() + slot * kTilePixels; }

    // In pixels.
    int width_ = 0, height_ = 0, columns_ = 0;
    int scale_ = 1;
    const QImage* base_ = nullptr;
    // Where each tile's pixels are in pool_ (kNoTile: read from the base). One block holds
    // every tile, so the layer's memory goes back to the system as a whole.
    std::vector<uint32_t> slots_;
    std::vector<uint32_t> pool_;
};

// CopyArea from a layer.
void CopyArea(QImage& dst, const SkinLayer& src, const SkinRect& r, int slantLeft = 0,
              int slantRight = 0);

}  // namespace z310
