// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace z310 {

// The per-user channel between instances that stands in for the named semaphore and the
// window messages of the original platform. One lock file says an instance runs; its
// local socket carries messages with their numbers and parameters unchanged.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // name: the instance identity ("Corvanta Z310-PWX Semaphore").
    explicit InstanceChannel(const QString& name);
    ~InstanceChannel() override;

    // Takes the instance lock; false when another instance of this user holds it.
    bool Acquire();
    // The process that holds the lock, so that a refusal can name it: its id (0 when not
    // known) and its command line.
    struct Holder {
        qint64 pid = 0;
        QStringList command;
    };
    Holder LockHolder() const;
    // Starts accepting messages from other instances of the same user.
    bool Listen();
    void Close();

    struct Peer {
        bool found = false;
        qint64 pid = 0;  // the running instance's process, from the socket's credentials
    };
    // Sends one message to the running instance, as a posted window message would be.
    Peer Post(uint32_t message, uint32_t wParam, uint32_t lParam, int timeoutMs = 1000);

    // A request to end this instance must not wait behind a handler that pumps events (a
    // show that waits for the keyboard or the foreground): it is handed out ahead of the
    // messages still waiting, and inside such a handler when it comes while one runs.
    void SetUrgent(uint32_t message) { urgent_ = message; }

    // While busy (flashing the keyboard) a "Destroy" from another instance waits for this one
    // instead of ending it by force.
    void SetBusy(bool busy);
    bool PeerBusy() const;

    // The folder that holds the lock and the socket: user-only access.
    static QString RuntimeFolder();

signals:
    void MessageReceived(uint32_t message, uint32_t wParam, uint32_t lParam);

private:
    using Message = std::array<uint32_t, 3>;

    void OnConnection();
    void ReadMessages(QLocalSocket* socket);
    void Dispatch();
    bool TakeUrgent(Message& m);
    QString BaseName() const;

    QString name_;
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
    // Handlers pump events and may end the program, so they never run from inside a
    // socket's signal: messages wait here and are handed out from the event loop.
    std::deque<Message> pending_;
    bool dispatchQueued_ = false;
    bool dispatching_ = false;
    bool urgentRunning_ = false;
    std::optional<uint32_t> urgent_;
};

// True when pid belongs to this user and runs an executable of the same file name as ours.
bool IsSameProgram(qint64 pid);
// Waits for pid to end; kills it when it has not ended after timeoutMs and is this program.
void EndProcess(qint64 pid, int timeoutMs);

}  // namespace z310
