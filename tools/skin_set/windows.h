// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QSize>
#include <vector>

#include "skin_layout.h"

// Every window and page of the program, one builder each.
namespace z310::skingen {

Window MainWindow();
Window PerformancePage();
Window BacklightPage();
Window AssignmentPage();
Window KeyboardPicture();

Window MessageDialog(bool notice);
Window EntryDialog(bool program);
Window ProfileManager();
Window UpdateList();
Window UpdateFirmware();

Window ShortcutDialog();
Window FireDialog(bool keyboardKey);
Window MacroManager();
Window MacroSelection();
Window InsertRecordPage();
Window InsertDelayPage();

Window SynchronizeDialog();

std::vector<Window> AllWindows();

// Geometry several windows share.
inline constexpr QSize kPageSize(1148, 484);         // the three keyboard pages
inline constexpr QSize kKeyboardSize(812, 252);      // the keyboard picture
inline constexpr QSize kUpdateWindowSize(640, 470);  // both pages of the update window
inline constexpr QSize kInsertPageSize(260, 332);    // the insert pages of the macro manager

// Dialog furniture.
// A shaped dialog with its title band and its footer band.
Window MakeDialog(const QString& file, QSize size);
// "Caption Title" centred in the title band and the "Exit" button at its right.
void AddTitle(Window& w);
struct FooterButton {
    const char* name;
    Face face;
};
// Buttons right-aligned in the footer band.
void AddFooter(Window& w, std::initializer_list<FooterButton> buttons);
// A section heading caption with its accent mark.
Element& AddHeading(Window& w, const QString& name, QRect rect);
// A radio indicator whose caption is another element: the own caption area is a single
// pixel in the indicator's corner, so a text the program puts there stays out of sight.
Element& AddRadio(Window& w, const QString& name, QPoint at);
inline constexpr int kRadioSize = 22;
// A check box whose caption is drawn right of its box.
Element& AddCheck(Window& w, const QString& name, QRect rect);
// A button with a pictogram left of its caption.
Element& AddGlyphButton(Window& w, const QString& name, QRect rect, Glyph glyph,
                        Face face = Face::Button);
// A drop-down whose caption stays clear of its chevron.
Element& AddDropDown(Window& w, const QString& name, QRect rect, Face face = Face::DropDown);
// An edit host: the text starts textLeft pixels in and stops 6 short of the right edge.
Element& AddField(Window& w, const QString& name, QRect rect, int textLeft = 8);
// A swatch whose colour fills the ring's inside.
Element& AddSwatch(Window& w, const QString& name, QRect rect);
// A slider; its height is the thumb's length so the thumb fits the track.
Element& AddSlider(Window& w, const QString& name, QPoint at, int width, int ticks);
// A background layer.
void AddLayer(Window& w, std::function<void(QPainter&)> layer);

}  // namespace z310::skingen
