#include "skin/skin_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace z310 {

namespace {

inline uint32_t* Row(QImage& img, int y) {
    return reinterpret_cast<uint32_t*>(img.scanLine(y));
}
inline const uint32_t* Row(const QImage& img, int y) {
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y));
}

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
    return ((a ^ b) & 0x00FFFFFFu) == 0;
}

QImage ToCanvasFormat(QImage img) {
    if (img.isNull() || img.width() <= 0 || img.height() <= 0) return QImage();
    // Any alpha is dropped, as converting to 24 bits does.
    return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage LoadSkinPicture(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return QImage();
    const QString lower = path.toLower();
    const bool jpeg =
        lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"));
    QImageReader reader(path, jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("bmp"));
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    if (jpeg) reader.setQuality(0);  // the fast decoding path is good enough for skins
    return ToCanvasFormat(reader.read());
}

QImage CutPicture(const QImage& picture, int maxWidth, int maxHeight) {
    if (picture.isNull()) return picture;
    const int w = maxWidth > 0 ? std::min(picture.width(), maxWidth) : picture.width();
    const int h = maxHeight > 0 ? std::min(picture.height(), maxHeight) : picture.height();
    if (w == picture.width() && h == picture.height()) return picture;
    return picture.copy(0, 0, w, h);
}

uint32_t SampleColour(const QImage& picture, int x, int y) {
    if (picture.isNull() || x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return 0;
    return RgbToColour(Row(picture, y)[x]);
}

void SlantedRow(const SkinRect& r, int slantLeft, int slantRight, int row, int* left, int* right) {
    const int height = r.Height();
    const int distance = r.bottom - row;
    *left = r.left + (slantLeft ? ScaleRound(slantLeft, height, distance) : 0);
    *right = r.right + (slantRight ? ScaleRound(slantRight, height, distance) : 0);
}

void ForEachCopyRow(const QSize& dst, const QSize& src, const SkinRect& r, int slantLeft,
                    int slantRight, const std::function<void(int y, int left, int right)>& copy) {
    if (dst.isEmpty() || src.isEmpty() || r.IsEmpty()) return;
    const SkinRect c = Intersect(Clip(r, dst), Clip(r, src));
    // Slanted rows may reach beyond the rectangle's sides, never beyond the pictures.
    const int minLeft = std::max(0, c.left + std::min(slantLeft, 0));
    const int maxRight = std::min({dst.width(), src.width(), c.right + std::max(slantRight, 0)});
    for (int y = c.top; y < c.bottom; ++y) {
        int left = c.left, right = c.right;
        if (slantLeft || slantRight) {
            SlantedRow(r, slantLeft, slantRight, y, &left, &right);
            left = std::max(left, minLeft);
            right = std::min(right, maxRight);
        }
        if (right > left) copy(y, left, right);
    }
}

void CopyArea(QImage& dst, const QImage& src, const SkinRect& r, int slantLeft, int slantRight) {
    if (dst.isNull() || src.isNull()) return;
    ForEachCopyRow(dst.size(), src.size(), r, slantLeft, slantRight,
                   [&](int y, int left, int right) {
                       std::copy(Row(src, y) + left, Row(src, y) + right, Row(dst, y) + left);
                   });
}

SkinRect PasteArea(const QSize& dst, int x, int y, const QSize& src, const SkinRect& source) {
    const SkinRect s = Clip(source, src);
    // Keep the destination inside dst as well.
    const int dx = x - source.left, dy = y - source.top;
    return Intersect(s, {-dx, -dy, dst.width() - dx, dst.height() - dy});
}

void CopyAreaTo(QImage& dst, int x, int y, const QImage& src, const SkinRect& source) {
    if (dst.isNull() || src.isNull()) return;
    const SkinRect s = PasteArea(dst.size(), x, y, src.size(), source);
    const int dx = x - source.left, dy = y - source.top;
    for (int row = s.top; row < s.bottom; ++row)
        if (s.right > s.left)
            std::copy(Row(src, row) + s.left, Row(src, row) + s.right,
                      Row(dst, row + dy) + s.left + dx);
}

void FillArea(QImage& dst, const SkinRect& r, uint32_t colour) {
    const SkinRect c = Clip(r, dst);
    const uint32_t px = ColourToRgb(colour);
    for (int y = c.top; y < c.bottom; ++y)
        std::fill(Row(dst, y) + c.left, Row(dst, y) + c.right, px);
}

void TintArea(QImage& dst, const SkinRect& r, const QImage* colorMask, uint32_t colour, int level) {
    const SkinRect c = Clip(r, dst);
    const int a = (level < 0 || level > 255) ? 100 : level;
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
            const uint32_t nr = static_cast<uint32_t>((cr + keep * r0) / 256);
            const uint32_t ng = static_cast<uint32_t>((cg + keep * g0) / 256);
            const uint32_t nb = static_cast<uint32_t>((cb + keep * b0) / 256);
            row[x] = 0xFF000000u | (nr << 16) | (ng << 8) | nb;
        }
    }
}

void RainbowArea(QImage& dst, const SkinRect& r) {
    if (r.IsEmpty()) return;
    const SkinRect c = Clip(r, dst);
    if (c.IsEmpty()) return;
    std::vector<uint32_t> spectrum(static_cast<size_t>(r.Width()));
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
    const SkinRect c = Clip(r, dst);
    const uint32_t px = ColourToRgb(colour);
    for (int y = c.top; y < c.bottom; ++y) {
        uint32_t* row = Row(dst, y);
        for (int x = c.left; x < c.right; ++x) {
            const uint32_t p = row[x];
            if (((p >> 16) & 0xFF) >= 230 && ((p >> 8) & 0xFF) >= 230 && (p & 0xFF) >= 230)
                row[x] = px;
        }
    }
}

void DrawKeyed(QImage& dst, int x, int y, const QImage& src, uint32_t keyColour,
               const SkinRect& clip) {
    if (src.isNull()) return;
    const SkinRect c = Intersect(Clip(clip, dst), {x, y, x + src.width(), y + src.height()});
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
    std::vector<std::vector<int>> rowRuns(static_cast<size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        RowRuns(Row(picture, y), picture.width(), keep, rowRuns[static_cast<size_t>(y)]);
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

QRegion ColourRegionCache::Of(const QImage& picture, uint32_t keyColour) {
    if (picture.isNull()) {
        *this = ColourRegionCache();
        return QRegion();
    }
    const uint32_t key = ColourToRgb(keyColour);
    const auto keep = [key](uint32_t p) { return SameRgb(p, key); };
    const bool known = !last_.isNull() && last_.size() == picture.size() && key_ == keyColour;
    if (known && last_.constBits() == picture.constBits()) return region_;
    runs_.resize(static_cast<size_t>(picture.height()));
    const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(picture.width());
    // Only the rows that changed since the last picture are looked at again.
    for (int y = 0; y < picture.height(); ++y)
        if (!known || std::memcmp(Row(picture, y), Row(last_, y), rowBytes) != 0)
            RowRuns(Row(picture, y), picture.width(), keep, runs_[static_cast<size_t>(y)]);
    last_ = picture;
    key_ = keyColour;
    region_ = RegionOfRuns(runs_);
    return region_;
}

bool LoadMaskRegion(const QString& path, uint32_t keyColour, QRegion* region) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    int bitsPerPixel = 24;
    if (bytes.size() >= 30 && bytes.startsWith("BM"))
        bitsPerPixel = static_cast<uint8_t>(bytes[28]) | (static_cast<uint8_t>(bytes[29]) << 8);
    const QImage picture = ToCanvasFormat(QImage::fromData(bytes, "bmp"));
    if (picture.isNull()) return false;
    *region = RegionOutsideColour(picture, keyColour, bitsPerPixel);
    return true;
}

}  // namespace z310
