// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "pty_node.h"

// GLib names struct members "signals", which Qt defines as a keyword.
#undef signals
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace z310::test {

// The object itself is passed as user data to all three handlers. The ioctl handler returns
// Ioctl's verdict, so requests it declines (FALSE) are left to umockdev. Reads and writes are
// always claimed.
PtyNode::PtyNode() {
    handler_ = umockdev_ioctl_base_new();
    g_signal_connect(
        handler_, "handle-ioctl",
        G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) -> gboolean {
            return static_cast<PtyNode*>(self)->Ioctl(client);
        }),
        this);
    g_signal_connect(
        handler_, "handle-read",
        G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) -> gboolean {
            static_cast<PtyNode*>(self)->Read(client);
            return TRUE;
        }),
        this);
    g_signal_connect(
        handler_, "handle-write",
        G_CALLBACK(+[](UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) -> gboolean {
            static_cast<PtyNode*>(self)->Write(client);
            return TRUE;
        }),
        this);
}

// The handlers are disconnected before the handler object is released, so no later signal can call
// into a destroyed node. The pty master is closed last.
PtyNode::~PtyNode() {
    g_signal_handlers_disconnect_by_data(handler_, this);
    g_object_unref(handler_);
    CloseMaster();
}

// The slave end is closed at once, leaving only the master open here. The pty is set to raw mode
// so the single wake byte passes through unchanged. Any old file at path is removed before the
// symlink is made, and the result says whether the symlink was created; tcgetattr and tcsetattr
// failures are ignored.
bool PtyNode::Link(const QByteArray& path, QString* ptsPath) {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) return false;
    ::close(slave);
    termios t{};
    tcgetattr(master_, &t);
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
    if (ptsPath) *ptsPath = QString::fromLocal8Bit(name);
    ::unlink(path.constData());
    return ::symlink(name, path.constData()) == 0;
}

// At most one wake byte is ever pending: signalled_ blocks a second write until HandOut clears it.
// If the write fails, signalled_ stays false and the next call tries again.
void PtyNode::Signal() {
    if (signalled_ || master_ < 0) return;
    const char byte = 1;
    signalled_ = ::write(master_, &byte, 1) == 1;
}

// Resets signalled_ too, so that after a relink Signal writes a fresh wake byte.
void PtyNode::CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    signalled_ = false;
}

// reading_ stays raised from the pop until the copy finishes, so a waiting report still counts as
// input while it is only halfway handed out. The client's real read consumes the wake byte, and
// another byte is written only if more reports wait. A report longer than the client's buffer is
// cut to fit, for example 64 bytes into a 32-byte buffer gives 32 bytes, and the cut report is
// returned.
std::vector<uint8_t> PtyNode::HandOut(UMockdevIoctlClient* client) {
    std::vector<uint8_t> report = std::move(inputs_.front());
    inputs_.pop_front();
    ++reading_;
    // The client's own read takes the byte that woke it from the pty.
    int error = 0;
    umockdev_ioctl_client_execute(client, &error, nullptr);
    signalled_ = false;
    if (!inputs_.empty()) Signal();
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    report.resize(std::min(report.size(), static_cast<size_t>(arg->data_len)));
    std::memcpy(arg->data, report.data(), report.size());
    --reading_;
    return report;
}

// Only type 'H' (hidraw) requests are handled here. The argument is resolved with the size encoded
// in the request. If resolving fails the ioctl ends with EFAULT, and if Answer sets nothing it
// ends with -1 and EINVAL.
int PtyNode::Ioctl(UMockdevIoctlClient* client) {
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    if (_IOC_TYPE(request) != 'H') return FALSE;
    const size_t size = _IOC_SIZE(request);
    UMockdevIoctlData* data =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, nullptr);
    if (!data) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return TRUE;
    }
    long result = -1;
    int error = EINVAL;
    Answer(_IOC_NR(request), data->data, size, &result, &error);
    umockdev_ioctl_client_complete(client, result, result < 0 ? error : 0);
    g_object_unref(data);
    return TRUE;
}

}  // namespace z310::test
