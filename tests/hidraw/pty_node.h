// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

using UMockdevIoctlBase = struct _UMockdevIoctlBase;
using UMockdevIoctlClient = struct _UMockdevIoctlClient;

namespace z310::test {

// A stand-in hidraw node: a pty, so that poll() wakes the backend's reader, and umockdev's
// handler, which hands every read, write and ioctl of the node to the owner on umockdev's
// worker thread. The pty carries one byte while input reports wait; each read takes one
// whole report, as hidraw reads do. The owner guards the reports with a lock of its own.
class PtyNode {
public:
    PtyNode();
    virtual ~PtyNode();
    PtyNode(const PtyNode&) = delete;
    PtyNode& operator=(const PtyNode&) = delete;

    // Links the path to a fresh pty; the pty's own name goes to ptsPath.
    bool Link(const QByteArray& path, QString* ptsPath = nullptr);
    UMockdevIoctlBase* Handler() const { return handler_; }

protected:
    virtual void Read(UMockdevIoctlClient* client) = 0;
    virtual void Write(UMockdevIoctlClient* client) = 0;
    // A hidraw ioctl with its argument resolved: sets result, and error where result < 0.
    virtual void Answer(unsigned nr, uint8_t* arg, size_t size, long* result, int* error) = 0;

    // Lock held: reports wait, so the reader wakes.
    void Signal();
    void CloseMaster();
    // Lock held and a report waiting: gives the client the first one and returns what it got.
    std::vector<uint8_t> HandOut(UMockdevIoctlClient* client);

    // Guarded by the owner's lock.
    std::deque<std::vector<uint8_t>> inputs_;
    int reading_ = 0;

private:
    int Ioctl(UMockdevIoctlClient* client);

    UMockdevIoctlBase* handler_ = nullptr;
    int master_ = -1;
    bool signalled_ = false;
};

}  // namespace z310::test
