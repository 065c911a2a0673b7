// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "base/plain_message.h"

#include <cstdio>

namespace z310 {

namespace {
// One process-wide slot: each install replaces the last, and nullptr sends messages back to
// standard error.
PlainMessageFn g_handler = nullptr;
}

void SetPlainMessageHandler(PlainMessageFn handler) {
    g_handler = handler;
}

// With a handler installed the text goes only to it; otherwise it goes to standard error in the
// local encoding.
void ShowPlainMessage(const QString& text) {
    if (g_handler) {
        g_handler(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace z310
