// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "skin/skin.h"
#include "skin/skin_layer.h"
#include "skin/skin_types.h"

namespace z310::test {

// Distinct flat colours of the window pictures, so a test can tell which one an element shows.
inline constexpr QRgb kNormalRgb = 0xFF646464;
inline constexpr QRgb kOverRgb = 0xFF969696;
inline constexpr QRgb kDownRgb = 0xFFC80000;
inline constexpr QRgb kDisableRgb = 0xFF0000C8;
inline constexpr QRgb kHideRgb = 0xFF00C800;

inline QRgb PixelAt(const QImage& img, int x, int y) {
    return img.pixel(x, y) | 0xFF000000u;
}
inline QRgb PixelAt(const SkinLayer& layer, int x, int y) {
    return layer.pixel(x, y) | 0xFF000000u;
}

// A folder of skin files written by the test.
class SkinDir {
public:
    QString Folder() const { return dir_.path() + '/'; }

    void Picture(const QString& name, const QImage& img) const {
        const QString path = Folder() + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QString lower = name.toLower();
        const char* format = lower.endsWith(".jpg") || lower.endsWith(".jpeg") ? "JPEG"
                             : lower.endsWith(".png")                          ? "PNG"
                                                                               : "BMP";
        img.convertToFormat(QImage::Format_RGB32).save(path, format, 100);
    }
    void Picture(const QString& name, int w, int h, QRgb fill) const {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(fill);
        Picture(name, img);
    }
    // normal.bmp, over.bmp, down.bmp, disable.bmp, hide.bmp in the flat colours above.
    void StatePictures(int w, int h) const {
        Picture("normal.bmp", w, h, kNormalRgb);
        Picture("over.bmp", w, h, kOverRgb);
        Picture("down.bmp", w, h, kDownRgb);
        Picture("disable.bmp", w, h, kDisableRgb);
        Picture("hide.bmp", w, h, kHideRgb);
    }
    static QStringList StateScreen() {
        return {"Normal=normal.bmp", "Over=over.bmp", "Down=down.bmp", "Disable=disable.bmp",
                "Hide=hide.bmp"};
    }

    void Ini(const QString& name, const QStringList& screen, const QStringList& elements) const {
        QString text = "[SCREEN]\r\n" + screen.join("\r\n") + "\r\n[BUTTONPOS]\r\n";
        for (int i = 0; i < elements.size(); ++i)
            text += QString::number(i + 1) + '=' + elements[i] + "\r\n";
        Text(name, text.toUtf8());
    }
    void Text(const QString& name, const QByteArray& bytes) const {
        const QString path = Folder() + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

private:
    QTemporaryDir dir_;
};

// Records the callbacks of a skin.
struct EventLog {
    std::vector<QString> names;  // "<box>" for the end of a box selection
    std::vector<int> countsInside;
    std::function<void(TSkin*, TSkinButton*)> then;

    OnSkinEvent Callback() {
        return [this](TSkin* skin, TSkinButton* b) {
            names.push_back(b ? b->name : QStringLiteral("<box>"));
            countsInside.push_back(SkinCallbacksInProgress());
            if (then) then(skin, b);
        };
    }
};

// An active, shown owner window at a fixed place on the offscreen screen.
class OwnerWindow {
public:
    explicit OwnerWindow(QPoint at = QPoint(100, 100)) {
        widget_.setWindowFlags(Qt::FramelessWindowHint);
        widget_.move(at);
        widget_.resize(300, 200);
    }
    QWidget* Widget() { return &widget_; }
    void ShowActive() {
        widget_.show();
        QApplication::setActiveWindow(&widget_);
        QCoreApplication::processEvents();
    }

private:
    QWidget widget_;
};

// Mouse actions on a skin's image control, in image coordinates.
inline void Press(TSkin& s, QPoint p, Qt::KeyboardModifiers m = {}) {
    QTest::mousePress(s.Image(), Qt::LeftButton, m, p);
}
inline void Release(TSkin& s, QPoint p, Qt::KeyboardModifiers m = {}) {
    QTest::mouseRelease(s.Image(), Qt::LeftButton, m, p);
}
// With no button held the move goes through the platform cursor, which sends nothing when
// it is already there; it is taken away first so that the image always sees the move.
inline void Move(TSkin& s, QPoint p) {
    if (QTestPrivate::qtestMouseButtons == Qt::NoButton &&
        QCursor::pos() == s.Image()->mapToGlobal(p)) {
        QCursor::setPos(-1000, -1000);
        QCoreApplication::processEvents();
    }
    QTest::mouseMove(s.Image(), p);
}
// A move onto the point first, as a click by hand usually has.
inline void Click(TSkin& s, QPoint p) {
    Move(s, p);
    Press(s, p);
    Release(s, p);
}

}  // namespace z310::test
