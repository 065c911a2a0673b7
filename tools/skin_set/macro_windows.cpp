// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <QPainter>

#include "style.h"
#include "windows.h"

// The setup form in its five purposes and the two insert pages of the macro manager.
namespace z310::skingen {

namespace {

// The repeat and delay edit sizes also set the size of Macro_RepeatEdit.bmp and
// Macro_DelayEdit.bmp, because WriteElementPictures cuts those pictures from the macro manager's
// "Edit_Times" and "Edit_Fixed_Delay".
constexpr QSize kRepeatEditSize(76, 30);
constexpr QSize kDelayEditSize(70, 30);
// This is the place of "Page Insert Option" in the macro manager. InsertRecordPage and
// InsertDelayPage are both built at kInsertPageSize, so they line up with that same rectangle.
constexpr QPoint kInsertPagePos(676, 96);

// The text area starts 24 px in, which leaves room for the repeat glyph, and is 28 px narrower
// than the field. For the 76 px field that gives text from x+24 to x+72 and a 4 px right margin.
Element& AddRepeatEdit(Window& w, QPoint at) {
    Element& e = w.Add("Edit_Times", QRect(at, kRepeatEditSize), Face::Field);
    e.glyph = Glyph::Repeat;
    e.textArea = QRect(at.x() + 24, at.y(), kRepeatEditSize.width() - 28, kRepeatEditSize.height());
    return e;
}

// The clock glyph takes the first 22 px. The text area is 70 - 26 = 44 px wide, from x+22 to x+66,
// which also leaves 4 px on the right.
Element& AddDelayEdit(Window& w, QPoint at) {
    Element& e = w.Add("Edit_Fixed_Delay", QRect(at, kDelayEditSize), Face::Field);
    e.glyph = Glyph::Clock;
    e.textArea = QRect(at.x() + 22, at.y(), kDelayEditSize.width() - 26, kDelayEditSize.height());
    return e;
}

Element& AddKeyField(Window& w, const QString& name, QRect rect) {
    Element& e = w.Add(name, rect, Face::Field);
    e.glyph = Glyph::Keyboard;
    // The text area is kept 34 px from the left, past the keyboard glyph, and 8 px from the right.
    // The 532 px field in ShortcutDialog therefore gets a 490 px text area.
    e.textArea = rect.adjusted(34, 0, -8, 0);
    return e;
}

// An option: its radio and, right of it, the caption that names it.
void AddOption(Window& w, const QString& radio, const QString& caption, QPoint at,
               int captionWidth) {
    AddRadio(w, radio, at);
    // The caption starts kRadioSize + 4 px right of the radio's point. It reaches 2 px above
    // at.y() and is kRadioSize + 4 tall, so every option row gets the same caption band whatever
    // captionWidth is.
    w.Add(caption, QRect(at.x() + kRadioSize + 4, at.y() - 2, captionWidth, kRadioSize + 4));
}

// This is the common base of both insert pages: a card fill over kInsertPageSize and a rule 50 px
// above the bottom. Each page puts its Ok and Cancel at height - 40, 32 px high, so they sit
// between that rule and an 8 px bottom margin.
Window MakePanel(const QString& file) {
    Window w;
    w.file = file;
    w.size = kInsertPageSize;
    AddLayer(w, [](QPainter& p) {
        p.fillRect(QRect(QPoint(0, 0), kInsertPageSize), colour::kCard);
        PaintRule(p, 4, kInsertPageSize.width() - 4, kInsertPageSize.height() - 50);
    });
    return w;
}

}  // namespace

Window ShortcutDialog() {
    Window w = MakeDialog("skin_shortcut.ini", QSize(580, 264));
    AddTitle(w);
    // The card spans y 56 to 188 and holds the toggle row (64 to 100), the caption (114 to 136)
    // and the key field (138 to 176).
    AddLayer(w, [](QPainter& p) { PaintCard(p, QRect(16, 56, 548, 132)); });
    const char* const toggles[] = {"None", "Ctrl", "Shift", "Alt", "Win+"};
    // Each toggle is 100 px wide on a 106 px pitch: 24 to 124, 130 to 230, and so on up to 448 to
    // 548. All five fit inside the card's 16 to 564 span.
    for (int i = 0; i < 5; ++i) w.Add(toggles[i], QRect(24 + i * 106, 64, 100, 36), Face::Toggle);
    w.Add("Caption Single Key", QRect(24, 114, 532, 22));
    AddKeyField(w, "Single Key", QRect(24, 138, 532, 38));
    AddFooter(w, {{"Ok", Face::PrimaryButton}, {"Cancel", Face::Button}});
    return w;
}

Window FireDialog(bool keyboardKey) {
    Window w = MakeDialog(keyboardKey ? "skin_fire_keyboard.ini" : "skin_fire_button.ini",
                          QSize(580, 318));
    AddTitle(w);
    AddLayer(w, [](QPainter& p) { PaintCard(p, QRect(16, 56, 548, 190)); });
    w.Add("Button Caption", QRect(24, 64, 150, 32));
    // Both branches name the control "btn" and give it the same rectangle, so the two purposes
    // differ only in this control and in the file name.
    if (keyboardKey)
        AddKeyField(w, "btn", QRect(180, 64, 376, 32));
    else
        AddDropDown(w, "btn", QRect(180, 64, 376, 32));
    w.Add("Speed Caption", QRect(24, 108, 150, 32));
    AddField(w, "speed", QRect(180, 108, 110, 32), 6);
    w.Add("Speed Hint Caption", QRect(24, 144, 532, 22));
    w.Add("Times Caption", QRect(24, 180, 150, 32));
    AddField(w, "times", QRect(180, 180, 110, 32), 6);
    w.Add("Times Hint Caption", QRect(24, 216, 532, 22));
    AddFooter(w, {{"Ok", Face::PrimaryButton}, {"Cancel", Face::Button}});
    return w;
}

Window MacroManager() {
    const QSize size(960, 590);
    Window w = MakeDialog("skin_macro_manager.ini", size);
    AddTitle(w);
    // The three cards are the macro list (x 16 to 304), the events of the macro (316 to 656) and
    // the options (668 to 944). The dark strip at y 96 to 118 sits behind the column captions, and
    // the 1 px line at y 117 closes it just above the list, which starts at 118.
    AddLayer(w, [](QPainter& p) {
        PaintCard(p, QRect(16, 58, 288, 456));
        PaintCard(p, QRect(316, 58, 340, 456));
        PaintCard(p, QRect(668, 58, 276, 456));
        p.fillRect(QRect(330, 96, 312, 22), QColor(0x1F, 0x22, 0x28));
        p.fillRect(QRect(330, 117, 312, 1), colour::kCardBorder);
    });

    // The stored macros.
    AddHeading(w, "Caption Macro Select", QRect(34, 68, 254, 22));
    AddDropDown(w, "Macro_Select", QRect(30, 94, 260, 32));
    w.Add("Caption Macro Name", QRect(30, 134, 260, 20));
    AddField(w, "Edit_Macro_Name", QRect(30, 156, 260, 32));
    w.Add("BUTTON_List_MacroName", QRect(30, 198, 260, 260), Face::ListBox);
    // Only its height counts: the height of one row of the macro list.
    w.Add("BUTTON_List_MacroName ItemHeight", QRect(26, 198, 2, 22));
    const std::pair<const char*, Glyph> commands[] = {{"BUTTON_New", Glyph::New},
                                                      {"BUTTON_Copy", Glyph::Copy},
                                                      {"BUTTON_Delete", Glyph::Delete},
                                                      {"BUTTON_ImportMacro", Glyph::Import},
                                                      {"BUTTON_ExportMacro", Glyph::Export}};
    for (int i = 0; i < 5; ++i) {
        // The buttons are 48 px wide on a 53 px pitch, from 30 to 78 up to 242 to 290. They end at
        // the list's right edge, 290.
        Element& b = w.Add(commands[i].first, QRect(30 + i * 53, 468, 48, 32), Face::IconButton);
        b.glyph = commands[i].second;
        // Here once is set for Delete, Import and Export.
        b.once = i >= 2;
    }

    // The events of the selected macro.
    AddHeading(w, "Caption Macro Data", QRect(334, 68, 306, 22));
    const std::pair<const char*, const char*> columns[] = {
        {"Caption Key SeqEx NO", "BUTTON_List_key_sequence_ex_No"},
        {"Caption Key SeqEx Device", "BUTTON_List_key_sequence_ex_Device"},
        {"Caption Key SeqEx Action", "BUTTON_List_key_sequence_ex_Action"},
        {"Caption Key SeqEx Key", "BUTTON_List_key_sequence_ex_Key"}};
    // The five edges give four columns of 40, 100, 66 and 106 px. The last edge, 642, is the
    // list's right side (330 + 312), so the columns fill the list exactly.
    const int columnLeft[] = {330, 370, 470, 536, 642};
    for (int i = 0; i < 4; ++i)
        w.Add(columns[i].first, QRect(columnLeft[i], 96, columnLeft[i + 1] - columnLeft[i], 21));
    // The list covers y 118 to 438. The column markers below go at y 442, which keeps them off the
    // list area.
    w.Add("BUTTON_List_key_sequence_ex", QRect(330, 118, 312, 320), Face::ListBox);
    // Hidden column markers: their left edges and widths lay out the list's columns and
    // the height of the last one is the row height.
    for (int i = 0; i < 4; ++i)
        w.Add(columns[i].second, QRect(columnLeft[i], 442, columnLeft[i + 1] - columnLeft[i], 20));
    const std::pair<const char*, Glyph> rowCommands[] = {
        {"Macro_Item_Up", Glyph::Up},         {"Macro_Item_Down", Glyph::Down},
        {"Insert_Delay", Glyph::InsertDelay}, {"Macro_Item_Insert", Glyph::InsertRecord},
        {"Macro_Item_Delete", Glyph::Delete}, {"Macro_Item_Delete_All", Glyph::DeleteAll}};
    for (int i = 0; i < 6; ++i) {
        // These buttons are 46 px wide on the same 53 px pitch, from 330 to 376 up to 595 to 641,
        // just inside the list's right edge of 642. Index 3, Macro_Item_Insert, is the only one
        // drawn as a toggle.
        Element& b = w.Add(rowCommands[i].first, QRect(330 + i * 53, 468, 46, 32),
                           i == 3 ? Face::Toggle : Face::IconButton);
        b.glyph = rowCommands[i].second;
        // Only Macro_Item_Delete_All gets once.
        b.once = i == 5;
    }

    // Playback options; the insert pages are laid over the same area.
    AddHeading(w, "Caption Insert Option", QRect(686, 68, 242, 22));
    // This area is marked inert, and it is the size and place of the insert pages.
    w.Add("Page Insert Option", QRect(kInsertPagePos, kInsertPageSize)).inert = true;
    // At x = 680 the options keep the same 4 px inset that the insert pages use for their own
    // controls.
    const int x = kInsertPagePos.x() + 4;
    // The repeat row is not an AddOption, because its caption is only 120 px wide to make room for
    // the repeat edit at x+176 (856 to 932).
    AddRadio(w, "BUTTON_LoopTimes", QPoint(x, 106));
    w.Add("Caption Edit Times", QRect(x + 26, 104, 120, 26));
    AddRepeatEdit(w, QPoint(x + 176, 102));
    AddOption(w, "BUTTON_LoopTimes_Until_Press", "Caption BUTTON_LoopTimes_Until_Press",
              QPoint(x, 140), 226);
    AddOption(w, "BUTTON_LoopTimes_Until_Release", "Caption BUTTON_LoopTimes_Until_Release",
              QPoint(x, 172), 226);
    // The rules divide the option groups and span 680 to 932, the width that every option row
    // uses.
    AddLayer(w, [x](QPainter& p) { PaintRule(p, x, x + 252, 204); });
    w.Add("Caption Delay Time", QRect(x, 212, 252, 20));
    AddOption(w, "BUTTON_Delay_ON", "Caption Delay On", QPoint(x, 240), 226);
    AddOption(w, "BUTTON_Delay_OFF", "Caption Delay Off", QPoint(x, 272), 226);
    // The fixed-delay row is built by hand for the same reason as the repeat row. Its parts are
    // the radio, a 120 px caption, the delay edit at x+150 (830 to 900) and a 30 px unit caption
    // ending at 932.
    AddRadio(w, "BUTTON_Delay_ON_FIXED", QPoint(x, 304));
    w.Add("Caption Delay Fixed", QRect(x + 26, 302, 120, 26));
    AddDelayEdit(w, QPoint(x + 150, 300));
    w.Add("Caption Edit Delay", QRect(x + 222, 302, 30, 26));
    AddLayer(w, [x](QPainter& p) { PaintRule(p, x, x + 252, 340); });
    w.Add("Caption Record Mode", QRect(x, 348, 252, 20));
    AddOption(w, "Record Before", "Caption Record Before", QPoint(x, 376), 226);
    AddOption(w, "Record After", "Caption Record After", QPoint(x, 404), 226);
    // The record button spans 680 to 932, the same width as the option rows above it.
    AddGlyphButton(w, "BUTTON_Start_Record", QRect(680, 466, 252, 34), Glyph::Record, Face::Toggle);

    AddFooter(w, {{"Ok", Face::PrimaryButton}, {"Cancel", Face::Button}});
    return w;
}

// This builds the same repeat choices as the manager's loop options, in a single card from x 24 to
// 496. The repeat edit at 408 to 484 ends 12 px inside the card.
Window MacroSelection() {
    Window w = MakeDialog("skin_select_macro.ini", QSize(520, 320));
    AddTitle(w);
    w.Add("Caption Macro Select", QRect(24, 60, 472, 22));
    AddDropDown(w, "Macro Select", QRect(24, 86, 472, 34));
    AddLayer(w, [](QPainter& p) { PaintCard(p, QRect(24, 132, 472, 114)); });
    AddRadio(w, "Repeat Times", QPoint(36, 144));
    w.Add("Caption Repeat Times", QRect(62, 142, 250, 26));
    AddRepeatEdit(w, QPoint(408, 140));
    AddOption(w, "Repeat Always", "Caption Repeat Always", QPoint(36, 180), 420);
    AddOption(w, "Repeat Break", "Caption Repeat Break", QPoint(36, 212), 420);
    AddFooter(w, {{"Ok", Face::PrimaryButton}, {"Cancel", Face::Button}});
    return w;
}

// Names such as BUTTON_Start_Record and BUTTON_Delay_ON repeat the manager's names. They do not
// clash, because this page is its own window with its own file.
Window InsertRecordPage() {
    Window w = MakePanel("skin_macro_insert.ini");
    const int width = kInsertPageSize.width();
    AddDropDown(w, "Insert Mode Select", QRect(4, 6, width - 8, 32));
    AddGlyphButton(w, "BUTTON_Start_Record", QRect(4, 46, width - 8, 36), Glyph::Record,
                   Face::Toggle);
    AddLayer(w, [width](QPainter& p) {
        PaintRule(p, 4, width - 4, 94);
        // The clock glyph sits right of the 44 px switch (x 4 to 48), on the same row.
        PaintGlyph(p, QRectF(56, 108, 16, 16), Glyph::Clock, colour::kSubtle);
    });
    w.Add("BUTTON_Delay_ON_OFF", QRect(4, 104, 44, 26), Face::Switch);
    AddOption(w, "BUTTON_Delay_ON", "Caption Delay On", QPoint(4, 144), 226);
    AddOption(w, "BUTTON_Delay_OFF", "Caption Delay Off", QPoint(4, 176), 226);
    AddRadio(w, "BUTTON_Delay_ON_FIXED", QPoint(4, 208));
    w.Add("Caption Delay Fixed", QRect(30, 206, 120, 26));
    AddDelayEdit(w, QPoint(156, 204));
    // With page width W, Ok spans 4 to W/2 - 4 and Cancel spans W/2 + 4 to W - 4. That gives equal
    // buttons, an 8 px gap between them and 4 px side margins.
    w.Add("Ok", QRect(4, kInsertPageSize.height() - 40, width / 2 - 8, 32), Face::PrimaryButton);
    w.Add("Cancel", QRect(width / 2 + 4, kInsertPageSize.height() - 40, width / 2 - 8, 32),
          Face::Button);
    return w;
}

Window InsertDelayPage() {
    Window w = MakePanel("skin_macro_insert_delay.ini");
    const int width = kInsertPageSize.width();
    // This page has the same "Insert Mode Select" drop-down in the same place as the record page,
    // so the mode control does not move when one page is swapped for the other.
    AddDropDown(w, "Insert Mode Select", QRect(4, 6, width - 8, 32));
    AddLayer(w, [width](QPainter& p) { PaintRule(p, 4, width - 4, 50); });
    w.Add("Caption Delay Fixed", QRect(4, 64, 150, 30));
    // The delay edit starts at x 158, just past the 150 px caption, and ends at 228.
    AddDelayEdit(w, QPoint(158, 64));
    w.Add("Ok", QRect(4, kInsertPageSize.height() - 40, width / 2 - 8, 32), Face::PrimaryButton);
    w.Add("Cancel", QRect(width / 2 + 4, kInsertPageSize.height() - 40, width / 2 - 8, 32),
          Face::Button);
    return w;
}

}  // namespace z310::skingen
