// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include "style.h"

namespace z310::skingen {

namespace {

// Any slant of more than the area's width times its height moves the left edge of every
// row past the right edge: the area then has no pixel to hit or to draw.
constexpr int kInertSlant = 1000000;

QImage OutlineMask(QSize size) {
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(WindowOutline(size));
    return mask;
}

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

QImage RenderState(const Window& window, std::optional<State> state) {
    QImage image(window.size, QImage::Format_RGB32);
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
        // Keep the outside exactly in the key colour, whatever anti-aliasing spilled there.
        const QImage mask = OutlineMask(window.size);
        const QRgb key = colour::kKey.rgb();
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            QRgb* px = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qRed(m[x]) != 0) px[x] = key;
        }
    }
    return image;
}

bool SaveBitmap(const QImage& image, const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    return image.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

bool WriteWindow(const Window& window, const QString& skinsFolder) {
    const QString iniPath = skinsFolder + '/' + window.file;
    const QString folder = QFileInfo(iniPath).absolutePath();
    const QString stem = PictureStem(window);
    struct Picture {
        const char* key;
        QString file;
        QImage image;
    };
    std::vector<Picture> pictures = {
        {"Normal", stem + "_normal.bmp", RenderState(window, State::Normal)},
        {"Over", stem + "_over.bmp", RenderState(window, State::Over)},
        {"Down", stem + "_down.bmp", RenderState(window, State::Down)},
        {"Disable", stem + "_disable.bmp", RenderState(window, State::Disable)},
        {"Hide", stem + "_hide.bmp", RenderState(window, std::nullopt)},
    };
    if (window.colorMask)
        pictures.push_back({"ColorMask", stem + "_colormask.bmp", window.colorMask(window)});
    if (window.topLevel) pictures.push_back({"Mask", stem + "_mask.bmp", OutlineMask(window.size)});

    for (const Picture& pic : pictures)
        if (!SaveBitmap(pic.image, folder + '/' + pic.file)) return false;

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
