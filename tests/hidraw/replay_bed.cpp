// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "replay_bed.h"

// GLib names struct members "signals", which Qt defines as a keyword.
#undef signals
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pty_node.h"

namespace z310::test {

// Example: a host-to-device "out" event with bytes 1 and 255 becomes "H>D out 01 ff"; a refused
// event gains " refused" at the end. Both the comparison in Expect and the rejected list use this
// text.
QString EventText(const sim::TraceEvent& e) {
    QStringList bytes;
    for (int b : e.bytes) bytes << QString::asprintf("%02x", b);
    QString text = QString(e.toDevice ? "H>D " : "D>H ") + e.kind;
    if (!bytes.isEmpty()) text += ' ' + bytes.join(' ');
    if (e.refused) text += " refused";
    return text;
}

namespace {
constexpr int kBusUsb = 3;  // BUS_USB of the kernel's input.h

// Builds a host-to-device event by copying the n bytes, so it can be compared with the recording.
sim::TraceEvent HostEvent(const char* kind, const uint8_t* bytes, size_t n) {
    sim::TraceEvent e;
    e.toDevice = true;
    e.kind = QLatin1String(kind);
    e.bytes.assign(bytes, bytes + n);
    return e;
}
}  // namespace

// The recorded node.
class ReplayNode : public PtyNode {
public:
    explicit ReplayNode(ReplayBed& bed) : bed_(bed) {}
    // Counts a report as pending while it waits in the queue and also while HandOut is still
    // giving it to a reader.
    bool HasInput() const { return !inputs_.empty() || reading_ > 0; }

private:
    // With the bed's lock held: takes the host's report when it is the next one recorded.
    bool Expect(const sim::TraceEvent& sent) {
        // Every host report is logged, whether or not it matches. Device "in" reports recorded
        // ahead of the cursor are skipped first. On a mismatch, or once the recording is
        // exhausted, the report is listed as rejected and the cursor does not move.
        const QString text = EventText(sent);
        bed_.host_ << text;
        auto& events = bed_.events_;
        while (bed_.next_ < events.size() && !events[bed_.next_].toDevice &&
               events[bed_.next_].kind == QLatin1String("in"))
            ++bed_.next_;  // the keyboard's own reports before the host's first
        if (bed_.next_ >= events.size() || EventText(events[bed_.next_]) != text) {
            bed_.rejected_ << text;
            return false;
        }
        ++bed_.next_;
        return true;
    }
    // Input reports recorded right after the host's report.
    void QueueInputs() {
        // Queues every consecutive "in" event at the cursor and advances the cursor past them,
        // then wakes the reader if anything is queued.
        auto& events = bed_.events_;
        for (; bed_.next_ < events.size() && events[bed_.next_].kind == QLatin1String("in");
             ++bed_.next_) {
            const auto& bytes = events[bed_.next_].bytes;
            inputs_.emplace_back(bytes.begin(), bytes.end());
        }
        if (!inputs_.empty()) Signal();
    }

    // A write that does not match the next recorded report fails with EIO. A matching write queues
    // the inputs recorded after it and completes with its full length.
    void Write(UMockdevIoctlClient* client) override {
        std::lock_guard l(bed_.lock_);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        const size_t n = static_cast<size_t>(arg->data_len);
        if (!Expect(HostEvent("out", arg->data, n))) {
            umockdev_ioctl_client_complete(client, -1, EIO);
            return;
        }
        QueueInputs();
        umockdev_ioctl_client_complete(client, static_cast<glong>(n), 0);
    }

    // With nothing queued the read fails with EAGAIN instead of blocking. Each handed-out report
    // is counted, so Busy() stays true until the program reports the delivery.
    void Read(UMockdevIoctlClient* client) override {
        std::unique_lock l(bed_.lock_);
        if (inputs_.empty()) {
            umockdev_ioctl_client_complete(client, -1, EAGAIN);
            return;
        }
        const size_t n = HandOut(client).size();
        ++bed_.handedOut_;
        umockdev_ioctl_client_complete(client, static_cast<glong>(n), 0);
    }

    // A zero-size argument leaves the default -1 with EINVAL. A set-feature must match the
    // recording byte for byte, or it fails with EPIPE.
    void Answer(unsigned nr, uint8_t* arg, size_t size, long* result, int* error) override {
        std::lock_guard l(bed_.lock_);
        if (size == 0) return;
        if (nr == _IOC_NR(HIDIOCSFEATURE(0))) {
            if (Expect(HostEvent("set-feature", arg, size))) *result = static_cast<long>(size);
            else *error = EPIPE;
            return;
        }
        // The node's identity, as the device description holds it.
        const std::vector<uint8_t>& descriptor = bed_.descriptor_;
        // The size is written as an int, cut to the caller's argument size.
        if (nr == _IOC_NR(HIDIOCGRDESCSIZE)) {
            const int n = static_cast<int>(descriptor.size());
            std::memcpy(arg, &n, std::min(size, sizeof n));
            *result = 0;
            return;
        }
        // The caller's requested size is read from its struct first, and at most that many
        // descriptor bytes are copied into its value field.
        if (nr == _IOC_NR(HIDIOCGRDESC)) {
            hidraw_report_descriptor d{};
            std::memcpy(&d, arg, std::min(size, sizeof d));
            const size_t n = std::min<size_t>(d.size, descriptor.size());
            std::memcpy(arg + offsetof(hidraw_report_descriptor, value), descriptor.data(), n);
            *result = 0;
            return;
        }
        // The bus type and the ids taken from the diagnosis file are returned, cut to the caller's
        // argument size.
        if (nr == _IOC_NR(HIDIOCGRAWINFO)) {
            hidraw_devinfo info{kBusUsb, static_cast<int16_t>(bed_.vendorId_),
                                static_cast<int16_t>(bed_.productId_)};
            std::memcpy(arg, &info, std::min(size, sizeof info));
            *result = 0;
            return;
        }
        // Any other hidraw ioctl is listed as rejected and left to fail with EINVAL.
        if (nr != _IOC_NR(HIDIOCGFEATURE(0))) {
            bed_.rejected_ << QStringLiteral("ioctl %1").arg(nr);
            return;
        }
        // A get-feature matches on its first byte only. The next recorded event must then be the
        // device's get-feature reply, or the call fails with EPIPE. Inputs recorded after the
        // reply are queued even when the reply itself was refused. The reply is cut to the
        // caller's size.
        auto& events = bed_.events_;
        if (!Expect(HostEvent("get-feature", arg, 1)) || bed_.next_ >= events.size() ||
            events[bed_.next_].kind != QLatin1String("get-feature") || events[bed_.next_].toDevice) {
            *error = EPIPE;
            return;
        }
        const sim::TraceEvent& reply = events[bed_.next_++];
        QueueInputs();
        if (reply.refused) {
            *error = EPIPE;
            return;
        }
        const size_t n = std::min(size, reply.bytes.size());
        std::copy(reply.bytes.begin(), reply.bytes.begin() + static_cast<long>(n), arg);
        *result = static_cast<long>(n);
    }

    ReplayBed& bed_;
};

// Any failed step returns early with loaded_ still false. The node path must start with "/dev/".
// If several interfaces name that node, the last one supplies the descriptor and ids. The ids are
// parsed as hexadecimal, so text that fails to parse gives 0. The node is symlinked under the test
// bed's root before its handler is attached.
ReplayBed::ReplayBed(const QString& recordingDir) {
    bed_ = umockdev_testbed_new();
    const QDir dir(recordingDir);
    events_ = sim::ReadTrace(dir.filePath("exchanges.txt"));
    GError* error = nullptr;
    if (events_.empty() ||
        !umockdev_testbed_add_from_file(bed_, dir.filePath("device.umockdev").toUtf8().constData(),
                                        &error)) {
        g_clear_error(&error);
        return;
    }
    // The node the recording talked to, as the diagnosis beside it names it.
    QFile diagnosis(dir.filePath("diagnosis.json"));
    if (!diagnosis.open(QIODevice::ReadOnly)) return;
    const QJsonObject recorded = QJsonDocument::fromJson(diagnosis.readAll()).object();
    nodePath_ = recorded["judged"]["node"].toString();
    if (!nodePath_.startsWith(QLatin1String("/dev/"))) return;
    for (const QJsonValue& i : recorded["interfaces"].toArray()) {
        if (i["node"].toString() != nodePath_) continue;
        const QByteArray hex = i["descriptor"]["hex"].toString().toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        descriptor_.assign(bytes.begin(), bytes.end());
        vendorId_ = i["vendor_id"].toString().toInt(nullptr, 16);
        productId_ = i["product_id"].toString().toInt(nullptr, 16);
    }
    node_ = std::make_unique<ReplayNode>(*this);
    const QString root = QString::fromUtf8(umockdev_testbed_get_root_dir(bed_));
    if (!node_->Link((root + nodePath_).toLocal8Bit())) return;
    loaded_ = umockdev_testbed_attach_ioctl(bed_, nodePath_.toUtf8().constData(),
                                            node_->Handler(), &error);
    g_clear_error(&error);
}

// The ioctl handler is detached only if it was attached, and this happens before the test bed is
// released; the node is destroyed last.
ReplayBed::~ReplayBed() {
    if (loaded_) umockdev_testbed_detach_ioctl(bed_, nodePath_.toUtf8().constData(), nullptr);
    g_object_unref(bed_);
    node_.reset();
}

// Busy while input is queued or being read, or while more reports have been handed out than the
// program has counted as delivered.
bool ReplayBed::Busy() const {
    std::lock_guard l(lock_);
    return (node_ && node_->HasInput()) || handedOut_.load() > delivered_.load();
}

QStringList ReplayBed::HostReports() const {
    std::lock_guard l(lock_);
    return host_;
}

QStringList ReplayBed::Rejected() const {
    std::lock_guard l(lock_);
    return rejected_;
}

// Counts the host-to-device events at or after the cursor, meaning recorded host reports that have
// not yet been matched.
int ReplayBed::Remaining() const {
    std::lock_guard l(lock_);
    return static_cast<int>(std::count_if(events_.begin() + static_cast<long>(next_), events_.end(),
                                          [](const sim::TraceEvent& e) { return e.toDevice; }));
}

}  // namespace z310::test
