// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <malloc.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "app/main_window.h"
#include "base/plain_message.h"
#include "base/wait.h"
#include "platform/end_signals.h"
#include "platform/instance_channel.h"
#include "platform/session_kind.h"
#include "platform/x11/display_loss.h"
#include "platform/x11/held_keys.h"
#include "shell/shell_state.h"

namespace {
void MessageBoxHandler(const QString& text) {
    QMessageBox::critical(nullptr, QString(), text);
}
}  // namespace

int main(int argc, char** argv) {
    // Skin pictures come and go as windows show and hide. A fixed threshold keeps each of
    // them in its own mapping, which goes back to the system when it is freed; glibc's
    // moving threshold would put them on the heap, where a hidden window keeps its memory.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const z310::SessionChoice session = z310::PrepareSessionPlatform();  // XWayland if any
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "z310-config: no display found; running on the offscreen platform\n");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        z310::SetPlainMessageHandler(MessageBoxHandler);

    z310::InstanceChannel channel(QLatin1String(z310::kInstanceName));
    z310::TForm1 form;
    // Qt's own connection has the last word: an XWayland that came up after the check counts.
    form.SetSessionWithoutX11(session.withoutX11 &&
                              QGuiApplication::platformName() != QLatin1String("xcb"));
    // A session that ends takes the same way out as the tray menu's Exit.
    z310::EndSignals endSignals;
    QObject::connect(&endSignals, &z310::EndSignals::EndRequested, &form,
                     [&form] { form.RequestExit(); });
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        z310::EndOnDisplayLoss([&form] { form.EndWithoutDisplay(); });
        // A held key must be recorded as one press and one release.
        z310::ReportHeldKeysAsPresses();
    }
    if (!form.Construct(channel, app.arguments().mid(1))) {
        z310::DisarmDisplayLoss();
        return 0;
    }
    form.PostCreateStart();
    // An exit request may already have come while start-up waited on the keyboard.
    const int status = z310::AppTerminating() ? 0 : app.exec();
    form.FormDestroy();
    z310::DisarmDisplayLoss();
    return status;
}
