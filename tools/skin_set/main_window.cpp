// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <QPainter>

#include "style.h"
#include "windows.h"

namespace z310::skingen {

namespace {

constexpr QSize kMainSize(1180, 692);
constexpr int kTitleStrip = 32;  // window title line: versions, language, window buttons
constexpr int kTopBand = 88;     // title line and tool line
constexpr QPoint kPagePos(16, 132);
constexpr int kFooterTop = 620;

void PaintMainBackground(QPainter& p) {
    PaintWindowFrame(p, kMainSize, kTopBand);
    PaintRule(p, 1, kMainSize.width() - 1, kTitleStrip);
    // The page area: a card the device pages are laid into.
    PaintCard(p, QRect(kPagePos - QPoint(1, 1), kPageSize + QSize(2, 2)));
    PaintFooterBand(p, kMainSize, kFooterTop);
    PaintEmblem(p, QRect(12, 6, 22, 22));
    // Separators between the groups of the tool line.
    for (int x : {334, 900}) {
        p.fillRect(QRect(x, 44, 1, 34), colour::kShadow);
        p.fillRect(QRect(x + 1, 44, 1, 34), QColor(0x26, 0x29, 0x2F));
    }
    // The device picture and the device's state sit in shallow wells.
    PaintWell(p, QRect(14, 38, 124, 44));
    PaintWell(p, QRect(910, 38, 254, 44));
    PaintGlyph(p, QRectF(1006, 43, 10, 16), Glyph::Next, colour::kSubtle);
    PaintWindowEdge(p, kMainSize);
}

}  // namespace

Window MainWindow() {
    Window w;
    w.file = "skin_main.ini";
    w.size = kMainSize;
    w.topLevel = true;
    AddLayer(w, PaintMainBackground);

    w.Add("Page Pos", QRect(kPagePos, kPageSize));

    // Title line: versions, the model as the window's title, language and window buttons.
    w.Add("SW/FW Version", QRect(40, 7, 260, 18));
    w.Add("SW Version", QRect(304, 7, 120, 18));
    w.Add("Device Caption1", QRect(440, 6, 300, 20));
    AddDropDown(w, "Language", QRect(930, 4, 106, 24), Face::Link);
    Element& tool = w.Add("Update Tool", QRect(1042, 3, 28, 28), Face::IconButton);
    tool.glyph = Glyph::Update;
    tool.once = true;
    // The pending count is written into the badge of the "-1" pictures.
    tool.textArea = QRect(1055, 3, 15, 12);
    w.Add("Help", QRect(1074, 3, 28, 28), Face::IconButton).glyph = Glyph::Help;
    w.Add("Min", QRect(1110, 4, 28, 24), Face::IconButton).glyph = Glyph::Minimise;
    w.Add("Exit", QRect(1140, 4, 28, 24), Face::IconButton).glyph = Glyph::Close;

    // Tool line: device, profile, and what the page shows.
    w.Add("Device Image", QRect(16, 40, 120, 40));
    w.Add("Prev Device Page", QRect(148, 48, 22, 26), Face::IconButton).glyph = Glyph::Prev;
    AddDropDown(w, "Device Select Popup", QRect(172, 44, 128, 34), Face::Link);
    w.Add("Next Device Page", QRect(302, 48, 22, 26), Face::IconButton).glyph = Glyph::Next;
    AddDropDown(w, "Profile Select", QRect(346, 44, 190, 34));
    w.Add("Profile Management", QRect(544, 44, 346, 34), Face::Button).once = true;
    w.Add("Device Caption", QRect(914, 42, 90, 18));
    w.Add("Page Caption", QRect(1016, 42, 144, 18));
    w.Add("HW Version", QRect(914, 61, 246, 18));

    // Page tabs and lighting synchronisation.
    for (int i = 0; i < 4; ++i)
        w.Add(QStringLiteral("Page%1").arg(i + 1), QRect(16 + i * 160, 92, 154, 36), Face::Tab);
    AddGlyphButton(w, "Light Sync", QRect(760, 92, 404, 36), Glyph::RgbMode).once = true;

    // Footer: profile file commands, firmware update, the answers.
    const int y = kFooterTop + 10;
    AddGlyphButton(w, "Import", QRect(16, y, 122, 32), Glyph::Import).once = true;
    AddGlyphButton(w, "Export", QRect(144, y, 122, 32), Glyph::Export).once = true;
    w.Add("Reset", QRect(282, y, 130, 32), Face::Button);
    w.Add("RESET DEFAULT", QRect(418, y, 150, 32), Face::Button).once = true;
    AddGlyphButton(w, "Update Button", QRect(590, y, 170, 32), Glyph::Update).once = true;
    w.Add("Ok", QRect(800, y, 116, 32), Face::PrimaryButton);
    w.Add("Apply", QRect(924, y, 116, 32), Face::Button);
    w.Add("Cancel", QRect(1048, y, 116, 32), Face::Button);

    // Status line.
    w.Add("Not Support Caption", QRect(16, 667, 966, 22));
    AddDropDown(w, "Web", QRect(988, 667, 176, 22), Face::Link);
    return w;
}

}  // namespace z310::skingen
