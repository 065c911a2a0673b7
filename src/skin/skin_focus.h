// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QStringList>
#include <vector>

class QKeyEvent;
class QWidget;

namespace z310 {

class TSkin;
class TSkinButton;

// Keyboard use of skinned windows: the windows' Tab order over their skin elements and their
// native controls, and the keys a focused element answers.

// Moves the focus of window to the next (or previous) stop, wrapping around: the elements of
// every skin shown on it (TSkin::FocusStops) and its visible, enabled native controls that
// take focus, together in reading order. For QWidget::focusNextPrevChild.
bool MoveSkinFocus(QWidget* window, bool next);

// The keys of a focused element: Space or Enter press it, the arrows move within a radio
// group, a slider or a number box (Home and End to its ends, Page Up and Page Down by a
// tenth), Menu or Shift+F10 press an element that opens a menu. False when the key is not
// the element's (the window's own keys then apply).
bool HandleSkinKey(TSkin& skin, QKeyEvent* event);

// A slider or number box set to value (kept in its range), or moved by a step key (arrows
// by one, Home and End to the ends, Page Up and Page Down by a tenth), as the user moves it:
// the window hears of a change. False for an element of another kind.
bool SetSkinValue(TSkin& skin, TSkinButton& b, int value);
bool StepSkinValue(TSkin& skin, TSkinButton& b, int key);

// Elements in rows, top to bottom, each left to right (the reading order of Tab).
std::vector<std::vector<TSkinButton*>> ReadingRows(std::vector<TSkinButton*> elements);

// Presses the first of the named elements that takes a press now (visible and enabled), as
// its click would: how a window's keys answer as its buttons do. False when none does.
bool PressFirstOf(TSkin* skin, const QStringList& names);

}  // namespace z310
