// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_layer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <tuple>

#include "skin/skin_picture.h"

namespace z310 {
namespace {

// Red follows x and green follows y, so neighbouring pixels differ and a misplaced copy shows up.
// The seed shifts red and sets blue, which keeps pictures made with different seeds apart.
QImage Gradient(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 3 + seed) & 0xFF, y & 0xFF, seed));
    return img;
}

// The base with a few changed spots: one inside a tile, one across tile borders, one on the
// last row.
QImage Changed(const QImage& base, int w, int h) {
    // For a state picture larger than the base, the area past the base keeps this seed-7 gradient,
    // so it differs from the base there.
    QImage img = Gradient(w, h, 7);
    CopyAreaTo(img, 0, 0, base, {0, 0, w, h});
    FillArea(img, {3, 4, 6, 9}, 0x123456);
    FillArea(img, {28, 30, 70, 36}, 0xABCDEF);
    FillArea(img, {0, h - 1, w, h}, 0x00FF00);
    return img;
}

struct LayerCase {
    const char* what;
    int width, height;  // of the state picture; the base is 200 x 140
    bool withBase;
};

class SkinLayerTest : public ::testing::TestWithParam<LayerCase> {};

// A layer built from a picture, with or without a base, must match the plain QImage in size,
// read-back and every copy.
TEST_P(SkinLayerTest, ReadsAsTheWholePictureDoes) {
    const LayerCase c = GetParam();
    const QImage base = Gradient(200, 140, 1);
    const QImage picture = Changed(base, c.width, c.height);
    const SkinLayer layer(picture, c.withBase ? &base : nullptr);
    EXPECT_EQ(layer.size(), picture.size());
    EXPECT_EQ(layer.ToImage(), picture);
    if (c.withBase && picture.size() == base.size()) {
        // A full RGB32 copy takes 200 × 140 × 4 = 112000 bytes. With a base of equal size, the
        // layer must store less than 56000 of them.
        EXPECT_LT(layer.StoredBytes(), size_t{200 * 140 * 4} / 2);
    }

    const struct {
        SkinRect r;
        int slantLeft, slantRight;
    } copies[] = {{{0, 0, 200, 200}, 0, 0},    {{-5, -5, 40, 40}, 0, 0}, {{20, 25, 75, 60}, 8, -8},
                  {{30, 10, 90, 69}, -12, 12}, {{31, 33, 32, 34}, 0, 0}, {{50, 50, 50, 60}, 0, 0},
                  {{150, 100, 300, 200}, 5, 9}};
    // The copies include a rectangle past the picture's edge, one starting at negative
    // coordinates, slants in both directions, a single pixel, a zero-width rectangle and one
    // reaching past the far corner.
    for (const auto& copy : copies) {
        // The destination is a third gradient, larger than any case, so the pixels that a copy
        // must leave alone are compared too.
        QImage expected = Gradient(280, 170, 99), got = expected;
        CopyArea(expected, picture, copy.r, copy.slantLeft, copy.slantRight);
        CopyArea(got, layer, copy.r, copy.slantLeft, copy.slantRight);
        EXPECT_EQ(got, expected) << c.what << " rect " << copy.r.left << ',' << copy.r.top;
    }
}

// The state picture is equal to the base, larger in both dimensions, smaller in both, or given
// with no base at all.
INSTANTIATE_TEST_SUITE_P(Sizes, SkinLayerTest,
                         ::testing::Values(LayerCase{"same size", 200, 140, true},
                                           LayerCase{"larger", 260, 150, true},
                                           LayerCase{"smaller", 121, 80, true},
                                           LayerCase{"no base", 200, 140, false}));

TEST(SkinLayer, PasteWritesAsIntoAWholePicture) {
    const QImage base = Gradient(200, 140, 1);
    QImage whole = Changed(base, 200, 140);
    SkinLayer layer(whole, &base);
    const QImage src = Gradient(50, 50, 200);
    // Each paste goes to both the plain picture and the layer. The second starts at x = -10, so
    // its left part falls outside.
    for (const auto& [x, y, source] :
         {std::tuple{30, 20, SkinRect{0, 0, 50, 50}}, std::tuple{-10, 60, SkinRect{5, 5, 45, 30}},
          std::tuple{90, 0, SkinRect{0, 0, 40, 10}}}) {
        CopyAreaTo(whole, x, y, src, source);
        layer.Paste(x, y, src, source);
    }
    EXPECT_EQ(layer.ToImage(), whole);
}

TEST(SkinLayer, DetachedAreaKeepsItsPixelsWhenTheBaseChanges) {
    QImage base = Gradient(200, 140, 1);
    const QImage picture = Changed(base, 200, 140);
    SkinLayer layer(picture, &base);
    SkinLayer plain(&base);
    layer.Detach({40, 40, 80, 60});
    // FillArea takes colours with red in the low byte, so 0x010203 reads back as qRgb(3, 2, 1)
    // below.
    FillArea(base, {40, 40, 80, 60}, 0x010203);
    // The detached area keeps the picture's pixels even though the base beneath it has since
    // changed.
    EXPECT_EQ(layer.ToImage(), picture);
    EXPECT_EQ(plain.pixel(50, 50), qRgb(3, 2, 1));  // the base itself follows
}

TEST(ColourRegionCache, GivesTheRegionOfEachPictureInTurn) {
    constexpr uint32_t kKey = 0xFF00FF;  // magenta
    QImage picture = Gradient(90, 60, 3);
    FillArea(picture, {0, 0, 90, 5}, kKey);
    FillArea(picture, {10, 20, 30, 40}, kKey);
    ColourRegionCache cache;
    // After each change the cache must agree with a fresh RegionOfColour: a repeat call, a changed
    // copy, a return to the first picture, another key, an in-place edit of the same QImage,
    // another size and a null image.
    const auto same = [&](const QImage& p, uint32_t key) {
        EXPECT_EQ(cache.Of(p, key), RegionOfColour(p, key));
    };
    same(picture, kKey);
    same(picture, kKey);  // unchanged
    QImage next = picture.copy();
    FillArea(next, {12, 22, 14, 24}, 0x010101);  // a hole in the keyed block
    FillArea(next, {50, 59, 60, 60}, kKey);      // a new run on the last row
    same(next, kKey);
    same(picture, kKey);                       // and back
    same(picture, 0x010101);                   // another key colour
    FillArea(picture, {0, 30, 90, 31}, kKey);  // the same picture drawn on
    same(picture, kKey);
    same(Gradient(40, 30, 3), kKey);  // another size
    EXPECT_TRUE(cache.Of(QImage(), kKey).isEmpty());
}

}  // namespace
}  // namespace z310
