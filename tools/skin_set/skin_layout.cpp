// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include "base/twin_name.h"
#include "style.h"

namespace z310::skingen {

namespace {

// Any slant of more than the area's width times its height moves the left edge of every
// row past the right edge: the area then has no pixel to hit or to draw.
constexpr int kInertSlant = 1000000;

QString PictureStem(const Window& w) {
    return QFileInfo(w.file).completeBaseName();
}

QString ElementLine(const Element& e) {
    QString line = e.name + (e.once ? QStringLiteral(",ONCE, ") : QStringLiteral(", "));
    line += QStringLiteral("%1,%2,%3,%4")
                .arg(e.rect.x())
                .arg(e.rect.y())
                .arg(e.rect.width())
                .arg(e.rect.height());
    if (e.inert) {
        line += QStringLiteral(",%1,0").arg(kInertSlant);
    } else if (e.textArea) {
        const QRect& t = *e.textArea;
        line += QStringLiteral(",%1,%2,%3,%4").arg(t.x()).arg(t.y()).arg(t.width()).arg(t.height());
    }
    return line;
}

}  // namespace

Element& Window::Add(const QString& name, QRect rect, Face face) {
    Element e;
    e.name = name;
    e.rect = rect;
    e.face = face;
    elements.push_back(e);
    return elements.back();
}

const Element* Window::Find(const QString& name) const {
    for (const Element& e : elements)
        if (e.name == name) return &e;
    return nullptr;
}

QRect Window::RectOf(const QString& name) const {
    const Element* e = Find(name);
    return e ? e->rect : QRect();
}

QString TwinName(const QString& file, int scale) {
    return scale == 1 ? file : PictureTwinName(file, scale, QLatin1String(".png"));
}

QImage ScaledCanvas(QSize size, int scale) {
    QImage image(size * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    return image;
}

QImage RenderState(const Window& window, std::optional<State> state, int scale) {
    QImage image = ScaledCanvas(window.size, scale);
    image.fill(colour::kBase);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        for (const auto& layer : window.background) layer(p);
        if (state)
            for (const Element& e : window.elements)
                if (!e.inert) PaintFace(p, e, *state);
    }
    if (window.topLevel) {
        // Keep the outside exactly in the key colour, whatever anti-aliasing spilled there. At
        // every scale the outside is the plain outline's, so that the window's shape, which
        // is cut in logical pixels, shows no key colour and cuts none of the drawing.
        const QImage mask = OutlineMask(window.size);
        const QRgb key = colour::kKey.rgb();
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y / scale));
            QRgb* px = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qRed(m[x / scale]) != 0) px[x] = key;
        }
    }
    return image;
}

bool SaveBitmap(const QImage& image, const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    return image.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

bool SavePng(const QImage& image, const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QImageWriter writer(path, "png");
    writer.setQuality(kPngQuality);
    return writer.write(image.convertToFormat(QImage::Format_RGB888));
}

bool SaveTwins(const std::function<QImage(int scale)>& draw, const QString& path) {
    for (const int scale : kScales) {
        const QImage picture = draw(scale);
        if (scale == 1) {
            if (!SaveBitmap(picture, path)) return false;
            continue;
        }
        const QString twin = TwinName(path, scale);
        // A bitmap twin an older draw left here would be read instead of this one.
        const QString oldTwin = PictureTwinName(path, scale);
        if (QFileInfo::exists(oldTwin) && !QFile::remove(oldTwin)) return false;
        if (!SavePng(picture, twin)) return false;
    }
    return true;
}

bool WriteWindow(const Window& window, const QString& skinsFolder) {
    const QString iniPath = skinsFolder + '/' + window.file;
    const QString folder = QFileInfo(iniPath).absolutePath();
    const QString stem = PictureStem(window);
    struct Picture {
        const char* key;
        QString file;
        std::function<QImage(int scale)> draw;
        bool twin = true;
    };
    auto state = [&window](std::optional<State> s) {
        return [&window, s](int scale) { return RenderState(window, s, scale); };
    };
    std::vector<Picture> pictures = {
        {"Normal", stem + "_normal.bmp", state(State::Normal)},
        {"Over", stem + "_over.bmp", state(State::Over)},
        {"Down", stem + "_down.bmp", state(State::Down)},
        {"Disable", stem + "_disable.bmp", state(State::Disable)},
        {"Hide", stem + "_hide.bmp", state(std::nullopt)},
    };
    if (window.colorMask)
        pictures.push_back({"ColorMask", stem + "_colormask.bmp",
                            [&window](int scale) { return window.colorMask(window, scale); }});
    // The shape is cut in logical pixels from the plain mask at every scale, so the mask has
    // no twin: it would be the same pixels doubled, read by nothing.
    if (window.topLevel)
        pictures.push_back({"Mask", stem + "_mask.bmp",
                            [&window](int) { return OutlineMask(window.size); }, false});

    for (const Picture& pic : pictures) {
        const QString path = folder + '/' + pic.file;
        if (!(pic.twin ? SaveTwins(pic.draw, path) : SaveBitmap(pic.draw(1), path))) return false;
    }

    QSaveFile file(iniPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << "[SCREEN]\r\n";
    for (const Picture& pic : pictures) out << pic.key << '=' << pic.file << "\r\n";
    if (window.topLevel)
        out << "TransparentColor=" << colour::kKey.red() << ',' << colour::kKey.green() << ','
            << colour::kKey.blue() << "\r\n";
    out << "FocusColor=" << colour::kAccentLight.red() << ',' << colour::kAccentLight.green() << ','
        << colour::kAccentLight.blue() << "\r\n";
    out << "\r\n[BUTTONPOS]\r\n";
    int key = 1;
    for (const Element& e : window.elements) out << key++ << '=' << ElementLine(e) << "\r\n";
    out.flush();
    return file.commit();
}

}  // namespace z310::skingen
