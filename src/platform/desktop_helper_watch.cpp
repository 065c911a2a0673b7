// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/desktop_helper_watch.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <climits>
#include <cmath>
#include <vector>

namespace z310 {

namespace {

// A helper that never reports a window closed must not make the program grow without end.
constexpr size_t kMaxWindows = 4096;
// Window names that are empty or longer than this many UTF-16 units get an InvalidArgs reply.
constexpr qsizetype kMaxWindowName = 256;

// Returned by introspect. The arguments described here are what Handle checks for, so a change to
// one must be matched in the other.
const char kIntrospection[] =
    "  <interface name=\"com.corvanta.z310config.Windows\">\n"
    "    <method name=\"WindowOpened\">\n"
    "      <arg name=\"window\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"pid\" type=\"u\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"WindowClosed\">\n"
    "      <arg name=\"window\" type=\"s\" direction=\"in\"/>\n"
    "    </method>\n"
    "  </interface>\n";

// Script engines hand numbers over as they hold them: any integral type, or a double.
pid_t PidOf(const QVariant& value) {
    // Only numeric variant types pass; a string such as "123" gives 0. Going through double
    // accepts 42.0 but rejects 42.5, 0, negatives and anything above INT_MAX. All of these return
    // 0, which Handle treats as no process id.
    bool ok = false;
    double number = 0;
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double: number = value.toDouble(&ok); break;
        default: return 0;
    }
    if (!ok || number < 1 || number > INT_MAX || std::floor(number) != number) return 0;
    return static_cast<pid_t>(number);
}

// Bridges the bus to the watch: every message on the registered path goes to
// DesktopHelperWatch::Handle, whose return value tells Qt whether the message was handled.
class HelperObject final : public QDBusVirtualObject {
public:
    explicit HelperObject(DesktopHelperWatch& watch) : watch_(watch) {}
    QString introspect(const QString&) const override { return QLatin1String(kIntrospection); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        return watch_.Handle(message);
    }

private:
    DesktopHelperWatch& watch_;
};

}  // namespace

// XDG_CURRENT_DESKTOP may list several colon-separated names, such as "ubuntu:GNOME". Any element
// equal to GNOME or KDE, ignoring case, is enough.
bool HasDesktopHelper(const QString& currentDesktop) {
    for (const QString& d : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (d.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0 ||
            d.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// If another connection holds the name, the new watch is destroyed and null is returned.
// registered_ is set only after success, so the destructor releases only a name this object took.
std::unique_ptr<DesktopHelperWatch> DesktopHelperWatch::Open(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()) return nullptr;
    std::unique_ptr<DesktopHelperWatch> watch(new DesktopHelperWatch(bus));
    if (!watch->bus_.registerService(QLatin1String(kHelperService))) return nullptr;
    watch->registered_ = true;
    return watch;
}

DesktopHelperWatch::DesktopHelperWatch(const QDBusConnection& bus)
    : bus_(bus), senders_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
    QObject::connect(&senders_, &QDBusServiceWatcher::serviceUnregistered,
                     [this](const QString& sender) { SenderGone(sender); });
}

DesktopHelperWatch::~DesktopHelperWatch() {
    // The object is removed first and then the name, the reverse of how Open and Start set them
    // up.
    if (object_) bus_.unregisterObject(QLatin1String(kHelperPath));
    if (registered_) bus_.unregisterService(QLatin1String(kHelperService));
}

// The callbacks are stored before the object is registered, so a message that arrives right after
// registration finds them. No object answers on the path until Start has run.
void DesktopHelperWatch::Start(Created created, Destroyed destroyed) {
    created_ = std::move(created);
    destroyed_ = std::move(destroyed);
    object_ = std::make_unique<HelperObject>(*this);
    bus_.registerVirtualObject(QLatin1String(kHelperPath), object_.get());
}

// Caches a sender once the bus reports its uid equal to ours, so later calls skip that query.
// SenderGone drops the entry when the connection leaves the bus.
bool DesktopHelperWatch::FromOurUser(const QString& sender) {
    if (trusted_.count(sender)) return true;
    const QDBusReply<uint> uid = bus_.interface()->serviceUid(sender);
    if (!uid.isValid() || uid.value() != getuid()) return false;
    trusted_.insert(sender);
    return true;
}

// Messages of another type or interface return false untouched. Every call on our interface gets
// exactly one reply. It is an error when the sender is another user, the arguments are wrong, the
// table is full or the method is unknown; otherwise it is an empty success reply.
bool DesktopHelperWatch::Handle(const QDBusMessage& message) {
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.interface() != QLatin1String(kHelperInterface))
        return false;
    const auto answer = [&](const QString& error, const QString& text) {
        bus_.send(error.isEmpty() ? message.createReply() : message.createErrorReply(error, text));
        return true;
    };
    const QString sender = message.service();
    if (!FromOurUser(sender))
        return answer(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                      QStringLiteral("only the session's own user may report windows"));
    const QVariantList args = message.arguments();
    const QString window = args.isEmpty() ? QString() : args[0].toString();
    // The first argument must really be a string, not just something convertible to one.
    const bool named = !args.isEmpty() && args[0].typeId() == QMetaType::QString &&
                       !window.isEmpty() && window.size() <= kMaxWindowName;
    const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    if (message.member() == QLatin1String("WindowOpened")) {
        // Any argument count other than two gives pid 0, and so the InvalidArgs reply.
        const pid_t pid = args.size() == 2 ? PidOf(args[1]) : 0;
        if (!named || pid <= 0)
            return answer(invalid, QStringLiteral("expected a window name and a process id"));
        // The cap counts the windows of all senders together. A window that is already known is
        // still accepted when the table is full, since Opened ignores a repeat anyway.
        if (windows_.size() >= kMaxWindows && !windows_.count({sender, window}))
            return answer(QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"),
                          QStringLiteral("too many open windows"));
        Opened(sender, window, pid);
        return answer(QString(), QString());
    }
    if (message.member() == QLatin1String("WindowClosed")) {
        if (!named || args.size() != 1)
            return answer(invalid, QStringLiteral("expected a window name"));
        Closed(sender, window);
        return answer(QString(), QString());
    }
    return answer(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                  QStringLiteral("no such method: ") + message.member());
}

void DesktopHelperWatch::Opened(const QString& sender, const QString& window, pid_t pid) {
    // nextId_ advances only when a new (sender, window) key is added, so each id is handed out
    // once. The owner is given only the process id.
    const auto [it, added] = windows_.try_emplace({sender, window}, nextId_);
    if (!added) return;  // told twice
    ++nextId_;
    senders_.addWatchedService(sender);
    if (created_) created_(it->second, WindowOwner{pid, QString()});
}

void DesktopHelperWatch::Closed(const QString& sender, const QString& window) {
    const auto it = windows_.find({sender, window});
    if (it == windows_.end()) return;  // opened before we listened
    const WindowId id = it->second;
    windows_.erase(it);
    if (destroyed_) destroyed_(id);
}

// Runs when a watched helper connection leaves the bus. It stops watching the connection, forgets
// its uid check and ends all its windows. The ids are collected first, so destroyed_ runs only
// after the table no longer holds them and cannot disturb the erase loop.
void DesktopHelperWatch::SenderGone(const QString& sender) {
    senders_.removeWatchedService(sender);
    trusted_.erase(sender);
    std::vector<WindowId> gone;
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (it->first.first == sender) {
            gone.push_back(it->second);
            it = windows_.erase(it);
        } else {
            ++it;
        }
    }
    for (WindowId id : gone)
        if (destroyed_) destroyed_(id);
}

}  // namespace z310
