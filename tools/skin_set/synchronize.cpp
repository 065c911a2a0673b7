// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <QPainter>

#include "style.h"
#include "windows.h"

namespace z310::skingen {

namespace {

// Channel tones in red, green, blue order, matching the indexes of the letters and names arrays
// below; each tone colours a channel slider and the bar under that channel's numeric edit.
const QColor kChannelTones[] = {QColor(0xE5, 0x3B, 0x3B), QColor(0x3C, 0xC8, 0x5A),
                                QColor(0x3D, 0x7E, 0xEB)};

}  // namespace

Window SynchronizeDialog() {
    const QSize size(780, 586);
    Window w = MakeDialog("skin_synchronize.ini", size);
    AddTitle(w);
    // One background layer paints five cards: a device strip across the top, three columns
    // (settings, current colour, picker) and a user-colour strip at the bottom; the elements below
    // are placed inside them.
    AddLayer(w, [](QPainter& p) {
        PaintCard(p, QRect(16, 58, 748, 64));
        PaintCard(p, QRect(16, 134, 268, 300));
        PaintCard(p, QRect(296, 134, 250, 300));
        PaintCard(p, QRect(558, 134, 206, 300));
        PaintCard(p, QRect(16, 446, 748, 64));
    });

    // The kinds of devices that take part.
    const std::pair<const char*, Glyph> kinds[] = {
        {"Device Icon Keyboard", Glyph::Keyboard}, {"Device Icon Mouse", Glyph::Mouse},
        {"Device Icon MousePad", Glyph::MousePad}, {"Device Icon Headset", Glyph::Headset},
        {"Device Icon Speaker", Glyph::Speaker},   {"Device Icon Chassis", Glyph::Chassis},
        {"Device Icon Fan", Glyph::Fan},           {"Device Icon Hub", Glyph::Hub}};
    // The eight device toggles step 68 pixels and are 60 wide, leaving 8-pixel gaps: the first
    // starts at x=122 and the last at 122+7*68=598, ending at 658 inside the top card, which ends
    // at 780-16=764.
    for (int i = 0; i < 8; ++i) {
        Element& e = w.Add(kinds[i].first, QRect(122 + i * 68, 66, 60, 48), Face::Toggle);
        e.glyph = kinds[i].second;
    }

    // Effect, LED mode, speed and brightness.
    AddHeading(w, "Light Effect Caption", QRect(34, 144, 234, 22));
    AddDropDown(w, "Light Effect Select", QRect(30, 170, 240, 32));
    w.Add("Led Setup Caption", QRect(30, 210, 240, 18));
    w.Add("Led RGB Mode", QRect(30, 230, 116, 36), Face::Toggle).glyph = Glyph::RgbMode;
    w.Add("Led Single Mode", QRect(154, 230, 116, 36), Face::Toggle).glyph = Glyph::SingleMode;
    w.Add("Led RGB Mode Caption", QRect(30, 268, 116, 16));
    w.Add("Led Single Mode Caption", QRect(154, 268, 116, 16));
    AddHeading(w, "Light Speed Caption", QRect(34, 292, 234, 20));
    AddSlider(w, "Light Speed TrackBar", QPoint(30, 316), 240, 4);
    w.Add("Light Speed Slow Caption", QRect(30, 338, 110, 18));
    w.Add("Light Speed Fast Caption", QRect(160, 338, 110, 18));
    AddHeading(w, "Light Bright Caption", QRect(34, 364, 234, 20));
    AddSlider(w, "Light Bright TrackBar", QPoint(30, 388), 240, 4);
    w.Add("Light Bright Off Caption", QRect(30, 410, 110, 18));
    w.Add("Light Bright Bright Caption", QRect(160, 410, 110, 18));

    // The current colour and its channels.
    AddHeading(w, "Caption current color", QRect(314, 144, 216, 22));
    Element& current = AddSwatch(w, "current color", QRect(310, 170, 222, 44));
    // Insetting by 5 on each side gives the swatch's text a 212x34 area at (315, 175).
    current.textArea = current.rect.adjusted(5, 5, -5, -5);
    w.Add("rgb_edit", QRect(310, 218, 222, 22));
    const char* const letters[] = {"R", "G", "B"};
    const char* const names[] = {"red", "green", "blue"};
    for (int i = 0; i < 3; ++i) {
        // Channel rows are 40 apart (y = 254, 294, 334), and each slider sits 2 pixels below its
        // row's caption.
        const int y = 254 + i * 40;
        w.Add(QStringLiteral("Color Preview %1 Caption").arg(letters[i]), QRect(308, y, 24, 26));
        Element& slider = AddSlider(w, names[i], QPoint(334, y + 2), 124, 0);
        slider.tone = kChannelTones[i];
        // The right 16 pixels of a number box are its increment and decrement halves.
        w.Add(QStringLiteral("%1_caption").arg(names[i]), QRect(464, y, 68, 26), Face::Spin);
    }

    // The colour picker and its numeric edits.
    w.Add("color_select", QRect(570, 146, 150, 198), Face::Picker);
    w.Add("color_select_bar", QRect(728, 146, 24, 198), Face::Picker);
    for (int i = 0; i < 3; ++i) {
        // The edits step 62 pixels and are 58 wide, so x = 570, 632, 694; the last ends at 752,
        // the same right edge as the picker bar (728+24).
        const QRect r(570 + i * 62, 358, 58, 30);
        Element& edit = w.Add(QStringLiteral("%1_edit").arg(names[i]), r, Face::Field);
        edit.textArea = r.adjusted(4, 0, -4, 0);
        const QColor tone = kChannelTones[i];
        // r and tone are captured by value because the layer is stored and painted after this loop
        // ends; with r.bottom() = 358+30-1 = 387, the bar fills rows 390 and 391, 1 pixel in from
        // each side.
        AddLayer(w, [r, tone](QPainter& p) {
            p.fillRect(QRect(r.left() + 1, r.bottom() + 3, r.width() - 2, 2), tone);
        });
    }

    // User colours.
    AddHeading(w, "Caption UserDef", QRect(34, 468, 150, 22));
    // Nine swatches step 52 pixels from x=196; the last starts at 612 and ends at 658.
    for (int i = 0; i < 9; ++i)
        AddSwatch(w, QStringLiteral("UserDef%1").arg(i + 1), QRect(196 + i * 52, 456, 46, 44));
    // The append button takes the tenth slot plus an extra 8-pixel gap: x = 196+468+8 = 672.
    Element& append = w.Add("AppendToUser", QRect(196 + 9 * 52 + 8, 456, 46, 44), Face::IconButton);
    append.glyph = Glyph::AddColour;

    // Ok uses the primary face and Cancel the plain one; AddFooter right-aligns them in the footer
    // band.
    AddFooter(w, {{"Ok", Face::PrimaryButton}, {"Cancel", Face::Button}});
    return w;
}

}  // namespace z310::skingen
