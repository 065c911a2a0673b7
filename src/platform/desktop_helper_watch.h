// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/window_watch.h"

class QDBusMessage;

namespace z310 {

// Where the desktop's helper (the GNOME Shell extension, the KWin script in data/) reports
// to: a service of the program's own on the session bus.
inline constexpr char kHelperService[] = "com.corvanta.z310config";
inline constexpr char kHelperPath[] = "/com/corvanta/z310config/Windows";
inline constexpr char kHelperInterface[] = "com.corvanta.z310config.Windows";

// The windows GNOME Shell or KWin report, with their processes, through their helper:
//   WindowOpened(s window, u pid)  a new window of the process; the helper's own name for it
//   WindowClosed(s window)         it is gone
// Calls from another user's connection are refused; a helper that leaves the bus takes its
// windows with it.
class DesktopHelperWatch final : public WindowWatch {
public:
    // Nothing when the bus cannot be reached or another program holds the service's name.
    static std::unique_ptr<DesktopHelperWatch> Open(
        const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~DesktopHelperWatch() override;
    DesktopHelperWatch(const DesktopHelperWatch&) = delete;
    DesktopHelperWatch& operator=(const DesktopHelperWatch&) = delete;

    void Start(Created created, Destroyed destroyed) override;
    QString Kind() const override {
        return QStringLiteral("the GNOME or KDE helper, once turned on");
    }
    // A call on the service's object; false for what is not ours to answer.
    bool Handle(const QDBusMessage& message);

private:
    explicit DesktopHelperWatch(const QDBusConnection& bus);
    bool FromOurUser(const QString& sender);
    void Opened(const QString& sender, const QString& window, pid_t pid);
    void Closed(const QString& sender, const QString& window);
    void SenderGone(const QString& sender);

    QDBusConnection bus_;
    bool registered_ = false;
    WindowId nextId_ = 1;
    // (sender, helper's window name) -> our id
    std::map<std::pair<QString, QString>, WindowId> windows_;
    std::set<QString> trusted_;
    QDBusServiceWatcher senders_;
    Created created_;
    Destroyed destroyed_;
    std::unique_ptr<class QDBusVirtualObject> object_;
};

// Whether XDG_CURRENT_DESKTOP names a desktop that has such a helper.
bool HasDesktopHelper(const QString& currentDesktop);

}  // namespace z310
