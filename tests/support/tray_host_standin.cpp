// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A StatusNotifierItem watcher with a host and a notification server, as a desktop panel
// offers them on the session bus: prints "ready" once they are there, "item SERVICE" for
// every tray icon that registers and "balloon SUMMARY: BODY" for every tray balloon.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

// Answers as the StatusNotifierWatcher D-Bus interface. It keeps the services of registered items
// in the order they came, duplicates included, and reports each one on standard output.
class Watcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
public:
    // Reports a host as present whatever has registered, since RegisterStatusNotifierHost stores
    // nothing.
    bool HostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList Items() const { return items_; }

public slots:
    // The line is printed and flushed before the signal goes out, so a test reading a piped
    // standard output sees it as soon as the call is handled; piped stdout is otherwise
    // block-buffered.
    void RegisterStatusNotifierItem(const QString& service) {
        items_ << service;
        std::printf("item %s\n", service.toUtf8().constData());
        std::fflush(stdout);
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    // The unregistered and host signals are declared so the exported interface lists them; none of
    // this code emits them.
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

class Notifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public slots:
    // Only the summary and body are used; the other arguments are accepted so the call matches the
    // interface's signature.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        std::printf("balloon %s: %s\n", summary.toUtf8().constData(), body.toUtf8().constData());
        std::fflush(stdout);
        // Pre-increment makes ids start at 1: the first balloon gets 1, the next 2.
        return ++id_;
    }
    // Advertises body text as the only capability.
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    void CloseNotification(uint) {}

private:
    uint id_ = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    Notifications notifications;
    // The objects are exported before the names are taken, so a client that sees a name can call
    // its path at once. The conditions short-circuit, so the first failure skips the rest and ends
    // with status 1.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllContents) ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                            QDBusConnection::ExportAllContents) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications")) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "tray_host_standin: no session bus or a name is taken\n");
        return 1;
    }
    // Printed only once both objects and both names are on the bus; a test can wait for this line
    // before starting tray clients.
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "tray_host_standin.moc"
