// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <QPainter>

#include "style.h"
#include "windows.h"

// The three keyboard pages. The keyboard picture is laid over the same top area of every
// page, so each page keeps that area bare and puts its controls into the cards below it.
namespace z310::skingen {

namespace {

// The picture is centred across the page, 6 px from the top. BacklightPage gives this rectangle to
// "Keyboard Pos".
constexpr QRect kKeyboardArea((kPageSize.width() - kKeyboardSize.width()) / 2, 6,
                              kKeyboardSize.width(), kKeyboardSize.height());
// Every card spans y 266 to 476, below the keyboard area.
constexpr int kCardTop = 266;
constexpr int kCardHeight = 210;

// The cards are copied into a vector because the background layer is a lambda that is kept after
// this call. The array behind an initializer_list is not guaranteed to live that long.
Window MakePage(const QString& file, std::initializer_list<QRect> cards) {
    Window w;
    w.file = file;
    w.size = kPageSize;
    std::vector<QRect> list(cards);
    AddLayer(w, [list](QPainter& p) {
        p.fillRect(QRect(QPoint(0, 0), kPageSize), colour::kCard);
        for (const QRect& c : list) PaintCard(p, c);
    });
    return w;
}

QRect Card(int x, int width) {
    return QRect(x, kCardTop, width, kCardHeight);
}

// A miniature key grid that lights either a block of keys or all of them.
void PaintRolloverSketch(QPainter& p, QRect r, bool all) {
    // save and restore keep the antialiasing hint, pen and brush set here out of later painting on
    // the same painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const int cols = 12, rows = 4;
    // A 128 x 44 sketch gives cells of about 10.67 x 11 px. Each key is inset 1 px on every side
    // to leave a 2 px gap between keys.
    const double cw = r.width() / double(cols), ch = r.height() / double(rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const bool lit = all || (x < 4 && y < 4);
            p.setPen(Qt::NoPen);
            p.setBrush(lit ? Mix(colour::kAccent, colour::kCard, 0.5) : QColor(0x24, 0x27, 0x2D));
            p.drawRoundedRect(QRectF(r.left() + x * cw + 1, r.top() + y * ch + 1, cw - 2, ch - 2),
                              1.5, 1.5);
        }
    p.restore();
}

}  // namespace

Window PerformancePage() {
    // The cards span x 16 to 346, 362 to 782 and 798 to 1132.
    Window w =
        MakePage("Z310/skin_performance.ini", {Card(16, 330), Card(362, 420), Card(798, 334)});
    const int t = kCardTop;

    AddHeading(w, "Key Mode Caption", QRect(36, t + 12, 294, 24));
    AddRadio(w, "Key Std Mode", QPoint(36, t + 54));
    w.Add("Key Std Mode Caption", QRect(62, t + 52, 112, 26));
    AddRadio(w, "Key Game Mode", QPoint(182, t + 54));
    w.Add("Key Game Mode Caption", QRect(208, t + 52, 126, 26));
    AddLayer(w, [t](QPainter& p) {
        // Each sketch sits under its radio: the block for standard mode and the fully lit grid for
        // game mode.
        PaintRolloverSketch(p, QRect(38, t + 96, 128, 44), false);
        PaintRolloverSketch(p, QRect(184, t + 96, 128, 44), true);
    });

    AddHeading(w, "Repeat Delay Caption", QRect(382, t + 12, 380, 24));
    AddSlider(w, "Repeat Delay", QPoint(382, t + 44), 380, 4);
    w.Add("Slow Caption", QRect(382, t + 68, 120, 18));
    w.Add("Fast Caption", QRect(642, t + 68, 120, 18));
    AddHeading(w, "Repeat Speed Caption", QRect(382, t + 110, 380, 24));
    AddSlider(w, "Repeat Speed", QPoint(382, t + 142), 380, 0);
    w.Add("Repeat Speed Slow Caption", QRect(382, t + 166, 120, 18));
    w.Add("Repeat Speed Fast Caption", QRect(642, t + 166, 120, 18));

    AddHeading(w, "Test Repeat Caption", QRect(818, t + 12, 294, 24));
    Element& test = w.Add("Repeat Delay Test", QRect(818, t + 48, 294, 36), Face::Field);
    test.glyph = Glyph::Keyboard;
    // The text starts 28 px into the field, past the keyboard glyph. At 262 px wide it ends at
    // 1108, 4 px short of the field's right edge at 1112.
    test.textArea = QRect(846, t + 48, 262, 36);
    return w;
}

Window BacklightPage() {
    // The cards span x 16 to 316, 332 to 600, 616 to 846 and 862 to 1132.
    Window w = MakePage("Z310/skin_backlight.ini",
                        {Card(16, 300), Card(332, 268), Card(616, 230), Card(862, 270)});
    const int t = kCardTop;
    w.Add("Keyboard Pos", kKeyboardArea);

    AddHeading(w, "Backlight Effect Caption", QRect(36, t + 12, 264, 24));
    AddRadio(w, "LightEffect", QPoint(32, t + 50));
    AddDropDown(w, "Backlight Effect", QRect(60, t + 46, 240, 30));
    AddRadio(w, "LightEffect UserMode", QPoint(32, t + 88));
    w.Add("Backlight Effect UserMode", QRect(60, t + 86, 240, 26));
    AddHeading(w, "Speed Caption", QRect(36, t + 124, 264, 22));
    AddSlider(w, "Speed", QPoint(36, t + 150), 264, 6);
    w.Add("Speed Slow Caption", QRect(36, t + 174, 110, 18));
    w.Add("Speed Fast Caption", QRect(190, t + 174, 110, 18));

    AddHeading(w, "Basic Color Caption", QRect(352, t + 12, 232, 24));
    // The swatches form a 3 x 3 grid on an 80 px column pitch and a 40 px row pitch. For i = 4 the
    // column is 1 and the row is 1, which places it at (432, t+84). The last row ends at t+158,
    // above the preview row.
    for (int i = 0; i < 9; ++i)
        AddSwatch(w, QStringLiteral("Basic Color%1").arg(i + 1),
                  QRect(352 + (i % 3) * 80, t + 44 + (i / 3) * 40, 72, 34));
    w.Add("Color Preview Caption", QRect(352, t + 170, 124, 26));
    AddSwatch(w, "Color Preview", QRect(480, t + 166, 104, 34));

    // Both picker areas fit in the third card: a wide area from 632 to 796 and a narrow strip from
    // 804 to 830.
    w.Add("Color Select Panel", QRect(632, t + 14, 164, 182), Face::Picker);
    w.Add("Color Select Panel1", QRect(804, t + 14, 26, 182), Face::Picker);

    AddHeading(w, "Brightness Caption", QRect(882, t + 12, 230, 24));
    AddSlider(w, "Brightness", QPoint(882, t + 42), 230, 6);
    w.Add("Brightness Dark Caption", QRect(882, t + 66, 110, 18));
    w.Add("Brightness Light Caption", QRect(1002, t + 66, 110, 18));
    const char* const channels[] = {"R", "G", "B"};
    const QColor tones[] = {QColor(0xE5, 0x3B, 0x3B), QColor(0x3C, 0xC8, 0x5A),
                            QColor(0x3D, 0x7E, 0xEB)};
    // There is one row per channel, at t+100, t+134 and t+168. Each row has a caption, a percent
    // bar tinted with that channel's tone, and an edit field.
    for (int i = 0; i < 3; ++i) {
        const int y = t + 100 + i * 34;
        w.Add(QStringLiteral("Color Preview %1 Caption").arg(channels[i]), QRect(880, y, 28, 26));
        Element& bar = w.Add(QStringLiteral("Color Preview %1").arg(channels[i]),
                             QRect(912, y + 2, 128, 22), Face::PercentBar);
        bar.tone = tones[i];
        w.Add(QStringLiteral("Color Preview Edit %1").arg(channels[i]), QRect(1048, y, 64, 26),
              Face::Field);
    }
    return w;
}

Window AssignmentPage() {
    // The cards span x 16 to 656 and 672 to 1132.
    Window w = MakePage("Z310/skin_assignment.ini", {Card(16, 640), Card(672, 460)});
    const int t = kCardTop;

    AddHeading(w, "Macro Button Caption", QRect(36, t + 12, 600, 24));
    // Keys 1 to 5 take the left column (x 32) and keys 6 to 10 the right one (x 344). The row
    // comes from (k - 1) % 5, so k = 7 lands at x 344, y t+76. The right column's drop-downs end
    // at 344 + 62 + 236 = 642, inside the card's edge at 656.
    for (int k = 1; k <= 10; ++k) {
        const int x = k <= 5 ? 32 : 344;
        const int y = t + 44 + ((k - 1) % 5) * 32;
        const QRect label(x, y, 40, 28);
        // Each label box is painted on its own layer, with its rectangle captured by value. The
        // layer draws an outlined rounded box and a 2 px accent underline inset 8 px at each end.
        AddLayer(w, [label](QPainter& p) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(QColor(0x3A, 0x3F, 0x47), 1));
            p.setBrush(QColor(0x22, 0x25, 0x2B));
            p.drawRoundedRect(QRectF(label).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            p.setPen(Qt::NoPen);
            p.setBrush(colour::kAccent);
            p.drawRect(QRectF(label.left() + 8, label.bottom() - 1, label.width() - 16, 2));
            p.restore();
        });
        w.Add(QStringLiteral("MacroLabel%1").arg(k), label);
        // The connector fills the 2 px gaps between the 40 px label and the drop-down at x+62.
        w.Add(QStringLiteral("MacroExtRect%1").arg(k), QRect(x + 42, y, 18, 28), Face::Connector);
        AddDropDown(w, QStringLiteral("Macro Button%1").arg(k), QRect(x + 62, y, 236, 28));
    }

    AddHeading(w, "G Mode Function Caption", QRect(692, t + 12, 420, 24));
    AddRadio(w, "G Mode On", QPoint(690, t + 50));
    w.Add("G Mode On Caption", QRect(716, t + 48, 120, 26));
    AddRadio(w, "G Mode Off", QPoint(850, t + 50));
    w.Add("G Mode Off Caption", QRect(876, t + 48, 140, 26));
    AddCheck(w, "G Mode Option Dis Alt_Tab", QRect(690, t + 84, 212, 26));
    AddCheck(w, "G Mode Option Dis Alt_F4", QRect(908, t + 84, 212, 26));
    AddCheck(w, "G Mode Option Dis Shift_Tab", QRect(690, t + 114, 212, 26));
    AddCheck(w, "G Mode Option Dis win", QRect(690, t + 144, 430, 26));
    AddCheck(w, "G Mode Option Swap WASD", QRect(690, t + 174, 430, 26));
    return w;
}

}  // namespace z310::skingen
