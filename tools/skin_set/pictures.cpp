// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "pictures.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include "style.h"
#include "windows.h"

namespace z310::skingen {

namespace {

// This is a linear search by file name. It returns the first match, or nullptr when no window has
// that file.
const Window* FindWindow(const std::vector<Window>& windows, const QString& file) {
    for (const Window& w : windows)
        if (w.file == file) return &w;
    return nullptr;
}

// An element as it looks in one state of its window, background included.
QImage Cut(const Window& w, const QString& element, State s, int scale) {
    // The whole window is rendered in that state and then cropped to the element's rectangle
    // scaled. At scale 2 the rectangle (30, 468, 48, 32) becomes (60, 936, 96, 64). Each call
    // renders the window again.
    const QRect r = w.RectOf(element);
    return RenderState(w, s, scale).copy(QRect(r.topLeft() * scale, r.size() * scale));
}

// Thumbs are drawn with soft edges over the usual card colour; what stays mostly clear
// becomes the key colour the engine skips.
QImage Flatten(const QImage& argb) {
    // The output has no alpha. A pixel under half opacity becomes kKey, and any other pixel is its
    // colour mixed with kCard by its alpha, so the soft edges blend into the card.
    QImage out(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            out.setPixelColor(
                x, y,
                c.alpha() < 128
                    ? colour::kKey
                    : Mix(colour::kCard, QColor(c.red(), c.green(), c.blue()), c.alphaF()));
        }
    return out;
}

// A knob pointing up, 15 x 21, one clear column at each side for the sampled key colour.
QImage UpThumb(bool enabled, int scale) {
    // The device pixel ratio lets the painter work in logical 15 x 21 units at every scale. The
    // body path stays within x 1.6 to 13.4, which leaves the clear side columns.
    QImage img(QSize(kThumbShort, kThumbLong) * scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath body;
    body.moveTo(7.5, 0.6);
    body.lineTo(13.4, 5.2);
    body.lineTo(13.4, 18.2);
    body.quadTo(13.4, 20.4, 11.2, 20.4);
    body.lineTo(3.8, 20.4);
    body.quadTo(1.6, 20.4, 1.6, 18.2);
    body.lineTo(1.6, 5.2);
    body.closeSubpath();
    // The gradient runs left to right, light to dark. The 2 x 9 accent grip is centred on the
    // knob's point at x 7.5.
    QLinearGradient g(0, 0, kThumbShort, 0);
    g.setColorAt(0, enabled ? QColor(0xF0, 0xF2, 0xF4) : QColor(0x5E, 0x62, 0x69));
    g.setColorAt(1, enabled ? QColor(0xA8, 0xAD, 0xB4) : QColor(0x45, 0x48, 0x4E));
    p.setPen(QPen(QColor(0x0C, 0x0D, 0x10), 1));
    p.setBrush(g);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? colour::kAccent : QColor(0x33, 0x36, 0x3B));
    p.drawRoundedRect(QRectF(6.5, 8, 2, 9), 1, 1);
    p.end();
    return img;
}

bool WriteThumbs(const QString& folder, bool enabled) {
    // The disabled set is written under the same names with "_dis" added.
    const QString suffix = enabled ? QString() : QStringLiteral("_dis");
    // All four directions come from the one up-pointing knob. Down is a vertical mirror, and left
    // and right are quarter turns either way.
    const std::pair<const char*, QTransform> thumbs[] = {
        {"scroll_arrow_up", QTransform()},
        {"scroll_arrow_down", QTransform().scale(1, -1)},
        {"scroll_arrow_left", QTransform().rotate(-90)},
        {"scroll_arrow_right", QTransform().rotate(90)},
    };
    for (const auto& [name, turn] : thumbs) {
        // turn = turn copies the structured binding into the lambda, because C++17 does not let a
        // lambda capture a structured binding directly.
        const auto draw = [enabled, turn = turn](int scale) {
            return Flatten(UpThumb(enabled, scale).transformed(turn));
        };
        // Writing stops at the first direction that fails to save.
        if (!SaveTwins(draw, folder + '/' + name + suffix + ".bmp")) return false;
    }
    return true;
}

enum class Cell { FirstArrow, SecondArrow, Thumb, Track };

// One cell of a vertical bar; horizontal cells are the same turned by a quarter.
QImage VerticalCell(Cell cell, int state, int scale) {
    QImage img = ScaledCanvas(QSize(kScrollCell, kScrollCell), scale);
    const QColor track[] = {QColor(0x10, 0x12, 0x15), QColor(0x14, 0x17, 0x1B),
                            QColor(0x19, 0x1C, 0x21)};
    img.fill(track[state]);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The 1 px line on the left column becomes the top border once the cell is turned for the
    // horizontal bar.
    p.fillRect(QRect(0, 0, 1, kScrollCell), QColor(0x22, 0x25, 0x2B));
    const QColor glyph[] = {colour::kGlyph, colour::kGlyphHover, Qt::white};
    switch (cell) {
        case Cell::Track: break;
        case Cell::FirstArrow:
        case Cell::SecondArrow: {
            // Only state 2 draws the accent square behind the arrow.
            if (state == 2) {
                p.setPen(Qt::NoPen);
                p.setBrush(colour::kAccentDark);
                p.drawRoundedRect(QRectF(2, 2, 14, 14), 2, 2);
            }
            const bool up = cell == Cell::FirstArrow;
            QPainterPath chevron;
            // For FirstArrow the points run (5,11), (9,7), (13,11), which makes a chevron with its
            // tip at the top. SecondArrow swaps the y values so it points down.
            chevron.moveTo(5, up ? 11 : 7);
            chevron.lineTo(9, up ? 7 : 11);
            chevron.lineTo(13, up ? 11 : 7);
            p.setPen(QPen(glyph[state], 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(chevron);
            break;
        }
        case Cell::Thumb: {
            // Rows 4..13 are alike: the engine stretches them over a long thumb.
            const QColor fill[] = {QColor(0x3C, 0x41, 0x49), QColor(0x56, 0x5C, 0x66),
                                   colour::kAccent};
            p.setPen(QPen(QColor(0x0A, 0x0B, 0x0D), 1));
            p.setBrush(fill[state]);
            p.drawRoundedRect(QRectF(4.5, 1.5, 10, 15), 3.5, 3.5);
            break;
        }
    }
    p.end();
    return img;
}

// The picture is taken by value and painted over, so the caller's image is unchanged. The badge is
// a pill whose corner radius is half its height, filled with the accent and outlined in kBase.
QImage Badged(QImage picture, const QRect& badge) {
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour::kBase, 1.5));
    p.setBrush(colour::kAccent);
    p.drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), badge.height() / 2.0,
                      badge.height() / 2.0);
    return picture;
}

QImage DevicePicture(const Window& keyboard, QSize size, int scale) {
    QImage kb = RenderState(keyboard, State::Normal, scale);
    // Only pixels whose mask red value is at most 10 get the rainbow.
    const QImage mask = keyboard.colorMask(keyboard, scale);
    // A rainbow across the keys, the way the keyboard shows off its lighting.
    for (int y = 0; y < kb.height(); ++y)
        for (int x = 0; x < kb.width(); ++x)
            if (qRed(mask.pixel(x, y)) <= 10) {
                const QColor tint =
                    QColor::fromHsvF(std::fmod(0.95 + 0.8 * x / kb.width(), 1.0), 0.85, 1.0);
                kb.setPixelColor(x, y, Mix(kb.pixelColor(x, y), tint, 0.62));
            }
    QImage out(size * scale, QImage::Format_RGB32);
    out.fill(colour::kWell);
    // Scaled down from the drawing at the same scale, so that the twin is sharp as well.
    QImage scaled =
        kb.scaled((size - QSize(6, 4)) * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(1);  // placed pixel for pixel
    QPainter p(&out);
    p.drawImage((out.width() - scaled.width()) / 2, (out.height() - scaled.height()) / 2, scaled);
    return out;
}

QImage IconPicture(int size, bool plugged) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // s is the size of one unit of a 32 px design, so s is 1 at 32 px and 8 at 256 px. Pen widths
    // are kept at 1 px or more at the small sizes.
    const double s = size / 32.0;
    p.setPen(QPen(colour::kEdge, std::max(1.0, s)));
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, QColor(0x26, 0x29, 0x30));
    g.setColorAt(1, QColor(0x12, 0x14, 0x17));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5 * s + 0.5, 0.5 * s + 0.5, size - s - 1, size - s - 1), 6 * s,
                      6 * s);
    PaintEmblem(p, QRect(QPointF(4 * s, 4 * s).toPoint(), QSize(qRound(24 * s), qRound(24 * s))));
    if (!plugged) {
        // Greyed out, with a small red cross on the corner.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(img.rect(), QColor(0x2C, 0x2F, 0x34, 190));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The dot starts at half the size and is 0.44 of it across, so it ends at 0.94 of the
        // size, in the lower right corner.
        const QRectF dot(size * 0.5, size * 0.5, size * 0.44, size * 0.44);
        p.setPen(QPen(QColor(0x10, 0x12, 0x16), std::max(1.0, 1.5 * s)));
        p.setBrush(colour::kAccent);
        p.drawEllipse(dot);
        p.setPen(QPen(Qt::white, std::max(1.2, 2 * s), Qt::SolidLine, Qt::RoundCap));
        // The cross's arms stop 30% of the dot's width in from its bounding corners.
        const double in = dot.width() * 0.3;
        p.drawLine(dot.topLeft() + QPointF(in, in), dot.bottomRight() - QPointF(in, in));
        p.drawLine(dot.topRight() + QPointF(-in, in), dot.bottomLeft() + QPointF(in, -in));
    }
    p.end();
    return img;
}

void PutU16(QByteArray& b, int v) {
    // The low byte comes first, so 300 is written as 0x2C, 0x01.
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void PutU32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

// One icon image as a 32-bit device-independent bitmap with its transparency mask.
QByteArray IconBitmap(const QImage& img) {
    const int w = img.width(), h = img.height();
    // Each mask row is padded to a multiple of 4 bytes. A width of 24 gives (55 / 32) * 4 = 4
    // bytes.
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray b;
    PutU32(b, 40);
    PutU32(b, quint32(w));
    PutU32(b, quint32(2 * h));
    PutU16(b, 1);
    PutU16(b, 32);
    PutU32(b, 0);
    PutU32(b, quint32(w * h * 4 + maskStride * h));
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    // Rows are written bottom-up, and each pixel as blue, green, red, alpha.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            b.append(char(qBlue(c)));
            b.append(char(qGreen(c)));
            b.append(char(qRed(c)));
            b.append(char(qAlpha(c)));
        }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, 0);
        for (int x = 0; x < w; ++x)
            if (qAlpha(img.pixel(x, y)) < 128) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        b.append(row);
    }
    return b;
}

// The file is a 6-byte header (reserved 0, type 1, count), then one 16-byte entry per size, then
// the bitmaps in the same order.
bool WriteIcon(const QString& path, bool plugged) {
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    std::vector<QByteArray> images;
    for (int s : sizes) images.push_back(IconBitmap(IconPicture(s, plugged)));
    QByteArray file;
    PutU16(file, 0);
    PutU16(file, 1);
    PutU16(file, int(images.size()));
    // The first bitmap starts after the header and the entries: 6 + 16 * 7 = 118 bytes. Each
    // entry's offset is advanced by the size of the bitmap before it.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // A width or height byte of 0 stands for 256, since 256 does not fit in a byte.
        file.append(char(sizes[i] == 256 ? 0 : sizes[i]));
        file.append(char(sizes[i] == 256 ? 0 : sizes[i]));
        file.append(char(0));
        file.append(char(0));
        PutU16(file, 1);
        PutU16(file, 32);
        PutU32(file, quint32(images[i].size()));
        PutU32(file, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& img : images) file.append(img);
    QFile out(path);
    // Writing fails if the file cannot be opened or if fewer bytes are written than the file
    // holds.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size();
}

}  // namespace

bool WriteThumbPictures(const QString& skinsFolder) {
    return WriteThumbs(skinsFolder, true) && WriteThumbs(skinsFolder, false);
}

QImage ScrollBarSheet(int scale) {
    // The sheet is 8 cells wide and 3 high. Columns 0 to 3 hold the vertical first arrow, second
    // arrow, thumb and track. Columns 4 to 7 hold the same for the horizontal bar. Rows are the
    // states 0 to 2.
    QImage sheet = ScaledCanvas(QSize(8 * kScrollCell, 3 * kScrollCell), scale);
    QPainter p(&sheet);
    const Cell order[] = {Cell::FirstArrow, Cell::SecondArrow, Cell::Thumb, Cell::Track};
    // Horizontal cells are vertical ones turned a quarter clockwise, which puts the border
    // line on top and turns the down arrow into the left one.
    const Cell turned[] = {Cell::SecondArrow, Cell::FirstArrow, Cell::Thumb, Cell::Track};
    for (int state = 0; state < 3; ++state)
        for (int c = 0; c < 4; ++c) {
            p.drawImage(c * kScrollCell, state * kScrollCell, VerticalCell(order[c], state, scale));
            QImage across =
                VerticalCell(turned[c], state, scale).transformed(QTransform().rotate(90));
            // The turned cell is given the sheet's pixel ratio so that it is drawn at one cell's
            // logical size, like the vertical cell beside it.
            across.setDevicePixelRatio(scale);
            p.drawImage((c + 4) * kScrollCell, state * kScrollCell, across);
        }
    p.end();
    return sheet;
}

bool WriteScrollBarSheet(const QString& skinsFolder) {
    // ScrollBarSheet itself is passed as the drawing function for each scale.
    return SaveTwins(ScrollBarSheet, skinsFolder + "/ScrollBar.bmp");
}

bool WriteElementPictures(const std::vector<Window>& windows, const QString& skinsFolder) {
    const Window* main = FindWindow(windows, "skin_main.ini");
    const Window* manager = FindWindow(windows, "skin_macro_manager.ini");
    const Window* sync = FindWindow(windows, "skin_synchronize.ini");
    const Window* keyboard = FindWindow(windows, "Z310/skin_keyboard.ini");
    // All four windows are needed, and nothing is written when any one of them is missing.
    if (!main || !manager || !sync || !keyboard) return false;

    const Element* tool = main->Find("Update Tool");
    // The badge is moved into the button's own coordinates. The text area (1055, 3, 15, 12) minus
    // the button's corner (1042, 3) becomes (13, 0, 15, 12).
    const QRect badge = tool->textArea->translated(-tool->rect.topLeft());
    const std::pair<const char*, State> states[] = {
        {"normal", State::Normal}, {"over", State::Over}, {"down", State::Down}};
    const auto cut = [](const Window* w, const char* element, State state) {
        return [w, element, state](int scale) { return Cut(*w, element, state, scale); };
    };
    // Each state writes three pictures: the plain update button, its "-1" copy with the badge, and
    // the sync window's "red_caption".
    for (const auto& [suffix, state] : states) {
        const auto plain = cut(main, "Update Tool", state);
        // The badged picture is drawn from the plain one at the same scale, so both pictures of a
        // pair match pixel for pixel outside the badge.
        const auto badged = [&plain, badge](int scale) {
            QImage picture = plain(scale);
            picture.setDevicePixelRatio(scale);
            return Badged(picture, badge);
        };
        if (!SaveTwins(plain, skinsFolder + "/Main_UpdateToolButton_" + suffix + ".bmp") ||
            !SaveTwins(badged, skinsFolder + "/Main_UpdateToolButton-1_" + suffix + ".bmp") ||
            !SaveTwins(cut(sync, "red_caption", state),
                       skinsFolder + "/colorEx_choice_UD_" + suffix + ".bmp"))
            return false;
    }
    // The size comes from "Device Image" (120 x 40), so DevicePicture fits the keyboard into 114 x
    // 36 inside that size.
    const auto device = [keyboard, size = main->RectOf("Device Image").size()](int scale) {
        return DevicePicture(*keyboard, size, scale);
    };
    // The edit pictures are cut only in the normal state.
    return SaveTwins(cut(manager, "Edit_Times", State::Normal),
                     skinsFolder + "/Macro_RepeatEdit.bmp") &&
           SaveTwins(cut(manager, "Edit_Fixed_Delay", State::Normal),
                     skinsFolder + "/Macro_DelayEdit.bmp") &&
           SaveTwins(device, skinsFolder + "/Z310/Device_Image.bmp");
}

bool WriteIcons(const QString& programFolder) {
    // The plugged icon is written first, and the unplugged icon is not attempted when it fails.
    return WriteIcon(programFolder + "/Icon.ico", true) &&
           WriteIcon(programFolder + "/IconUnplug.ico", false);
}

}  // namespace z310::skingen
