// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

// Process-wide look of every popup menu (QMenu) the program opens: flat colours, optional
// pictures and a blurred translucent background. Installed once; the windows' menu code
// stays as it is.
namespace z310 {

// Colours are 0x00BBGGRR; opacities in percent; pictures as file paths, empty for none.
// The defaults are the main window's values.
struct MenuSkinSettings {
    uint32_t frameColour = 0x808080;
    uint32_t backColour = 0x323232;
    uint32_t textColour = 0xC0C0C0;
    QString checkPicture;
    int menuOpacity = 100;
    QString backPicture;
    QString selectPicture;
    int selectOpacity = 100;
    uint32_t disabledTextColour = 0x808080;
    uint32_t defaultTextColour = 0xFFFFFF;
    uint32_t selectedTextColour = 0x0000FF;
    uint32_t selectFrameColour = 0x808080;
    uint32_t selectFillColour = 0x646464;
};

// Stores the settings (replacing the pictures) and skins every menu from now on. False,
// with nothing installed, when there is no QApplication.
bool InstallMenuSkin(const MenuSkinSettings& settings);
// Menus are drawn by the application style again.
void RemoveMenuSkin();
// Called with true before the first menu level opens and with false after the last closed.
void SetMenuNotify(std::function<void(bool)> notify);
// The next menu's first level is at least this wide (the skin element it opens under).
void SetMinimumMenuWidth(int width);
bool IsMenuSkinActive();

// Box blur of a 24-bit picture: each pixel becomes (sum of the (2r+1)^2 window clipped to
// the picture + centreWeight * pixel) / (pixels in the window + centreWeight). r <= 25.
void BlurPicture(QImage& picture, int radius, int centreWeight = 0);

}  // namespace z310
