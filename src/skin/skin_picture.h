// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QFile>
#include <QImage>
#include <QRegion>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "skin/skin_types.h"

// Pictures of a skin and the pixel work done on the canvas. Every picture is a 24-bit
// picture held as QImage::Format_RGB32 (the top byte is always 0xFF and never looked at).
//
// A picture may be held at a whole scale above 1 (its device pixel ratio): rectangles and
// points given to the functions below are always in logical (1x) pixels, and a logical
// pixel covers scale x scale pixels of every picture involved, which share one scale.
namespace z310 {

// The scale a picture is held at: its device pixel ratio, whole, at least 1.
int PictureScale(const QImage& picture);
// Its size in logical pixels.
QSize LogicalSize(const QImage& picture);
// The twin's name at a scale: "name@2x.bmp" beside "name.bmp"; path itself at 1.
QString TwinPath(const QString& path, int scale);
// The file that holds the twin at scale, the one every reader of twins takes: TwinPath's,
// or where that file is missing, the same name with ".png"; empty when there is none or it
// is not a picture of exactly scale times the size of path's (and always at scale 1).
QString TwinFile(const QString& path, int scale);
// True when TwinFile finds one.
bool HasTwin(const QString& path, int scale);

// ".jpg"/".jpeg" (any case) through the JPEG decoder, ".png" through the PNG decoder (both
// decoded whole), anything else as a Windows bitmap.
// A null image when the file is missing, unreadable or has no pixels.
QImage LoadSkinPicture(const QString& path);
// The picture held at a scale: its TwinFile where there is one, else the plain picture with each of
// its pixels made a scale x scale block. Null when the plain picture is.
QImage LoadSkinPictureAt(const QString& path, int scale);

// The rows of an uncompressed 24-bit Windows bitmap held in memory.
class PlainBitmap {
public:
    // Nothing for any other kind of bitmap, or one cut short.
    static std::optional<PlainBitmap> Of(const uchar* data, qint64 size);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The first count pixels of row y (top row 0) in the canvas format.
    void ReadRow(int y, int count, uint32_t* out) const;
    QImage ToImage() const;

private:
    const uchar* pixels_ = nullptr;
    qint64 stride_ = 0;
    int width_ = 0, height_ = 0;
    bool bottomUp_ = true;
};

// An uncompressed 24-bit Windows bitmap held in memory as a picture, or a null image for any
// other kind (which the general decoder then reads).
QImage ReadPlainBitmap(const uchar* data, qint64 size);

// A skin picture read row by row, as LoadSkinPicture reads it: a plain bitmap straight from
// the mapped file, without a whole picture of its own, anything else decoded.
class SkinPictureRows {
public:
    explicit SkinPictureRows(const QString& path);
    bool IsNull() const { return Width() <= 0 || Height() <= 0; }
    int Width() const;
    int Height() const;
    void ReadRow(int y, int count, uint32_t* out) const;
    QImage ToImage() const;

private:
    QFile file_;
    std::optional<PlainBitmap> plain_;
    QImage decoded_;
};

// The logical rectangle r of a picture, at the picture's scale.
QImage CopyOfArea(const QImage& picture, const QRect& r);

// Cuts a picture to at most maxWidth x maxHeight logical pixels (0 = no limit) from the right
// and bottom.
QImage CutPicture(const QImage& picture, int maxWidth, int maxHeight);

// The colour at a point, 0 outside the picture.
uint32_t SampleColour(const QImage& picture, int x, int y);

// Row r of a part runs from its left to its right edge; slanted edges move by
// slant * (bottom - r) / height, rounded by the engine's rounding rule.
void SlantedRow(const SkinRect& r, int slantLeft, int slantRight, int row, int* left, int* right);

// The rows CopyArea copies between pictures of these sizes (in pixels, held at scale):
// [left, right) of row y, in pixels; slanted edges step by logical rows.
void ForEachCopyRow(const QSize& dst, const QSize& src, const SkinRect& r, int slantLeft,
                    int slantRight, int scale,
                    const std::function<void(int y, int left, int right)>& copy);
// The source rectangle CopyAreaTo copies, clipped so that it lands inside dst; all in pixels.
SkinRect PasteArea(const QSize& dst, int x, int y, const QSize& src, const SkinRect& source);
// Copies the same rectangle of src onto dst, clipped to both; slants cut each row.
void CopyArea(QImage& dst, const QImage& src, const SkinRect& r, int slantLeft = 0,
              int slantRight = 0);
// Copies src's rectangle source to dst at (x, y), clipped to both.
void CopyAreaTo(QImage& dst, int x, int y, const QImage& src, const SkinRect& source);
void FillArea(QImage& dst, const SkinRect& r, uint32_t colour);
// Blends colour into the pixels that the mask marks (mask channels all <= 10, when the mask
// covers the whole canvas) or that are dark (all channels <= 50) otherwise.
void TintArea(QImage& dst, const SkinRect& r, const QImage* colorMask, uint32_t colour, int level);
// A red -> blue -> green -> red spectrum across the width, the same on every row.
void RainbowArea(QImage& dst, const SkinRect& r);
// Near-white pixels (all channels >= 230) become colour.
void RecolourWhiteArea(QImage& dst, const SkinRect& r, uint32_t colour);
// Draws src with its top-left at (x, y), skipping pixels of keyColour, within clip.
void DrawKeyed(QImage& dst, int x, int y, const QImage& src, uint32_t keyColour,
               const SkinRect& clip);
// An unfilled rectangle outline of the given thickness inside r.
void FrameArea(QImage& dst, const SkinRect& r, int thickness, uint32_t colour);

// The region of every pixel that does not have the key colour, one rectangle per run; in
// logical pixels, each judged by the first pixel of its block.
// bitsPerPixel tells how precise the stored colours are (16: 5 bits a channel).
QRegion RegionOutsideColour(const QImage& picture, uint32_t keyColour, int bitsPerPixel = 24);
// The region of the pixels that have the key colour.
QRegion RegionOfColour(const QImage& picture, uint32_t keyColour);
// RegionOfColour of the pictures a window shows one after the other, looking again only at
// the rows that changed.
class ColourRegionCache {
public:
    QRegion Of(const QImage& picture, uint32_t keyColour);

private:
    QSize size_;
    uint32_t key_ = 0;
    qint64 imageKey_ = 0;
    std::vector<uint64_t> hashes_;
    std::vector<std::vector<int>> runs_;
    QRegion region_;
};
// The window region of a mask picture: every pixel outside the key colour. False when the
// file cannot be read as a bitmap.
bool LoadMaskRegion(const QString& path, uint32_t keyColour, QRegion* region);

}  // namespace z310
