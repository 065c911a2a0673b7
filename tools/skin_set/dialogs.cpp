// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <QPainter>

#include "style.h"
#include "windows.h"

namespace z310::skingen {

// Lays out each dialog window the tool writes a skin for: message boxes in two heights, a one-line
// entry form that may get a browse button, the profile manager with five profile rows and an edit
// card, and the two firmware update windows. Each function starts from MakeDialog and adds the
// title row first. It then adds its own elements and background layers, and it ends with
// AddFooter, whose buttons fall inside the footer band that MakeDialog paints. Rectangles are
// fixed pixel positions inside each window's size.
Window MessageDialog(bool notice) {
    const QSize size(500, notice ? 230 : 250);
    Window w = MakeDialog(notice ? "skin_message_hint.ini" : "skin_message.ini", size);
    AddTitle(w);
    AddLayer(w, [notice](QPainter& p) { PaintNoticeMark(p, QRect(26, 70, 44, 44), !notice); });
    const int messageHeight = notice ? 96 : 92;
    w.Add("Caption Message", QRect(86, 62, 390, messageHeight));
    // The second caption follows the first with a 4 px gap. For a notice it starts at y 162 and
    // ends at 180; otherwise it starts at 158 and ends at 184. Both stay above the footer buttons,
    // which sit at 182 and 202.
    w.Add("Caption Message1", QRect(86, 62 + messageHeight + 4, 390, notice ? 18 : 26));
    AddFooter(w, {{"Ok", Face::PrimaryButton}, {"Cancel", Face::Button}});
    return w;
}

Window EntryDialog(bool program) {
    Window w =
        MakeDialog(program ? "skin_lanuch_program.ini" : "skin_send_string.ini", QSize(580, 268));
    AddTitle(w);
    w.Add("Hint Caption", QRect(24, 62, 532, 26));
    // The first text field of this form is never filled here, so only the second is shown.
    if (program) {
        AddField(w, "Gaming path to executeable", QRect(24, 96, 476, 34));
        w.Add("browser", QRect(508, 96, 48, 34), Face::IconButton).glyph = Glyph::Folder;
    } else {
        AddField(w, "Gaming path to executeable", QRect(24, 96, 532, 34));
    }
    w.Add("Hint1 Caption", QRect(24, 140, 532, 52));
    AddFooter(w, {{"Ok", Face::PrimaryButton}, {"Cancel", Face::Button}});
    return w;
}

Window ProfileManager() {
    const QSize size(780, 430);
    Window w = MakeDialog("skin_profile_manager.ini", size);
    AddTitle(w);
    AddLayer(w, [](QPainter& p) {
        PaintCard(p, QRect(16, 58, 408, 298));
        PaintCard(p, QRect(440, 58, 324, 298));
    });
    AddHeading(w, "Caption Profile List", QRect(34, 68, 376, 24));
    w.Add("Caption Hint Profile Name", QRect(122, 98, 290, 18));
    for (int k = 1; k <= 5; ++k) {
        // Rows are 38 px tall on a 46 px pitch. The fifth row starts at y 304 and ends at 342,
        // inside the card that ends at 356.
        const int y = 120 + (k - 1) * 46;
        w.Add(QStringLiteral("Profile%1_1").arg(k), QRect(30, y, 88, 38));
        Element& row = w.Add(QStringLiteral("Profile%1").arg(k), QRect(122, y, 290, 38), Face::Row);
        row.textArea = row.rect.adjusted(8, 0, -4, 0);
    }
    AddHeading(w, "Caption Profile Item", QRect(458, 68, 290, 24));
    w.Add("Caption Profile Name", QRect(456, 104, 292, 20));
    AddField(w, "Profile name", QRect(456, 126, 292, 34));
    w.Add("Caption Profile Path", QRect(456, 172, 292, 20));
    AddField(w, "Gaming path to executeable", QRect(456, 194, 238, 34));
    Element& browse = w.Add("browser", QRect(700, 194, 48, 34), Face::IconButton);
    browse.glyph = Glyph::Folder;
    browse.once = true;
    Element& import = w.Add("Import", QRect(456, 302, 142, 38), Face::IconButton);
    import.glyph = Glyph::Import;
    import.once = true;
    Element& exportButton = w.Add("Export", QRect(606, 302, 142, 38), Face::IconButton);
    exportButton.glyph = Glyph::Export;
    exportButton.once = true;
    // In the 780 px window, Cancel lands at x 640, Ok at 514 and Profile Apply at 388.
    AddFooter(
        w,
        {{"Profile Apply", Face::Button}, {"Ok", Face::PrimaryButton}, {"Cancel", Face::Button}});
    return w;
}

Window UpdateList() {
    Window w = MakeDialog("skin_update_hint.ini", kUpdateWindowSize);
    AddTitle(w);
    // The content width leaves the 24 px margin on both sides.
    const int width = kUpdateWindowSize.width() - 48;
    AddLayer(w, [width](QPainter& p) { PaintWell(p, QRect(24, 60, width, 338)); });
    for (int i = 0; i < 10; ++i) {
        // Ten rows on a 33 px pitch: the last row starts at y 363 and ends at 393, inside the well
        // that ends at 398. The text area set by AddCheck is replaced on the next line.
        Element& row = AddCheck(w, QStringLiteral("DeviceSel%1").arg(i + 1),
                                QRect(32, 66 + i * 33, width - 16, 30));
        row.textArea = row.rect.adjusted(26, 0, -4, 0);
    }
    AddFooter(w, {{"Update", Face::PrimaryButton}, {"Cancel", Face::Button}});
    return w;
}

Window UpdateFirmware() {
    Window w = MakeDialog("skin_update_exe.ini", kUpdateWindowSize);
    AddTitle(w);
    const int width = kUpdateWindowSize.width() - 48;
    w.Add("Caption Download FileName", QRect(24, 60, width, 26));
    w.Add("Caption Path", QRect(24, 96, width, 20));
    Element& file = w.Add("local file name", QRect(24, 118, width, 34), Face::Field);
    file.glyph = Glyph::Folder;
    // The text starts 26 px into the field to clear the folder glyph, and ends 6 px before the
    // field's right edge.
    file.textArea = QRect(50, 118, width - 32, 34);
    w.Add("Caption State", QRect(24, 170, width, 26));
    w.Add("ProgressBar", QRect(24, 202, width, 24), Face::PercentBar);
    AddLayer(w, [width](QPainter& p) {
        // The warning sits on a dim red plate with a bar at its left.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRect plate(24, 248, width, 150);
        p.fillRect(plate, QColor(0x1E, 0x12, 0x15));
        PaintPixelFrame(p, plate, QColor(0x4A, 0x1A, 0x21));
        p.fillRect(QRect(plate.left(), plate.top(), 3, plate.height()), colour::kAccent);
        p.restore();
        // The mark is centred horizontally on the plate and starts 8 px below the plate's top.
        PaintNoticeMark(p, QRect(plate.center().x() - 23, 256, 48, 44), true);
    });
    // The hint starts below the mark, which ends at y 300, and is inset 16 px from each side of
    // the plate.
    w.Add("Caption Hint", QRect(40, 306, width - 32, 84));
    AddFooter(w, {{"Close", Face::Button}});
    return w;
}

}  // namespace z310::skingen
