// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace z310 {

// SIGTERM, SIGINT and SIGHUP (a session ending, Ctrl+C, a closed terminal) reach the event
// loop as one signal, so the program ends through its own exit path. The handler only writes
// a byte to a pipe; everything else runs on the event loop.
class EndSignals final : public QObject {
    Q_OBJECT
public:
    EndSignals();
    ~EndSignals() override;
    bool Installed() const { return notifier_ != nullptr; }

signals:
    void EndRequested(int signal);

private:
    void OnReadable();

    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace z310
