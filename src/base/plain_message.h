// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

namespace z310 {

// A plain (unskinned) message to the user, for failures that can come before any skin
// exists. The windowed program shows a message box; tools and tests install their own.
using PlainMessageFn = void (*)(const QString& text);
void SetPlainMessageHandler(PlainMessageFn handler);  // nullptr: standard error
void ShowPlainMessage(const QString& text);

}  // namespace z310
