// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/instance_channel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>

#include "base/le.h"

namespace z310 {

namespace {

// Three 32-bit little-endian words: message, wParam, lParam.
constexpr int kMessageBytes = 12;

// SO_PEERCRED gives the peer's pid, uid and gid as of the connection.
bool PeerCredentials(qintptr fd, ucred* cred) {
    socklen_t len = sizeof *cred;
    return getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, cred, &len) == 0;
}

// A process that has ended but was not yet reaped by its parent counts as ended.
bool ProcessAlive(qint64 pid) {
    // EPERM means the process exists but belongs to another user, so the check goes on.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    // The state letter follows the last ')', which matters because the command name in parentheses
    // may itself contain ')'. In "12 (a)b) Z 1", the state is Z. Unexpected text is treated as
    // alive.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text.at(close + 2) != 'Z';
}

}  // namespace

InstanceChannel::InstanceChannel(const QString& name) : name_(name) {}

InstanceChannel::~InstanceChannel() {
    Close();
}

// Falls back to a per-user temp folder when XDG_RUNTIME_DIR is unset, is not a folder, or is owned
// by someone else. The folder is restricted to its owner on every call.
QString InstanceChannel::RuntimeFolder() {
    QString base = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    QFileInfo info(base);
    if (base.isEmpty() || !info.isDir() || info.ownerId() != ::getuid())
        base = QDir::tempPath() + QStringLiteral("/z310-%1").arg(::getuid());
    QDir().mkpath(base);
    ::chmod(QFile::encodeName(base).constData(), 0700);
    return base;
}

// Characters outside letters, digits, '_', '.' and '-' become '_', so "my app/1" gives "my_app_1".
// The .lock, .busy and .socket files share this base.
QString InstanceChannel::BaseName() const {
    QString n = name_;
    n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return RuntimeFolder() + '/' + n;
}

// A second call returns true once the lock is held. The non-blocking flock fails while another
// process holds it, and the lock lasts until Close or process exit.
bool InstanceChannel::Acquire() {
    if (lockFd_ >= 0) return true;
    const QByteArray path = QFile::encodeName(BaseName() + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    // Truncation first, so a shorter pid does not leave digits of a longer old one.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), pid.size(), 0) != pid.size())
        qWarning("instance lock: cannot record the process id");
    SetBusy(false);  // left by an instance that crashed
    return true;
}

InstanceChannel::Holder InstanceChannel::LockHolder() const {
    Holder holder;
    QFile lock(BaseName() + QStringLiteral(".lock"));
    if (!lock.open(QIODevice::ReadOnly)) return holder;
    bool ok = false;
    // Reads at most 32 bytes. A missing file, an unparsable value or a dead process leaves the
    // holder as default-constructed.
    const qint64 pid = lock.read(32).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || !ProcessAlive(pid)) return holder;
    holder.pid = pid;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // cmdline separates arguments with NUL bytes, and empty pieces are dropped.
    if (cmdline.open(QIODevice::ReadOnly))
        for (const QByteArray& word : cmdline.readAll().split('\0'))
            if (!word.isEmpty()) holder.command << QString::fromLocal8Bit(word);
    return holder;
}

// Only the marker's existence carries the state. It is created empty and readable and writable by
// its owner only.
void InstanceChannel::SetBusy(bool busy) {
    QFile marker(BaseName() + QStringLiteral(".busy"));
    if (!busy) {
        marker.remove();
        return;
    }
    if (marker.open(QIODevice::WriteOnly))
        marker.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

bool InstanceChannel::PeerBusy() const {
    return QFileInfo::exists(BaseName() + QStringLiteral(".busy"));
}

bool InstanceChannel::Listen() {
    const QString path = BaseName() + QStringLiteral(".socket");
    // Removing first lets listen succeed where an old socket file would block it.
    QLocalServer::removeServer(path);  // a stale socket of an instance that crashed
    server_ = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket file to this user, and OnConnection also checks each
    // peer's uid.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &InstanceChannel::OnConnection);
    return server_->listen(path);
}

void InstanceChannel::Close() {
    // Messages not yet dispatched are discarded.
    pending_.clear();
    if (server_) {
        server_->close();
        server_.reset();
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

void InstanceChannel::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        ucred cred{};
        // Peers of another user are dropped before any of their bytes are read.
        if (!PeerCredentials(socket->socketDescriptor(), &cred) || cred.uid != ::getuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadMessages(socket); });
        // Bytes still buffered at disconnect are read before the socket is deleted.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            ReadMessages(socket);
            socket->deleteLater();
        });
        // Bytes that came with the connection raise no readyRead of their own.
        ReadMessages(socket);
    }
}

void InstanceChannel::ReadMessages(QLocalSocket* socket) {
    // Only whole messages are taken. With 20 bytes available, one message is read and 8 bytes wait
    // for more data.
    while (socket->bytesAvailable() >= kMessageBytes) {
        uint8_t m[kMessageBytes];
        if (socket->read(reinterpret_cast<char*>(m), kMessageBytes) != kMessageBytes) break;
        pending_.push_back({GetLe32(m), GetLe32(m + 4), GetLe32(m + 8)});
    }
    if (pending_.empty() || dispatchQueued_) return;
    // One queued Dispatch serves any number of arrivals until it runs.
    dispatchQueued_ = true;
    QMetaObject::invokeMethod(this, &InstanceChannel::Dispatch, Qt::QueuedConnection);
}

// Takes the first pending message whose first word equals the urgent code, and returns false when
// none is set or none matches.
bool InstanceChannel::TakeUrgent(Message& m) {
    if (!urgent_) return false;
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [this](const Message& p) { return p[0] == *urgent_; });
    if (it == pending_.end()) return false;
    m = *it;
    pending_.erase(it);
    return true;
}

void InstanceChannel::Dispatch() {
    dispatchQueued_ = false;
    const QPointer<InstanceChannel> alive(this);
    // A handler that pumps events must not start the next message inside itself; the
    // outer pass hands it out once the handler has returned. Only the urgent message
    // goes in at once, and never inside its own handler.
    if (dispatching_) {
        Message m;
        // Inside an urgent handler, or with no urgent message pending, nothing runs. The outer
        // loop picks the rest up.
        if (urgentRunning_ || !TakeUrgent(m)) return;
        urgentRunning_ = true;
        emit MessageReceived(m[0], m[1], m[2]);
        // If the handler destroyed the channel, its members are not touched.
        if (alive) urgentRunning_ = false;
        return;
    }
    dispatching_ = true;
    while (!pending_.empty()) {
        Message m;
        const bool urgent = TakeUrgent(m);
        if (!urgent) {
            m = pending_.front();
            pending_.pop_front();
        }
        urgentRunning_ = urgent;
        emit MessageReceived(m[0], m[1], m[2]);
        // The channel is gone, so dispatching_ is left as it is and the loop stops.
        if (!alive) return;
        urgentRunning_ = false;
    }
    dispatching_ = false;
}

// A blocking client: it connects, checks the listener's uid, writes one message and disconnects.
// found and pid are set once the peer is verified, regardless of the write result.
InstanceChannel::Peer InstanceChannel::Post(uint32_t message, uint32_t wParam, uint32_t lParam,
                                            int timeoutMs) {
    Peer peer;
    QLocalSocket socket;
    socket.connectToServer(BaseName() + QStringLiteral(".socket"));
    if (!socket.waitForConnected(timeoutMs)) return peer;
    ucred cred{};
    // Only an instance of this user gets the message.
    if (!PeerCredentials(socket.socketDescriptor(), &cred) || cred.uid != ::getuid()) return peer;
    uint8_t m[kMessageBytes];
    PutLe32(m, message);
    PutLe32(m + 4, wParam);
    PutLe32(m + 8, lParam);
    socket.write(reinterpret_cast<const char*>(m), kMessageBytes);
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    peer.found = true;
    peer.pid = cred.pid;
    return peer;
}

bool IsSameProgram(qint64 pid) {
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    QFileInfo info(proc);
    if (!info.exists() || info.ownerId() != ::getuid()) return false;
    const QString exe = QFileInfo(proc + QStringLiteral("/exe")).symLinkTarget();
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // Only the executable file names are compared, not their full paths, and the process must
    // belong to this user.
    return !exe.isEmpty() && QFileInfo(exe).fileName() == QFileInfo(self).fileName();
}

void EndProcess(qint64 pid, int timeoutMs) {
    // kill with pid 0 or a negative pid would signal a process group or every process, so such
    // pids are ignored.
    if (pid <= 0) return;
    QElapsedTimer timer;
    timer.start();
    while (ProcessAlive(pid) && timer.elapsed() < timeoutMs) QThread::msleep(10);
    // SIGKILL is sent only to a process that survived the wait and still runs a program of the
    // same name.
    if (ProcessAlive(pid) && IsSameProgram(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

}  // namespace z310
