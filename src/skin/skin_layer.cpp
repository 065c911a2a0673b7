// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_layer.h"

#include <algorithm>
#include <cstring>

#include "skin/skin_picture.h"

namespace z310 {

namespace {

// Treats each pixel of row y as one 32-bit word, so it serves only pictures of a 32-bit format.
const uint32_t* PictureRow(const QImage& img, int y) {
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y));
}

}  // namespace

// Every slot starts as kNoTile and pool_ stays empty, so each pixel is read from base until Store
// or OwnSpan copies a tile. For example, a 100 x 40 base gives 7 columns and 3 tile rows, so 21
// slots.
SkinLayer::SkinLayer(const QImage* base) : base_(base) {
    if (!base || base->isNull()) return;
    scale_ = PictureScale(*base);
    width_ = base->width();
    height_ = base->height();
    // Rounds up: a width of 100 with 16-pixel tiles gives 7 columns, the last one 4 pixels wide.
    columns_ = (width_ + kTile - 1) / kTile;
    slots_.assign(static_cast<size_t>(columns_ * ((height_ + kTile - 1) / kTile)), kNoTile);
}

SkinLayer::SkinLayer(const QImage& picture, const QImage* base)
    : SkinLayer(
          picture.width(), picture.height(), PictureScale(picture),
          [&picture](int y, uint32_t* out) {
              std::copy(PictureRow(picture, y), PictureRow(picture, y) + picture.width(), out);
          },
          base) {}

namespace {

// With no base, or a null one, the layer is taken at scale 1.
int BaseScale(const QImage* base) {
    return base && !base->isNull() ? PictureScale(*base) : 1;
}

// A side of a picture cut to at most max logical pixels (0: no limit).
int CutLength(int length, int max, int scale) {
    // length is in pixels and max in logical pixels: with max 50 at scale 2, a 120-pixel side is
    // cut to 100.
    return max > 0 ? std::min(length, max * scale) : length;
}

}  // namespace

// The reader is given the cut width, so ReadRow is asked for exactly that many pixels per row;
// rows below the cut height are never read.
SkinLayer::SkinLayer(const SkinPictureRows& rows, int maxWidth, int maxHeight, const QImage* base)
    : SkinLayer(
          CutLength(rows.Width(), maxWidth, BaseScale(base)),
          CutLength(rows.Height(), maxHeight, BaseScale(base)), BaseScale(base),
          [&rows, width = CutLength(rows.Width(), maxWidth, BaseScale(base))](
              int y, uint32_t* out) { rows.ReadRow(y, width, out); },
          base) {}

SkinLayer::SkinLayer(int width, int height, int scale,
                     const std::function<void(int, uint32_t*)>& readRow, const QImage* base)
    : base_(base) {
    // A zero or negative size leaves width_ at 0, so the layer is null and holds no slots.
    if (width <= 0 || height <= 0) return;
    scale_ = scale;
    width_ = width;
    height_ = height;
    columns_ = (width_ + kTile - 1) / kTile;
    const int rows = (height_ + kTile - 1) / kTile;
    slots_.assign(static_cast<size_t>(columns_ * rows), kNoTile);
    // With no base both sides are 0, so the comparison below fails for every tile and every tile
    // is stored.
    const int baseWidth = base && !base->isNull() ? base->width() : 0;
    const int baseHeight = base && !base->isNull() ? base->height() : 0;
    // One band of tile rows at a time, so no whole picture is ever held.
    std::vector<uint32_t> band(static_cast<size_t>(width_) * kTile);
    for (int ty = 0; ty < rows; ++ty) {
        const int top = ty * kTile, bottom = std::min(top + kTile, height_);
        for (int y = top; y < bottom; ++y) readRow(y, band.data() + (y - top) * width_);
        for (int tx = 0; tx < columns_; ++tx) {
            const int left = tx * kTile, right = std::min(left + kTile, width_);
            const auto bandRow = [&](int y) { return band.data() + (y - top) * width_ + left; };
            // A tile reaching beyond the base is always stored, so reads never leave the base.
            bool same = right <= baseWidth && bottom <= baseHeight;
            // Compares row by row and stops at the first row that differs from the base.
            for (int y = top; same && y < bottom; ++y)
                same = std::memcmp(bandRow(y), PictureRow(*base, y) + left,
                                   sizeof(uint32_t) * static_cast<size_t>(right - left)) == 0;
            if (same) continue;
            const size_t index = TileIndex(left, top);
            // The new tile's slot is the pool's size in tiles before it grows: a pool holding 3
            // tiles gives slot 3.
            slots_[index] = static_cast<uint32_t>(pool_.size() / kTilePixels);
            // Each stored tile takes a full kTile x kTile block, even at the right or bottom edge.
            // There only right - left columns and bottom - top rows are filled; the rest stay zero
            // and are never read.
            pool_.resize(pool_.size() + kTilePixels);
            for (int y = top; y < bottom; ++y)
                std::copy(bandRow(y), bandRow(y) + (right - left),
                          Slot(slots_[index]) + (y - top) * kTile);
        }
    }
    // Gives back the spare capacity left by the repeated resizes.
    pool_.shrink_to_fit();
}

// A stored tile's row ends at the tile's edge, while a base row runs on. Callers therefore take at
// most the pixels up to the end of x's tile. An unstored tile needs base_ to be set.
const uint32_t* SkinLayer::Span(int x, int y) const {
    if (const uint32_t slot = slots_[TileIndex(x, y)]; slot != kNoTile)
        return Slot(slot) + (y % kTile) * kTile + x % kTile;
    return PictureRow(*base_, y) + x;
}

// Turns the index back into the tile's corner: with 7 columns, index 9 is column 2, row 1, so left
// 32 and top 16. Needs base_ when the tile was not stored yet.
uint32_t* SkinLayer::Store(size_t index) {
    if (slots_[index] != kNoTile) return Slot(slots_[index]);
    slots_[index] = static_cast<uint32_t>(pool_.size() / kTilePixels);
    pool_.resize(pool_.size() + kTilePixels);
    uint32_t* tile = Slot(slots_[index]);
    const int left = static_cast<int>(index % static_cast<size_t>(columns_)) * kTile;
    const int top = static_cast<int>(index / static_cast<size_t>(columns_)) * kTile;
    const int right = std::min(left + kTile, width_), bottom = std::min(top + kTile, height_);
    for (int y = top; y < bottom; ++y)
        std::copy(PictureRow(*base_, y) + left, PictureRow(*base_, y) + right,
                  tile + (y - top) * kTile);
    return tile;
}

uint32_t* SkinLayer::OwnSpan(int x, int y) {
    return Store(TileIndex(x, y)) + (y % kTile) * kTile + x % kTile;
}

// Logical in, pixels read: at scale 2, (3, 5) reads pixel (6, 10); anything outside the layer
// reads 0.
QRgb SkinLayer::pixel(int x, int y) const {
    x *= scale_;
    y *= scale_;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return *Span(x, y);
}

QImage SkinLayer::ToImage() const {
    if (isNull()) return QImage();
    QImage image(width_, height_, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale_);
    CopyTo(image, {0, 0, width(), height()}, 0, 0);
    return image;
}

size_t SkinLayer::StoredBytes() const {
    return sizeof(uint32_t) * pool_.size();
}

// Each row span is copied in pieces ending at tile edges, because Span is contiguous only to the
// end of its tile: from x = 10 the first piece ends at 16.
void SkinLayer::CopyTo(QImage& dst, const SkinRect& r, int slantLeft, int slantRight) const {
    if (dst.isNull() || isNull()) return;
    ForEachCopyRow(dst.size(), QSize(width_, height_), r, slantLeft, slantRight, scale_,
                   [&](int y, int left, int right) {
                       uint32_t* out = reinterpret_cast<uint32_t*>(dst.scanLine(y));
                       for (int x = left; x < right;) {
                           const int end = std::min(right, (x / kTile + 1) * kTile);
                           const uint32_t* in = Span(x, y);
                           std::copy(in, in + (end - x), out + x);
                           x = end;
                       }
                   });
}

// Positions and the source rectangle are scaled to pixels first. s is the part of src to copy, in
// src pixels; dx and dy move it onto the layer. Each piece ends at the edge of the target tile.
// For example, a target x of 20 ends the piece after 12 pixels, at 32. OwnSpan stores the tile
// from the base first, so its pixels outside the paste keep the base's values.
void SkinLayer::Paste(int x, int y, const QImage& src, const SkinRect& logicalSource) {
    if (isNull() || src.isNull()) return;
    x *= scale_;
    y *= scale_;
    const SkinRect source{logicalSource.left * scale_, logicalSource.top * scale_,
                          logicalSource.right * scale_, logicalSource.bottom * scale_};
    const SkinRect s = PasteArea(QSize(width_, height_), x, y, src.size(), source);
    const int dx = x - source.left, dy = y - source.top;
    for (int row = s.top; row < s.bottom; ++row) {
        const uint32_t* in = PictureRow(src, row);
        for (int from = s.left; from < s.right;) {
            const int to = from + dx;
            const int end = std::min(s.right, from + (to / kTile + 1) * kTile - to);
            std::copy(in + from, in + end, OwnSpan(to, row + dy));
            from = end;
        }
    }
}

// Clamped to the layer, then started at the tile edge below left and top, so every tile that
// touches r is stored. Without a base there is nothing to copy from, and nothing is done.
void SkinLayer::Detach(const SkinRect& r) {
    const int left = std::max(r.left * scale_, 0), top = std::max(r.top * scale_, 0);
    const int right = std::min(r.right * scale_, width_);
    const int bottom = std::min(r.bottom * scale_, height_);
    if (!base_ || right <= left || bottom <= top) return;
    for (int y = top / kTile * kTile; y < bottom; y += kTile)
        for (int x = left / kTile * kTile; x < right; x += kTile) Store(TileIndex(x, y));
}

void CopyArea(QImage& dst, const SkinLayer& src, const SkinRect& r, int slantLeft, int slantRight) {
    src.CopyTo(dst, r, slantLeft, slantRight);
}

}  // namespace z310
