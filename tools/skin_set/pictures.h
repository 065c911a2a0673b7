// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QImage>
#include <QString>
#include <vector>

#include "skin_layout.h"

// Pictures that the program loads by fixed name rather than through a description file.
namespace z310::skingen {

// The slider thumbs: "scroll_arrow_<direction>[_dis].bmp".
bool WriteThumbPictures(const QString& skinsFolder);
// "ScrollBar.bmp": 8 x 3 cells of 18 x 18 pixels.
bool WriteScrollBarSheet(const QString& skinsFolder);
// Pictures cut to the size of the element they are applied to: the update tool, the
// repeat and delay edits, the channel number boxes and the device picture.
bool WriteElementPictures(const std::vector<Window>& windows, const QString& skinsFolder);
// "Icon.ico" and "IconUnplug.ico" in the program folder.
bool WriteIcons(const QString& programFolder);

inline constexpr int kScrollCell = 18;

}  // namespace z310::skingen
