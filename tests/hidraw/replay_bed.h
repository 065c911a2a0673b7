// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "sim/trace_analysis.h"

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace z310::test {

class ReplayNode;

// A umockdev test bed built from a recording (tests/data/recordings/README.md): the sysfs
// devices of its device description, and a hidraw node that answers the host with the
// recorded exchanges, in their order. Each report the host sends must be the next one the
// recording holds; the keyboard's answers that follow it in the recording are handed out
// then. A report that does not fit is refused and noted.
class ReplayBed {
public:
    explicit ReplayBed(const QString& recordingDir);
    ~ReplayBed();

    bool Loaded() const { return loaded_; }
    // Reports on their way to the host that arrive without pumping.
    bool Busy() const;
    void CountDelivery() { ++delivered_; }
    // The host's reports as trace events without their times, in the order they came.
    QStringList HostReports() const;
    QStringList Rejected() const;
    // Recorded host reports not asked for yet.
    int Remaining() const;

private:
    friend class ReplayNode;

    UMockdevTestbed* bed_ = nullptr;
    std::unique_ptr<ReplayNode> node_;
    QString nodePath_;
    std::vector<uint8_t> descriptor_;
    int vendorId_ = 0;
    int productId_ = 0;
    bool loaded_ = false;

    mutable std::mutex lock_;  // guards what follows
    std::vector<sim::TraceEvent> events_;
    size_t next_ = 0;
    QStringList host_;
    QStringList rejected_;
    std::atomic<int> handedOut_{0};
    std::atomic<int> delivered_{0};
};

// A trace event as the line the trace writes for it, without its time.
QString EventText(const sim::TraceEvent& e);

}  // namespace z310::test
