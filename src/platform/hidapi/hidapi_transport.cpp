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
#include <set>
#include <thread>

#include "platform/hid_descriptor.h"

namespace z310 {

class HidapiDevice final : public HidDevice {
public:
    HidapiDevice(HidIdentity identity, int serial) : serial_(serial) {
        identity_ = std::move(identity);
    }
    ~HidapiDevice() override { Close(); }

    int Serial() const { return serial_; }
    void SetPluggedIn(bool on) { pluggedIn_ = on; }
    void SetCheckedOut(bool on) { checkedOut_ = on; }

    bool Open(std::function<void(QByteArray)> onReport, std::function<void()> onGone) {
        const QByteArray path = identity_.path.toLocal8Bit();
        // Learn why an open fails first: hidapi does not keep errno for us.
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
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

    void Close() {
        running_ = false;
        if (reader_.joinable()) reader_.join();
        if (handle_) hid_close(handle_);
        handle_ = nullptr;
    }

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
    hid_device* handle_ = nullptr;
    std::thread reader_;
    std::atomic<bool> running_{false};
};

namespace {

// Identity of one hidraw node; false when its report descriptor cannot be read.
bool ReadIdentity(const hid_device_info* info, HidIdentity& id) {
    id.path = QString::fromLocal8Bit(info->path);
    id.vendorId = info->vendor_id;
    id.productId = info->product_id;
    id.version = info->release_number;
    if (info->product_string) id.productName = QString::fromWCharArray(info->product_string);
    QFile desc(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor")
                   .arg(QFileInfo(id.path).fileName()));
    if (!desc.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = desc.readAll();
    return ParseReportDescriptor(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()), id);
}

}  // namespace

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

HidapiTransport::~HidapiTransport() {
    notifier_.reset();
    devices_.clear();
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
    hid_exit();
}

void HidapiTransport::OnUdevEvent() {
    if (udev_device* dev = udev_monitor_receive_device(monitor_)) udev_device_unref(dev);
    Enumerate();
}

void HidapiTransport::Enumerate() {
    std::set<QString> seen;
    bool changed = false;
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* info = list; info; info = info->next) {
        const QString path = QString::fromLocal8Bit(info->path);
        if (!seen.insert(path).second) continue;  // one node may list several collections
        bool known = false;
        for (auto& d : devices_)
            if (d->IsPluggedIn() && d->Identity().path == path) known = true;
        if (known) continue;
        HidIdentity id;
        if (!ReadIdentity(info, id)) continue;
        devices_.push_back(std::make_unique<HidapiDevice>(std::move(id), nextSerial_++));
        changed = true;
    }
    hid_free_enumeration(list);
    for (size_t i = devices_.size(); i-- > 0;) {
        HidapiDevice* d = devices_[i].get();
        if (!d->IsPluggedIn() || seen.count(d->Identity().path)) continue;
        d->SetPluggedIn(false);
        changed = true;
        if (!d->IsCheckedOut()) devices_.erase(devices_.begin() + static_cast<long>(i));
    }
    if (changed && onDeviceChange) onDeviceChange();
}

HidDevice* HidapiTransport::CheckOutByCallback(const MatchFn& match) {
    for (auto& d : devices_) {
        if (!d->IsPluggedIn() || d->IsCheckedOut() || !match(*d)) continue;
        const int serial = d->Serial();
        auto onReport = [this, serial](QByteArray report) {
            QMetaObject::invokeMethod(
                this, [this, serial, report] { Deliver(serial, report); }, Qt::QueuedConnection);
        };
        auto onGone = [this] {
            QMetaObject::invokeMethod(
                this, [this] { Enumerate(); }, Qt::QueuedConnection);
        };
        if (!d->Open(onReport, onGone)) continue;
        d->SetCheckedOut(true);
        return d.get();
    }
    return nullptr;
}

void HidapiTransport::CheckIn(HidDevice* device) {
    for (size_t i = 0; i < devices_.size(); ++i) {
        HidapiDevice* d = devices_[i].get();
        if (d != device) continue;
        d->Close();
        d->SetCheckedOut(false);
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
    if (report.isEmpty() || !onDeviceData) return;
    for (auto& d : devices_) {
        if (d->Serial() != deviceSerial || !d->IsCheckedOut()) continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(report.constData());
        const auto& ids = d->Identity().inputReportIds;
        if (ids.size() == 1 && ids[0] == 0) {  // unnumbered reports carry no id byte
            onDeviceData(d.get(), 0, bytes, static_cast<int>(report.size()));
        } else {
            onDeviceData(d.get(), bytes[0], bytes + 1, static_cast<int>(report.size() - 1));
        }
        return;
    }
}

}  // namespace z310
