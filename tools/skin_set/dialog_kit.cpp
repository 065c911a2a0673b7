// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <QPainter>

#include "style.h"
#include "windows.h"

namespace z310::skingen {

namespace {

// Builds the common pieces of the dialog windows: a framed top-level window with a footer band, a
// title row with an emblem and a close button, right-aligned footer buttons, and helpers that add
// one element of a given face and then set the part of its rectangle that holds text. Background
// pictures are stored as painter callbacks appended to the window's background list in the order
// they are added. Call MakeDialog first, because the other helpers read the window's size.
constexpr int kMargin = 24;
constexpr int kFooterHeight = 64;
constexpr int kButtonWidth = 116;
constexpr int kButtonHeight = 32;
constexpr int kButtonGap = 10;

}  // namespace

Window MakeDialog(const QString& file, QSize size) {
    Window w;
    w.file = file;
    w.size = size;
    w.topLevel = true;
    AddLayer(w, [size](QPainter& p) {
        PaintWindowFrame(p, size, kTitleHeight);
        // The band starts kFooterHeight above the bottom edge. AddFooter puts its buttons at
        // height minus 48, which is 16 px inside the band, so a 32 px button ends 16 px above the
        // bottom.
        PaintFooterBand(p, size, size.height() - kFooterHeight);
        // The frame's border is painted last so the footer band does not cover it.
        PaintWindowEdge(p, size);
    });
    return w;
}

void AddTitle(Window& w) {
    const int width = w.size.width();
    AddLayer(w, [](QPainter& p) { PaintEmblem(p, QRect(16, 12, 24, 24)); });
    w.Add("Caption Title", QRect(56, 8, width - 112, 32));
    w.Add("Exit", QRect(width - 46, 10, 30, 26), Face::IconButton).glyph = Glyph::Close;
}

void AddFooter(Window& w, std::initializer_list<FooterButton> buttons) {
    int x = w.size.width() - kMargin;
    const int y = w.size.height() - 48;
    std::vector<FooterButton> list(buttons);
    // Buttons are placed right to left from the right margin by walking the list backwards, so the
    // first button listed ends up leftmost. In a 500 px wide dialog with Ok and Cancel, Cancel
    // gets x 360 and Ok gets x 234.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        x -= kButtonWidth;
        w.Add(it->name, QRect(x, y, kButtonWidth, kButtonHeight), it->face);
        x -= kButtonGap;
    }
}

Element& AddHeading(Window& w, const QString& name, QRect rect) {
    AddLayer(w, [rect](QPainter& p) { PaintHeadingMark(p, rect); });
    return w.Add(name, rect);
}

Element& AddRadio(Window& w, const QString& name, QPoint at) {
    Element& e = w.Add(name, QRect(at, QSize(kRadioSize, kRadioSize)), Face::Radio);
    e.textArea = QRect(at, QSize(1, 1));
    return e;
}

Element& AddCheck(Window& w, const QString& name, QRect rect) {
    Element& e = w.Add(name, rect, Face::Check);
    e.textArea = rect.adjusted(24, 0, 0, 0);
    return e;
}

Element& AddGlyphButton(Window& w, const QString& name, QRect rect, Glyph glyph, Face face) {
    Element& e = w.Add(name, rect, face);
    e.glyph = glyph;
    e.textArea = rect.adjusted(30, 0, -6, 0);
    return e;
}

Element& AddDropDown(Window& w, const QString& name, QRect rect, Face face) {
    Element& e = w.Add(name, rect, face);
    // The arrow zone is kept out of the text area. A 60 px wide drop-down reserves a third of its
    // width, 20 px; from 78 px wide upwards the zone stays at 26 px. Link faces reserve 18 px
    // whatever their width.
    const int zone = face == Face::Link ? 18 : std::min(26, rect.width() / 3);
    e.textArea = rect.adjusted(0, 0, -zone, 0);
    return e;
}

Element& AddField(Window& w, const QString& name, QRect rect, int textLeft) {
    Element& e = w.Add(name, rect, Face::Field);
    e.textArea = rect.adjusted(textLeft, 0, -6, 0);
    return e;
}

Element& AddSwatch(Window& w, const QString& name, QRect rect) {
    Element& e = w.Add(name, rect, Face::Swatch);
    e.textArea = rect.adjusted(4, 4, -4, -4);
    return e;
}

Element& AddSlider(Window& w, const QString& name, QPoint at, int width, int ticks) {
    Element& e = w.Add(name, QRect(at, QSize(width, kThumbLong)), Face::Slider);
    e.ticks = ticks;
    return e;
}

void AddLayer(Window& w, std::function<void(QPainter&)> layer) {
    w.background.push_back(std::move(layer));
}

}  // namespace z310::skingen
