// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

namespace z310 {
namespace {

QImage Pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 37 & 0xFF, y * 11 & 0xFF, x ^ y));
    return img;
}

QByteArray Bitmap(const QImage& img) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");  // 24 bits a pixel, bottom-up
    return bytes;
}

// The same file stored top-down: negative height, rows in reading order.
QByteArray TopDown(const QByteArray& bottomUp, int w, int h) {
    QByteArray bytes = bottomUp;
    // The BMP file header keeps the offset of the pixel rows in bytes 10 to 13, little-endian;
    // reading only the low two bytes is enough for the small pictures made here.
    const int offset = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
    // Each stored row is padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in
    // 16, and 13 pixels take 39 bytes and are stored in 40.
    const int stride = (w * 3 + 3) / 4 * 4;
    // Output row y is filled from stored row h-1-y. The rows are copied from the untouched
    // bottomUp bytes, so a row already swapped is never read again as a source.
    for (int y = 0; y < h; ++y)
        bytes.replace(offset + y * stride, stride,
                      bottomUp.mid(offset + (h - 1 - y) * stride, stride));
    // The height is a signed 32-bit field at byte 22 of the info header, and a negative height
    // marks the rows as stored top-down.
    const int32_t negative = -h;
    std::memcpy(bytes.data() + 22, &negative, 4);
    return bytes;
}

QImage ThroughTheGeneralDecoder(const QString& path) {
    // Automatic format detection is off, so the file is decoded as BMP whatever its contents. The
    // result is converted to RGB32, the format the fast path returns, so whole pictures compare
    // pixel for pixel. A failed read stays null.
    QImageReader reader(path, "bmp");
    reader.setAutoDetectImageFormat(false);
    const QImage img = reader.read();
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

// Whatever the file, the fast path reads what the general decoder reads.
TEST(LoadSkinPicture, ReadsBitmapsAsTheGeneralDecoderDoes) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
        bool whole = true;  // the general decoder leaves the rows missing in a file unset
    };
    std::vector<Case> cases;
    // Widths 1, 2, 3, 4, 5 and 13 give rows of 3, 6, 9, 12, 15 and 39 bytes, padded by 1, 2, 3, 0,
    // 1 and 1 bytes, so every amount of padding is covered.
    for (const int w : {1, 2, 3, 4, 5, 13}) cases.push_back({"bottom-up", Bitmap(Pattern(w, 7))});
    cases.push_back({"top-down", TopDown(Bitmap(Pattern(5, 6)), 5, 6)});
    // With 9 pixels a row takes 27 bytes, stored in 28. Cutting 20 bytes off the end leaves the
    // last stored row incomplete, so only nullness and size are compared for this case.
    QByteArray truncated = Bitmap(Pattern(9, 9));
    truncated.chop(20);
    cases.push_back({"truncated", truncated, false});
    QImage indexed = Pattern(6, 4).convertToFormat(QImage::Format_Indexed8);
    cases.push_back({"8-bit", Bitmap(indexed)});
    // The first 54 bytes are the 14-byte file header and the 40-byte info header, with no pixel
    // rows after them.
    cases.push_back({"header only", Bitmap(Pattern(3, 3)).left(54)});
    // The text starts with the two-byte BMP signature, so only the rest of the header can reject
    // it.
    cases.push_back({"not a bitmap", QByteArray("BMnot really a bitmap at all, just some text")});
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString path = dir.filePath(QString::number(i) + ".bmp");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cases[i].bytes);
        f.close();
        const QImage expected = ThroughTheGeneralDecoder(path);
        const QImage got = LoadSkinPicture(path);
        // Both readers must agree on failure, whichever case it is.
        EXPECT_EQ(got.isNull(), expected.isNull()) << cases[i].what;
        if (!expected.isNull()) {
            EXPECT_EQ(got.format(), QImage::Format_RGB32) << cases[i].what;
            EXPECT_EQ(got.size(), expected.size()) << cases[i].what;
            if (cases[i].whole) {
                EXPECT_EQ(got, expected) << cases[i].what << ' ' << got.width();
            }
        }
    }
}

// The plain reader takes raw bytes and their length, and must give exactly the source picture in
// both row orders. A width of 13 exercises row padding.
TEST(LoadSkinPicture, PlainBitmapsAreReadStraight) {
    const QImage img = Pattern(13, 5);
    const QByteArray bytes = Bitmap(img);
    EXPECT_EQ(ReadPlainBitmap(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()),
              img);
    const QByteArray down = TopDown(bytes, 13, 5);
    EXPECT_EQ(ReadPlainBitmap(reinterpret_cast<const uchar*>(down.constData()), down.size()), img);
    EXPECT_TRUE(ReadPlainBitmap(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size() - 1)
                    .isNull());  // one byte short: left to the general decoder
}

}  // namespace
}  // namespace z310
