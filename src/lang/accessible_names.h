// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace z310 {

// What a screen reader calls skin elements that show no caption of their own (the close
// button, the colour swatches, the keyboard picture's keys ...), by element name, in the
// active table's language (English when none is active). Empty for an element not listed.
QString AccessibleElementName(const QString& element);

// Elements whose caption shows a state rather than what they are (the language button
// shows the language): their listed name names them, the caption is their value.
bool AccessibleNameOverCaption(const QString& element);

// Whether an element is named by a pattern of the tables, in which a trailing '#' stands for
// the number the name ends in: that number, -1 for a pattern without '#', nothing when the
// name does not match.
std::optional<int> MatchElementPattern(const QString& element, const char* pattern);

// The description of a key of the keyboard picture: its colour (0x00BBGGRR).
QString AccessibleKeyColour(uint32_t colour);

}  // namespace z310
