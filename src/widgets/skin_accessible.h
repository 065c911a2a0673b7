// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

namespace z310 {

class TSkin;
class TSkinButton;

// Makes every skin element an accessible object that screen readers see through Qt's
// accessibility bridge (AT-SPI on Linux): a child of its skin image with a name, role,
// states, value and the actions its click has. Once per process, before windows are shown.
void InstallSkinAccessibility();

// What a screen reader calls the element: its caption in the active language, else the
// caption of the label beside it, else our own short name for it (lang/accessible_names.h).
// A native control laid over an element takes the element's name.
QString SkinElementName(const TSkin& skin, const TSkinButton& b);

}  // namespace z310
