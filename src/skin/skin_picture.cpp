// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "base/twin_name.h"

namespace z310 {

namespace {

// Rows are read as 32-bit pixels, which assumes the images are in Format_RGB32, as ToCanvasFormat
// produces.
inline uint32_t* Row(QImage& img, int y) {
    return reinterpret_cast<uint32_t*>(img.scanLine(y));
}
inline const uint32_t* Row(const QImage& img, int y) {
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y));
}

// Converts a logical rectangle to device pixels by multiplying every edge by the scale.
SkinRect ToPixels(const SkinRect& r, int scale) {
    return {r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
}

// Row y of the picture's logical pixels: its own row at 1x, else the first pixel of each
// block gathered into buffer.
const uint32_t* LogicalRow(const QImage& img, int y, std::vector<uint32_t>& buffer) {
    // The result may point into buffer, so buffer must outlive its use. At scale 2 with a width of
    // 10, the buffer holds the pixels at x 0, 2, 4, 6 and 8.
    const int s = PictureScale(img);
    const uint32_t* row = Row(img, y * s);
    if (s == 1) return row;
    buffer.resize(static_cast<size_t>(img.width() / s));
    for (size_t x = 0; x < buffer.size(); ++x) buffer[x] = row[x * static_cast<size_t>(s)];
    return buffer.data();
}

// Clamps to [0, size]. A rectangle lying outside may come out empty or inverted, and callers'
// loops then run zero times.
SkinRect Clip(const SkinRect& r, const QSize& size) {
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, size.width()),
            std::min(r.bottom, size.height())};
}

SkinRect Clip(const SkinRect& r, const QImage& img) {
    return Clip(r, img.size());
}

SkinRect Intersect(const SkinRect& a, const SkinRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

inline bool SameRgb(uint32_t a, uint32_t b) {
    // Compares only the colour bytes; the alpha byte is ignored.
    return ((a ^ b) & 0x00FFFFFFu) == 0;
}

QImage ToCanvasFormat(QImage img) {
    if (img.isNull() || img.width() <= 0 || img.height() <= 0) return QImage();
    // Any alpha is dropped, as converting to 24 bits does.
    return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

int PictureScale(const QImage& picture) {
    // A ratio of 1.5 rounds to 2; ratios below 0.5 still give 1.
    return std::max(1, qRound(picture.devicePixelRatio()));
}

QSize LogicalSize(const QImage& picture) {
    const int s = PictureScale(picture);
    // Integer division: a 201-pixel-wide picture at scale 2 is 100 logical pixels wide.
    return {picture.width() / s, picture.height() / s};
}

namespace {

// The format is chosen by the extension alone, ignoring case; any other name is read as bmp.
QByteArray PictureFormat(const QString& path) {
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        return QByteArrayLiteral("jpeg");
    if (lower.endsWith(QLatin1String(".png"))) return QByteArrayLiteral("png");
    return QByteArrayLiteral("bmp");
}

// A reader of the format the name says, never another one the contents suggest.
void Prepare(QImageReader& reader) {
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
}

QSize StoredSize(const QString& path) {
    // Reads only the header's size. The result is an invalid QSize when the file can't be read.
    QImageReader reader(path, PictureFormat(path));
    Prepare(reader);
    return reader.size();
}

}  // namespace

QString TwinPath(const QString& path, int scale) {
    // Scale 1 or an empty path returns the path unchanged.
    if (scale <= 1 || path.isEmpty()) return path;
    return PictureTwinName(path, scale);
}

// Tries the twin name first, then its .png form. A twin is accepted only when its stored size is
// exactly scale times the plain picture's size; for example, a 40x20 picture at scale 2 needs an
// 80x40 twin.
QString TwinFile(const QString& path, int scale) {
    if (scale <= 1 || path.isEmpty()) return QString();
    QString twin = TwinPath(path, scale);
    if (!QFileInfo(twin).isFile()) {
        twin = PictureTwinName(path, scale, QLatin1String(".png"));
        if (!QFileInfo(twin).isFile()) return QString();
    }
    const QSize plain = StoredSize(path);
    return plain.isValid() && !plain.isEmpty() && StoredSize(twin) == plain * scale ? twin
                                                                                    : QString();
}

bool HasTwin(const QString& path, int scale) {
    return !TwinFile(path, scale).isEmpty();
}

std::optional<PlainBitmap> PlainBitmap::Of(const uchar* data, qint64 size) {
    // File header (14 bytes), then at least the 40-byte information header.
    constexpr qint64 kHeaders = 14 + 40;
    constexpr int kMaxSide = 32767;
    // Accepts only a single-plane, uncompressed, 24-bit bitmap whose sides are at most 32767. A
    // negative stored height means the rows run top-down.
    if (!data || size < kHeaders || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    const auto u16 = [data](int at) { return data[at] | (data[at + 1] << 8); };
    const auto u32 = [data](int at) {
        return static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8) |
               (static_cast<uint32_t>(data[at + 2]) << 16) |
               (static_cast<uint32_t>(data[at + 3]) << 24);
    };
    const uint32_t offset = u32(10), headerSize = u32(14);
    const int width = static_cast<int32_t>(u32(18));
    const int storedHeight = static_cast<int32_t>(u32(22));
    const bool plain = headerSize >= 40 && u16(26) == 1 && u16(28) == 24 && u32(30) == 0;
    if (!plain || width <= 0 || width > kMaxSide || storedHeight == 0 || storedHeight < -kMaxSide ||
        storedHeight > kMaxSide)
        return std::nullopt;
    PlainBitmap b;
    b.width_ = width;
    b.height_ = std::abs(storedHeight);
    // Rows are padded to four bytes: a width of 5 gives 15 bytes, stored as 16.
    b.stride_ = (static_cast<qint64>(width) * 3 + 3) / 4 * 4;
    // The pixel data must start after both headers and end within size. The pixels are not copied,
    // so data must stay valid for as long as the bitmap is used.
    if (offset < 14 + headerSize || offset + b.stride_ * b.height_ > size) return std::nullopt;
    b.pixels_ = data + offset;
    b.bottomUp_ = storedHeight > 0;
    return b;
}

void PlainBitmap::ReadRow(int y, int count, uint32_t* out) const {
    // y counts from the top; bottom-up files are read from the opposite end. count must not exceed
    // the width.
    const uchar* in = pixels_ + stride_ * (bottomUp_ ? height_ - 1 - y : y);
    // Four bytes at a time hold blue, green, red and one byte beyond, little-endian; the last
    // pixel of a row may end the file, so it is read by the byte.
    int x = 0;
    for (; x + 1 < count; ++x, in += 3) {
        uint32_t bgrx;
        std::memcpy(&bgrx, in, sizeof bgrx);
        // The fourth byte read lands in the top byte and is overwritten by the opaque alpha.
        out[x] = 0xFF000000u | qFromLittleEndian(bgrx);
    }
    for (; x < count; ++x, in += 3)
        out[x] = 0xFF000000u | (uint32_t{in[2]} << 16) | (uint32_t{in[1]} << 8) | in[0];
}

QImage PlainBitmap::ToImage() const {
    QImage image(width_, height_, QImage::Format_RGB32);
    // When the allocation fails, the null image ends the loop and is returned as it is.
    for (int y = 0; !image.isNull() && y < height_; ++y) ReadRow(y, width_, Row(image, y));
    return image;
}

QImage ReadPlainBitmap(const uchar* data, qint64 size) {
    const std::optional<PlainBitmap> bitmap = PlainBitmap::Of(data, size);
    return bitmap ? bitmap->ToImage() : QImage();
}

namespace {

QImage DecodeSkinPicture(const QString& path, const QByteArray& format) {
    QImageReader reader(path, format);
    Prepare(reader);
    if (format == "jpeg") reader.setQuality(0);  // the fast decoding path is good enough for skins
    return ToCanvasFormat(reader.read());
}

}  // namespace

SkinPictureRows::SkinPictureRows(const QString& path) {
    // A missing file leaves both sources empty, so Width and Height are 0 and ToImage is null.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    const QByteArray format = PictureFormat(path);
    if (format == "bmp") {
        // Skins are mostly plain 24-bit bitmaps: converted straight from the mapped file,
        // several times faster than the general decoder, which takes every other kind.
        file_.setFileName(path);
        if (file_.open(QIODevice::ReadOnly)) {
            const qint64 size = file_.size();
            // plain_ points into this mapping, so file_ stays open for as long as the object
            // lives. When the bitmap is not plain, the file is closed and the general decoder is
            // used.
            if (uchar* data = file_.map(0, size)) plain_ = PlainBitmap::Of(data, size);
        }
        if (plain_) return;
        file_.close();
    }
    decoded_ = DecodeSkinPicture(path, format);
}

int SkinPictureRows::Width() const {
    return plain_ ? plain_->Width() : decoded_.width();
}

int SkinPictureRows::Height() const {
    return plain_ ? plain_->Height() : decoded_.height();
}

void SkinPictureRows::ReadRow(int y, int count, uint32_t* out) const {
    if (plain_)
        plain_->ReadRow(y, count, out);
    else
        std::copy(Row(decoded_, y), Row(decoded_, y) + count, out);
}

QImage SkinPictureRows::ToImage() const {
    return plain_ ? plain_->ToImage() : decoded_;
}

QImage LoadSkinPicture(const QString& path) {
    return SkinPictureRows(path).ToImage();
}

// Prefers a twin of matching size. Otherwise it enlarges the plain picture by whole pixels. The
// pixel ratio is set so that the logical size equals the plain picture's, and a missing plain
// picture gives a null image.
QImage LoadSkinPictureAt(const QString& path, int scale) {
    if (scale <= 1) return LoadSkinPicture(path);
    const QString twin = TwinFile(path, scale);
    QImage picture = twin.isEmpty() ? QImage() : LoadSkinPicture(twin);
    if (picture.isNull()) {
        picture = LoadSkinPicture(path);
        if (picture.isNull()) return picture;
        picture =
            picture.scaled(picture.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    picture.setDevicePixelRatio(scale);
    return picture;
}

QImage CopyOfArea(const QImage& picture, const QRect& r) {
    const int s = PictureScale(picture);
    // r is logical; the copy keeps the source's scale.
    QImage area = picture.copy(QRect(r.topLeft() * s, r.size() * s));
    area.setDevicePixelRatio(s);
    return area;
}

// The limits are logical, and zero or below means no limit. The picture is returned unchanged when
// nothing is cut.
QImage CutPicture(const QImage& picture, int maxWidth, int maxHeight) {
    if (picture.isNull()) return picture;
    const int s = PictureScale(picture);
    const int w = maxWidth > 0 ? std::min(picture.width(), maxWidth * s) : picture.width();
    const int h = maxHeight > 0 ? std::min(picture.height(), maxHeight * s) : picture.height();
    if (w == picture.width() && h == picture.height()) return picture;
    return picture.copy(0, 0, w, h);
}

// Returns 0 outside the picture. Otherwise it reads the top-left device pixel of the logical
// pixel.
uint32_t SampleColour(const QImage& picture, int x, int y) {
    const int s = PictureScale(picture);
    if (picture.isNull() || x < 0 || y < 0 || x * s >= picture.width() || y * s >= picture.height())
        return 0;
    return RgbToColour(Row(picture, y * s)[x * s]);
}

// Each side is offset by ScaleRound of its slant, the height and the row's distance to r.bottom.
// At r.top that distance equals the height, and it shrinks row by row towards the bottom.
void SlantedRow(const SkinRect& r, int slantLeft, int slantRight, int row, int* left, int* right) {
    const int height = r.Height();
    const int distance = r.bottom - row;
    *left = r.left + (slantLeft ? ScaleRound(slantLeft, height, distance) : 0);
    *right = r.right + (slantRight ? ScaleRound(slantRight, height, distance) : 0);
}

// Works in logical units and then emits scale device rows for each logical row. Both pictures are
// clipped, so every reported span lies inside both.
void ForEachCopyRow(const QSize& dst, const QSize& src, const SkinRect& r, int slantLeft,
                    int slantRight, int scale,
                    const std::function<void(int y, int left, int right)>& copy) {
    if (dst.isEmpty() || src.isEmpty() || r.IsEmpty() || scale < 1) return;
    const QSize d(dst.width() / scale, dst.height() / scale);
    const QSize s(src.width() / scale, src.height() / scale);
    const SkinRect c = Intersect(Clip(r, d), Clip(r, s));
    // Slanted rows may reach beyond the rectangle's sides, never beyond the pictures.
    const int minLeft = std::max(0, c.left + std::min(slantLeft, 0));
    const int maxRight = std::min({d.width(), s.width(), c.right + std::max(slantRight, 0)});
    for (int y = c.top; y < c.bottom; ++y) {
        int left = c.left, right = c.right;
        if (slantLeft || slantRight) {
            SlantedRow(r, slantLeft, slantRight, y, &left, &right);
            left = std::max(left, minLeft);
            right = std::min(right, maxRight);
        }
        if (right <= left) continue;
        // Spans are given in device pixels, left inclusive and right exclusive.
        for (int k = 0; k < scale; ++k) copy(y * scale + k, left * scale, right * scale);
    }
}

// The same positions are copied from src to dst; r is logical and the scale is taken from dst.
void CopyArea(QImage& dst, const QImage& src, const SkinRect& r, int slantLeft, int slantRight) {
    if (dst.isNull() || src.isNull()) return;
    ForEachCopyRow(dst.size(), src.size(), r, slantLeft, slantRight, PictureScale(dst),
                   [&](int y, int left, int right) {
                       std::copy(Row(src, y) + left, Row(src, y) + right, Row(dst, y) + left);
                   });
}

// Returns the source rectangle clipped to src and to the positions whose destination lands inside
// dst. With dst 100 wide, x at 90 and a source from 0 to 20, the right edge becomes 10.
SkinRect PasteArea(const QSize& dst, int x, int y, const QSize& src, const SkinRect& source) {
    const SkinRect s = Clip(source, src);
    // Keep the destination inside dst as well.
    const int dx = x - source.left, dy = y - source.top;
    return Intersect(s, {-dx, -dy, dst.width() - dx, dst.height() - dy});
}

// x, y and the source rectangle are logical and are scaled by dst's ratio before copying.
void CopyAreaTo(QImage& dst, int x, int y, const QImage& src, const SkinRect& logicalSource) {
    if (dst.isNull() || src.isNull()) return;
    const int scale = PictureScale(dst);
    x *= scale;
    y *= scale;
    const SkinRect source = ToPixels(logicalSource, scale);
    const SkinRect s = PasteArea(dst.size(), x, y, src.size(), source);
    const int dx = x - source.left, dy = y - source.top;
    for (int row = s.top; row < s.bottom; ++row)
        if (s.right > s.left)
            std::copy(Row(src, row) + s.left, Row(src, row) + s.right,
                      Row(dst, row + dy) + s.left + dx);
}

void FillArea(QImage& dst, const SkinRect& r, uint32_t colour) {
    const SkinRect c = Clip(ToPixels(r, PictureScale(dst)), dst);
    const uint32_t px = ColourToRgb(colour);
    for (int y = c.top; y < c.bottom; ++y)
        std::fill(Row(dst, y) + c.left, Row(dst, y) + c.right, px);
}

void TintArea(QImage& dst, const SkinRect& r, const QImage* colorMask, uint32_t colour, int level) {
    const SkinRect c = Clip(ToPixels(r, PictureScale(dst)), dst);
    // A level outside 0..255 becomes 100.
    const int a = (level < 0 || level > 255) ? 100 : level;
    // The mask is used only when it is at least as large as dst. Without it, pixels are tinted
    // where they are themselves dark, with every channel at or below 50.
    const bool useMask = colorMask && !colorMask->isNull() && colorMask->width() >= dst.width() &&
                         colorMask->height() >= dst.height();
    const int cr = ColourRed(colour) * a, cg = ColourGreen(colour) * a, cb = ColourBlue(colour) * a;
    const int keep = 255 - a;
    for (int y = c.top; y < c.bottom; ++y) {
        uint32_t* row = Row(dst, y);
        const uint32_t* mask = useMask ? Row(*colorMask, y) : nullptr;
        for (int x = c.left; x < c.right; ++x) {
            const uint32_t p = row[x];
            const int r0 = (p >> 16) & 0xFF, g0 = (p >> 8) & 0xFF, b0 = p & 0xFF;
            bool tint;
            if (mask) {
                const uint32_t m = mask[x];
                tint = ((m >> 16) & 0xFF) <= 10 && ((m >> 8) & 0xFF) <= 10 && (m & 0xFF) <= 10;
            } else {
                tint = r0 <= 50 && g0 <= 50 && b0 <= 50;
            }
            if (!tint) continue;
            // Each channel becomes (colour × a + old × (255 − a)) / 256. For red 255 over black at
            // a = 100, that is 25500 / 256 = 99.
            const uint32_t nr = static_cast<uint32_t>((cr + keep * r0) / 256);
            const uint32_t ng = static_cast<uint32_t>((cg + keep * g0) / 256);
            const uint32_t nb = static_cast<uint32_t>((cb + keep * b0) / 256);
            row[x] = 0xFF000000u | (nr << 16) | (ng << 8) | nb;
        }
    }
}

void RainbowArea(QImage& dst, const SkinRect& logical) {
    if (logical.IsEmpty()) return;
    // The spectrum runs across the pixels, so it is as smooth as the picture allows.
    const SkinRect r = ToPixels(logical, PictureScale(dst));
    const SkinRect c = Clip(r, dst);
    if (c.IsEmpty()) return;
    // The spectrum is built across the whole unclipped width, so clipping does not shift the
    // colours.
    std::vector<uint32_t> spectrum(static_cast<size_t>(r.Width()));
    // The counter climbs 0..255 three times across the width: red to blue, blue to green, then
    // green to red. A width of 768 steps by 1.
    const float step = 768.0f / static_cast<float>(r.Width());
    float counter = 0.0f;
    int third = 0;
    for (uint32_t& px : spectrum) {
        const int v = std::clamp(static_cast<int>(counter), 0, 255);
        int red = 0, green = 0, blue = 0;
        switch (third % 3) {
            case 0:
                red = 255 - v;
                blue = v;
                break;
            case 1:
                blue = 255 - v;
                green = v;
                break;
            default:
                green = 255 - v;
                red = v;
                break;
        }
        px = 0xFF000000u | (static_cast<uint32_t>(red) << 16) |
             (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
        counter += step;
        if (counter > 255.0f) {
            counter -= 255.0f;
            ++third;
        }
    }
    for (int y = c.top; y < c.bottom; ++y)
        std::copy(spectrum.begin() + (c.left - r.left), spectrum.begin() + (c.right - r.left),
                  Row(dst, y) + c.left);
}

void RecolourWhiteArea(QImage& dst, const SkinRect& r, uint32_t colour) {
    const SkinRect c = Clip(ToPixels(r, PictureScale(dst)), dst);
    const uint32_t px = ColourToRgb(colour);
    for (int y = c.top; y < c.bottom; ++y) {
        uint32_t* row = Row(dst, y);
        for (int x = c.left; x < c.right; ++x) {
            const uint32_t p = row[x];
            // Only near-white pixels, with every channel at 230 or above, take the new colour.
            if (((p >> 16) & 0xFF) >= 230 && ((p >> 8) & 0xFF) >= 230 && (p & 0xFF) >= 230)
                row[x] = px;
        }
    }
}

// src's pixels are drawn one to one at the logical position x, y, and those matching the key
// colour are skipped. The clip is logical.
void DrawKeyed(QImage& dst, int x, int y, const QImage& src, uint32_t keyColour,
               const SkinRect& clip) {
    if (src.isNull()) return;
    const int s = PictureScale(dst);
    x *= s;
    y *= s;
    const SkinRect c =
        Intersect(Clip(ToPixels(clip, s), dst), {x, y, x + src.width(), y + src.height()});
    const uint32_t key = ColourToRgb(keyColour);
    for (int row = c.top; row < c.bottom; ++row) {
        const uint32_t* s = Row(src, row - y);
        uint32_t* d = Row(dst, row);
        for (int col = c.left; col < c.right; ++col)
            if (!SameRgb(s[col - x], key)) d[col] = s[col - x];
    }
}

void FrameArea(QImage& dst, const SkinRect& r, int thickness, uint32_t colour) {
    if (r.IsEmpty()) return;
    // The thickness is limited to the rectangle's size, and the side strips start below the top
    // strip and end above the bottom strip so no pixel is filled twice.
    const int t = std::min({thickness, r.Width(), r.Height()});
    FillArea(dst, {r.left, r.top, r.right, r.top + t}, colour);
    FillArea(dst, {r.left, r.bottom - t, r.right, r.bottom}, colour);
    FillArea(dst, {r.left, r.top + t, r.left + t, r.bottom - t}, colour);
    FillArea(dst, {r.right - t, r.top + t, r.right, r.bottom - t}, colour);
}

namespace {

// Runs of one row as [begin, end) column pairs.
template <typename Keep>
void RowRuns(const uint32_t* row, int width, Keep keep, std::vector<int>& runs) {
    runs.clear();
    int x = 0;
    while (x < width) {
        while (x < width && !keep(row[x])) ++x;
        if (x >= width) break;
        const int begin = x;
        while (x < width && keep(row[x])) ++x;
        runs.push_back(begin);
        runs.push_back(x);
    }
}

// One band per group of equal consecutive rows keeps the region small.
QRegion RegionOfRuns(const std::vector<std::vector<int>>& rowRuns) {
    QRegion region;
    std::vector<QRect> rects;
    size_t bandTop = 0;
    auto closeBand = [&](size_t bottom) {
        const std::vector<int>& runs = rowRuns[bandTop];
        for (size_t k = 0; k + 1 < runs.size(); k += 2)
            rects.emplace_back(runs[k], static_cast<int>(bandTop), runs[k + 1] - runs[k],
                               static_cast<int>(bottom - bandTop));
    };
    for (size_t y = 1; y < rowRuns.size(); ++y) {
        if (rowRuns[y] == rowRuns[bandTop]) continue;
        closeBand(y);
        bandTop = y;
    }
    if (!rowRuns.empty()) closeBand(rowRuns.size());
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

template <typename Keep>
QRegion RegionWhere(const QImage& picture, Keep keep) {
    if (picture.isNull()) return QRegion();
    // The region is in logical pixels.
    const QSize size = LogicalSize(picture);
    std::vector<std::vector<int>> rowRuns(static_cast<size_t>(size.height()));
    std::vector<uint32_t> buffer;
    for (int y = 0; y < size.height(); ++y)
        RowRuns(LogicalRow(picture, y, buffer), size.width(), keep,
                rowRuns[static_cast<size_t>(y)]);
    return RegionOfRuns(rowRuns);
}

}  // namespace

QRegion RegionOutsideColour(const QImage& picture, uint32_t keyColour, int bitsPerPixel) {
    const uint32_t key = ColourToRgb(keyColour);
    if (bitsPerPixel == 16) {
        // 5-5-5 pixels: only the top five bits of each channel were stored.
        const uint32_t key5 = key & 0x00F8F8F8u;
        return RegionWhere(picture, [key5](uint32_t p) { return (p & 0x00F8F8F8u) != key5; });
    }
    return RegionWhere(picture, [key](uint32_t p) { return !SameRgb(p, key); });
}

QRegion RegionOfColour(const QImage& picture, uint32_t keyColour) {
    const uint32_t key = ColourToRgb(keyColour);
    return RegionWhere(picture, [key](uint32_t p) { return SameRgb(p, key); });
}

namespace {

// A 64-bit hash of a row, in four independent lanes so that it runs at memory speed.
uint64_t RowHash(const uint32_t* row, int width) {
    constexpr uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;
    uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                        static_cast<uint64_t>(width)};
    int x = 0;
    for (; x + 4 <= width; x += 4)
        for (int k = 0; k < 4; ++k) lane[k] = (lane[k] ^ row[x + k]) * kMultiplier;
    for (; x < width; ++x) lane[0] = (lane[0] ^ row[x]) * kMultiplier;
    uint64_t h = 0;
    for (const uint64_t l : lane) h = (h ^ (l >> 29) ^ l) * kMultiplier;
    return h;
}

}  // namespace

QRegion ColourRegionCache::Of(const QImage& picture, uint32_t keyColour) {
    // A null picture resets the cache.
    if (picture.isNull()) {
        *this = ColourRegionCache();
        return QRegion();
    }
    // Row hashes are compared only when the size and key colour match the last call; otherwise
    // every row is scanned again. The region is always rebuilt from all the runs.
    const bool known = size_ == picture.size() && key_ == keyColour;
    // Any change to a picture's pixels gives it a new key.
    if (known && imageKey_ == picture.cacheKey()) return region_;
    const uint32_t key = ColourToRgb(keyColour);
    const auto keep = [key](uint32_t p) { return SameRgb(p, key); };
    const QSize logical = LogicalSize(picture);
    const size_t height = static_cast<size_t>(logical.height());
    runs_.resize(height);
    hashes_.resize(height);
    std::vector<uint32_t> buffer;
    // Only the rows that changed since the last picture are looked at again. Holding row
    // hashes rather than the picture keeps the canvas unshared, so drawing never copies it.
    for (size_t y = 0; y < height; ++y) {
        const uint32_t* row = LogicalRow(picture, static_cast<int>(y), buffer);
        const uint64_t hash = RowHash(row, logical.width());
        if (known && hash == hashes_[y]) continue;
        hashes_[y] = hash;
        RowRuns(row, logical.width(), keep, runs_[y]);
    }
    size_ = picture.size();
    key_ = keyColour;
    imageKey_ = picture.cacheKey();
    region_ = RegionOfRuns(runs_);
    return region_;
}

// Reads bits per pixel from header bytes 28 and 29 when the file starts with BM, and otherwise
// assumes 24. The plain bitmap reader is tried before the general bmp decoder. Returns false, with
// the region untouched, when the file can't be opened or decoded.
bool LoadMaskRegion(const QString& path, uint32_t keyColour, QRegion* region) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    int bitsPerPixel = 24;
    if (bytes.size() >= 30 && bytes.startsWith("BM"))
        bitsPerPixel = static_cast<uint8_t>(bytes[28]) | (static_cast<uint8_t>(bytes[29]) << 8);
    QImage picture =
        ReadPlainBitmap(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    if (picture.isNull()) picture = ToCanvasFormat(QImage::fromData(bytes, "bmp"));
    if (picture.isNull()) return false;
    *region = RegionOutsideColour(picture, keyColour, bitsPerPixel);
    return true;
}

}  // namespace z310
