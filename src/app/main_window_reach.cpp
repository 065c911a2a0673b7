// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// How the user reaches the main window and learns what the session lacks, on desktops with
// and without a tray host and an X11 display.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <cstdio>

#include "app/main_window.h"
#include "device/class_device.h"
#include "lang/own_texts.h"
#include "platform/session_kind.h"
#include "shell/registry.h"
#include "shell/shell_state.h"

namespace z310 {

namespace {
// The autostart entry ("Hide") may run before the panel that hosts the tray.
constexpr int kTrayHostWaitMs = 10000;
constexpr int kTrayHostPollMs = 500;
constexpr int kBalloonMs = 10000;

// What acts on a keyboard besides the page buttons, switched off while there is none.
constexpr const char* kKeyboardButtons[] = {
    "Profile Select", "Profile Management", "Import", "Export",
    "Reset",          "RESET DEFAULT",      "Ok",     "Apply"};
// The same, that the registry switches on again as a keyboard connects.
constexpr const char* kRegistryButtons[] = {"Light Sync", "Update Button", "Prev Device Page",
                                            "Next Device Page", "Device Select Popup"};
constexpr int kDBusAnswerMs = 1000;

// A StatusNotifierItem host (KDE, GNOME with the AppIndicator extension, most Wayland
// panels), asked on every call: Qt asks only once per run.
bool StatusNotifierHostRegistered() {
    // Without a session bus, libdbus would start one through X11.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        !QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus")))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcher)) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcher, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, kDBusAnswerMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}
}  // namespace

bool DesktopHasTrayHost() {
    // On X11 what Qt's icon uses: an XEmbed tray, followed as it comes and goes, or the
    // host Qt saw when the icon was made.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QSystemTrayIcon::isSystemTrayAvailable();
    return StatusNotifierHostRegistered();
}

void TForm1::MakeTrayIcon() {
    if (tray_ || icon_.isNull()) return;  // a tray entry needs a picture
    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setToolTip(QLatin1String(kApplicationTitle));
    tray_->setIcon(ConfigEnabled() || iconUnplug_.isNull() ? icon_ : iconUnplug_);
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick && uiEnabled_)
                    Registry().ShowMainWindow(true, false);
            });
    if (Shell().DevicesStarted && uiEnabled_) tray_->setContextMenu(trayMenu_.get());
    tray_->show();
}

void TForm1::TellSessionLimits(bool switchingWorks) {
    QString log;
    if (withoutX11_) {
        log = WithoutX11Notice(!switchingWorks);
        sessionNotice_ = OwnLanguageText(switchingWorks ? OwnText::WithoutX11SwitchingWorks
                                                        : OwnText::WithoutX11);
    } else if (!switchingWorks) {
        sessionNotice_ = OwnLanguageText(OwnText::SwitchingNeedsX11);
        log = sessionNotice_;
    }
    if (!log.isEmpty()) std::fprintf(stderr, "z310-config: %s\n", log.toLocal8Bit().constData());
}

void TForm1::WaitForTrayHost(bool hide) {
    if (trayHostProbe_()) return TrayHostDecided(true);
    if (!hide) return TrayHostDecided(false);
    trayWaitEndMs_ = TheClock().NowMs() + kTrayHostWaitMs;
    trayWait_ = std::make_unique<Timer>([this] {
        if (trayHostProbe_())
            TrayHostDecided(true);
        else if (TheClock().NowMs() >= trayWaitEndMs_)
            TrayHostDecided(false);
    });
    trayWait_->Start(kTrayHostPollMs);
}

void TForm1::TrayHostDecided(bool present) {
    if (trayWait_) trayWait_->Stop();
    if (AppTerminating()) return;
    trayHost_ = present ? TrayHost::Present : TrayHost::Absent;
    if (present) {
        MakeTrayIcon();
        if (!sessionNotice_.isEmpty() && tray_)
            tray_->showMessage(QLatin1String(kApplicationTitle), sessionNotice_,
                               QSystemTrayIcon::Information, kBalloonMs);
        return;
    }
    // Nothing else could bring the window up: it shows, keyboard or not.
    if (isVisible())
        Registry().RefreshDeviceCaptions();  // the status line takes what a balloon would say
    else if (ConfigEnabled())
        Registry().ShowMainWindow(true, false);
    else
        ShowWithoutKeyboard();
}

QString TForm1::StandingNotice() const {
    return trayHost_ == TrayHost::Absent ? sessionNotice_ : QString();
}

void TForm1::ShowWithoutKeyboard() {
    // A keyboard being flashed is away for a while; the update window stands for it.
    if (!mainSkin_ || AppTerminating() || ConfigEnabled() || !uiEnabled_ || FirmwareUpdating())
        return;
    withoutKeyboard_ = true;
    HideTransientParts();
    for (int i = 0; i < Registry().Count(); ++i) Registry().Device(i)->HidePages();
    SetKeyboardElementsEnabled(false);
    Registry().RefreshDeviceCaptions();
    ShowWindow();
}

void TForm1::SetKeyboardElementsEnabled(bool enabled) {
    for (const QString& page : pageButtons_) SetEnabled(page, enabled);
    for (const char* button : kKeyboardButtons) SetEnabled(button, enabled);
    if (!enabled)
        for (const char* button : kRegistryButtons) SetEnabled(button, false);
}

}  // namespace z310
