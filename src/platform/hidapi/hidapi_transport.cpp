// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/hidapi/hidapi_transport.h"

#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <libudev.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <memory>
#include <set>
#include <thread>

#include "platform/hid_descriptor.h"

namespace z310 {

class HidapiDevice final : public HidDevice {
public:
    // The serial is unique within a transport, and queued reports carry it instead of a pointer.
    HidapiDevice(HidIdentity identity, QString sysPath, int serial)
        : serial_(serial), sysPath_(std::move(sysPath)) {
        identity_ = std::move(identity);
    }
    // Close in the destructor joins the reader thread before the handle goes away.
    ~HidapiDevice() override { Close(); }

    int Serial() const { return serial_; }
    // The node's sysfs path names the HID device behind it, which the kernel numbers anew
    // on every plug, while the node path is handed to the next device that comes.
    const QString& SysPath() const { return sysPath_; }
    void SetPluggedIn(bool on) { pluggedIn_ = on; }
    void SetCheckedOut(bool on) { checkedOut_ = on; }

    // onReport and onGone run on the reader thread, not on the caller's thread.
    bool Open(std::function<void(QByteArray)> onReport, std::function<void()> onGone) {
        const QByteArray path = identity_.path.toLocal8Bit();
        // Learn why an open fails first: hidapi does not keep errno for us.
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        // EACCES or EPERM becomes PermissionDenied, so callers can tell a permissions problem from
        // any other failure.
        if (fd < 0) {
            openError_ = (errno == EACCES || errno == EPERM) ? HidOpenError::PermissionDenied
                                                             : HidOpenError::Failed;
            return false;
        }
        ::close(fd);
        handle_ = hid_open_path(path.constData());
        if (!handle_) {
            openError_ = HidOpenError::Failed;
            return false;
        }
        openError_ = HidOpenError::None;
        running_ = true;
        reader_ = std::thread([this, onReport = std::move(onReport), onGone = std::move(onGone)] {
            unsigned char buf[1025];
            while (running_) {
                // The 50 ms timeout lets the loop see running_ turn false, so Close waits at most
                // about that long.
                const int n = hid_read_timeout(handle_, buf, sizeof buf, 50);
                if (n > 0) {
                    onReport(QByteArray(reinterpret_cast<const char*>(buf), n));
                } else if (n < 0) {
                    onGone();
                    break;
                }
            }
        });
        return true;
    }

    // Stop, join, then close, so the reader never reads a closed handle. A second call finds
    // nothing to join and a null handle.
    void Close() {
        running_ = false;
        if (reader_.joinable()) reader_.join();
        if (handle_) hid_close(handle_);
        handle_ = nullptr;
    }

    // Returns -1 while the device is not open.
    int WriteOutput(const uint8_t* buffer, size_t length) override {
        if (!handle_) return -1;
        return hid_write(handle_, buffer, length);
    }
    bool SetFeature(const uint8_t* buffer, size_t length) override {
        return handle_ && hid_send_feature_report(handle_, buffer, length) >= 0;
    }
    bool GetFeature(uint8_t* buffer, size_t length) override {
        return handle_ && hid_get_feature_report(handle_, buffer, length) >= 0;
    }

private:
    int serial_;
    QString sysPath_;
    hid_device* handle_ = nullptr;
    std::thread reader_;
    // Atomic because Close writes it while the reader thread reads it.
    std::atomic<bool> running_{false};
};

namespace {

// Input reports of one device waiting for the user-interface thread: a second of reports at
// the keyboard's full rate, far more than any wait of the protocol leaves unread.
constexpr int kMaxQueuedReports = 1000;

// Identity of one hidraw node; false when its report descriptor cannot be read.
bool ReadIdentity(const hid_device_info* info, HidIdentity& id) {
    id.path = QString::fromLocal8Bit(info->path);
    id.vendorId = info->vendor_id;
    id.productId = info->product_id;
    id.version = info->release_number;
    if (info->product_string) id.productName = QString::fromWCharArray(info->product_string);
    // Uses the node's file name, so "/dev/hidraw3" reads
    // "/sys/class/hidraw/hidraw3/device/report_descriptor".
    QFile desc(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor")
                   .arg(QFileInfo(id.path).fileName()));
    if (!desc.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = desc.readAll();
    return ParseReportDescriptor(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()), id);
}

// Returns an empty string when udev is missing or the node is unknown, and that empty string still
// forms part of the device key.
QString SysPathOf(struct udev* udev, const QString& node) {
    if (!udev) return QString();
    const QByteArray name = QFileInfo(node).fileName().toLocal8Bit();
    udev_device* dev = udev_device_new_from_subsystem_sysname(udev, "hidraw", name.constData());
    if (!dev) return QString();
    const QString path = QString::fromLocal8Bit(udev_device_get_syspath(dev));
    udev_device_unref(dev);
    return path;
}

}  // namespace

// Without a working monitor there is no notifier, and the device list changes only on explicit
// Enumerate calls. onDeviceChange is still empty during this first scan.
HidapiTransport::HidapiTransport() {
    hid_init();
    udev_ = udev_new();
    if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_) {
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr);
        if (udev_monitor_enable_receiving(monitor_) == 0) {
            notifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_),
                                                          QSocketNotifier::Read);
            connect(notifier_.get(), &QSocketNotifier::activated, this,
                    &HidapiTransport::OnUdevEvent);
        }
    }
    Enumerate();
}

// The notifier goes first so no event arrives mid-teardown. Clearing devices_ closes every reader
// before hid_exit.
HidapiTransport::~HidapiTransport() {
    notifier_.reset();
    devices_.clear();
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
    hid_exit();
}

void HidapiTransport::OnUdevEvent() {
    // The event must be received to drain the socket. Its contents are ignored in favour of a full
    // rescan.
    if (udev_device* dev = udev_monitor_receive_device(monitor_)) udev_device_unref(dev);
    Enumerate();
}

void HidapiTransport::Enumerate() {
    // A device is the one we know only when both its node and its sysfs path are the same:
    // a keyboard unplugged and plugged again before we looked has the old node path.
    const auto key = [](const QString& path, const QString& sysPath) {
        return path + QLatin1Char('\n') + sysPath;
    };
    std::set<QString> seen;
    bool changed = false;
    // Zero for both ids lists every HID device.
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* info = list; info; info = info->next) {
        const QString path = QString::fromLocal8Bit(info->path);
        const QString sysPath = SysPathOf(udev_, path);
        // One node may list several collections.
        if (!seen.insert(key(path, sysPath)).second) continue;
        bool known = false;
        // Only plugged-in devices count, so a path reused by a new plug is never matched to an
        // unplugged, still-checked-out object.
        for (auto& d : devices_)
            if (d->IsPluggedIn() && d->Identity().path == path && d->SysPath() == sysPath)
                known = true;
        if (known) continue;
        HidIdentity id;
        // A node whose descriptor cannot be read is skipped. It stays in seen, so a matching known
        // device is not marked as unplugged.
        if (!ReadIdentity(info, id)) continue;
        devices_.push_back(std::make_unique<HidapiDevice>(std::move(id), sysPath, nextSerial_++));
        changed = true;
    }
    hid_free_enumeration(list);
    // Walks backwards so that erasing leaves the indices still to visit unchanged.
    for (size_t i = devices_.size(); i-- > 0;) {
        HidapiDevice* d = devices_[i].get();
        if (!d->IsPluggedIn() || seen.count(key(d->Identity().path, d->SysPath()))) continue;
        d->SetPluggedIn(false);
        changed = true;
        // A checked-out device is only marked unplugged. CheckIn erases it later, so its holder's
        // pointer stays valid until then.
        if (!d->IsCheckedOut()) devices_.erase(devices_.begin() + static_cast<long>(i));
    }
    if (changed && onDeviceChange) onDeviceChange();
}

HidDevice* HidapiTransport::CheckOutByCallback(const MatchFn& match) {
    for (auto& d : devices_) {
        if (!d->IsPluggedIn() || d->IsCheckedOut() || !match(*d)) continue;
        const int serial = d->Serial();
        // A keyboard that sends faster than the user-interface thread takes its reports must
        // not fill memory: past the cap, reports are dropped until the queue drains.
        auto queued = std::make_shared<std::atomic<int>>(0);
        auto onReport = [this, serial, queued](QByteArray report) {
            // fetch_add returns the old count, so with 1000 already queued the new report is
            // dropped and the count restored.
            if (queued->fetch_add(1) >= kMaxQueuedReports) {
                queued->fetch_sub(1);
                return;
            }
            // The report is delivered later on the transport's thread, and the count drops when it
            // is taken.
            QMetaObject::invokeMethod(
                this,
                [this, serial, report, queued] {
                    queued->fetch_sub(1);
                    Deliver(serial, report);
                },
                Qt::QueuedConnection);
        };
        // A read error triggers a rescan on the transport's thread, and the rescan decides whether
        // the device is really gone.
        auto onGone = [this] {
            QMetaObject::invokeMethod(
                this, [this] { Enumerate(); }, Qt::QueuedConnection);
        };
        // A failed open leaves openError_ set, and the loop offers the next device.
        if (!d->Open(onReport, onGone)) continue;
        d->SetCheckedOut(true);
        return d.get();
    }
    return nullptr;
}

// A pointer this transport does not hold is ignored.
void HidapiTransport::CheckIn(HidDevice* device) {
    for (size_t i = 0; i < devices_.size(); ++i) {
        HidapiDevice* d = devices_[i].get();
        if (d != device) continue;
        d->Close();
        d->SetCheckedOut(false);
        // An unplugged device was kept only for its holder, so it goes once checked in.
        if (!d->IsPluggedIn()) devices_.erase(devices_.begin() + static_cast<long>(i));
        return;
    }
}

std::vector<HidDevice*> HidapiTransport::Devices() {
    std::vector<HidDevice*> out;
    for (auto& d : devices_)
        if (d->IsPluggedIn()) out.push_back(d.get());
    return out;
}

void HidapiTransport::Deliver(int deviceSerial, QByteArray report) {
    // Empty reports are dropped, as are reports arriving while no data handler is set.
    if (report.isEmpty() || !onDeviceData) return;
    for (auto& d : devices_) {
        // A report queued before CheckIn or before removal finds no checked-out device and is
        // dropped.
        if (d->Serial() != deviceSerial || !d->IsCheckedOut()) continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(report.constData());
        const auto& ids = d->Identity().inputReportIds;
        if (ids.size() == 1 && ids[0] == 0) {  // unnumbered reports carry no id byte
            onDeviceData(d.get(), 0, bytes, static_cast<int>(report.size()));
        } else {
            // Otherwise the first byte is the id. With ids {1, 2}, the bytes 01 AA BB give id 1
            // and two data bytes.
            onDeviceData(d.get(), bytes[0], bytes + 1, static_cast<int>(report.size() - 1));
        }
        return;
    }
}

}  // namespace z310
