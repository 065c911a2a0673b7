// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "hidraw_bed.h"

// GLib names struct members "signals", which Qt defines as a keyword.
#undef signals
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "device/keyboard_protocol.h"
#include "pty_node.h"

namespace z310::test {

namespace {

// Written into the bus field of the raw-info ioctl's answer.
constexpr int kBusUsb = 3;  // BUS_USB of the kernel's input.h
// Written as MAJOR and into the dev attribute of both hidraw entries.
constexpr int kHidrawMajor = 243;
// The node is linked here to make opening fail; see DenyOpen.
constexpr const char* kReadOnlyAttribute = "/sys/devices/system/cpu/possible";
// Parent path of the USB device and both its interfaces in the fake sysfs.
constexpr const char* kUsbPath = "/devices/pci0000:00/0000:00:14.0/usb1/1-3";
constexpr const char* kVendorName = "Corvanta";

// The report descriptor of an ordinary boot keyboard: modifiers, a reserved byte, six key
// codes, five LEDs.
const uint8_t kBootKeyboardDescriptor[] = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

// Upper-case hex without separators, as used in the report_descriptor attribute and in rejected
// entries.
QByteArray Hex(const uint8_t* bytes, size_t n) {
    return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n))
        .toHex()
        .toUpper();
}

// sim::Trace picks its file from Z310_SIM_TRACE when it is built, so the variable is set only
// around the construction and then restored.
std::unique_ptr<sim::Trace> TraceTo(const QString& path) {
    // The trace takes its file from the environment, as the virtual keyboard's does.
    const QByteArray saved = qgetenv("Z310_SIM_TRACE");
    qputenv("Z310_SIM_TRACE", path.toLocal8Bit());
    auto trace = std::make_unique<sim::Trace>(TheClock().NowMs());
    qputenv("Z310_SIM_TRACE", saved);
    return trace;
}

// Length including the report id byte, for example 8 data bytes give 9. An id not in
// kFeatureReports gives -1.
int DeclaredFeatureLength(int reportId) {
    for (const kbd::FeatureReport& f : kbd::kFeatureReports)
        if (f.id == reportId) return f.length + 1;
    return -1;
}

}  // namespace

// One plug of the vendor interface's hidraw node.
class HidrawNode : public PtyNode {
public:
    // Counts clients as they open the node. The destructor disconnects the handler by this
    // pointer.
    HidrawNode(HidrawBed& bed, QString path) : bed_(bed), path_(std::move(path)) {
        g_signal_connect(Handler(), "client-connected", G_CALLBACK(&HidrawNode::OnConnected),
                         this);
    }
    ~HidrawNode() override { g_signal_handlers_disconnect_by_data(Handler(), this); }

    // The mkdir result is ignored, since /dev already exists after the first plug. Link is given
    // the full path under the testbed root and fills ptsPath_.
    bool Create(const QString& rootDir) {
        ::mkdir((rootDir + "/dev").toLocal8Bit().constData(), 0755);
        return Link((rootDir + path_).toLocal8Bit(), &ptsPath_);
    }
    const QString& Path() const { return path_; }
    const QString& PtsPath() const { return ptsPath_; }

    // Called with the bed's lock held.
    void Input(const uint8_t* report, size_t length) {
        // The kernel keeps reports only for those who hold the node open.
        if (gone_ || clients_ == 0) return;
        // Each report is queued whole, and Signal wakes a waiting reader.
        inputs_.emplace_back(report, report + length);
        Signal();
    }
    // A nonzero reading_ also counts as pending, so the bed stays busy while it is set.
    bool HasInput() const { return !inputs_.empty() || reading_ > 0; }
    // The device left the bus: readers wake to a hang-up, every call fails from now on.
    void Gone() {
        gone_ = true;
        inputs_.clear();
        CloseMaster();
    }

private:
    // The count is kept under the bed's lock, the same lock Input checks it under. A watch on
    // "connected" is added so the close is seen.
    static void OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
        auto* node = static_cast<HidrawNode*>(self);
        {
            std::lock_guard l(node->bed_.lock_);
            ++node->clients_;
        }
        g_signal_connect(client, "notify::connected", G_CALLBACK(&HidrawNode::OnClosed), self);
    }
    // The notify fires on any change of the property, so only a change to disconnected counts. The
    // last client leaving drops queued reports, as in Input.
    static void OnClosed(UMockdevIoctlClient* client, GParamSpec*, gpointer self) {
        if (umockdev_ioctl_client_get_connected(client)) return;
        auto* node = static_cast<HidrawNode*>(self);
        std::lock_guard l(node->bed_.lock_);
        if (--node->clients_ == 0) node->inputs_.clear();
    }

    // Checks run in order: a gone node gives EIO; a pending vanish gives EIO once and unplugs; an
    // empty queue gives EAGAIN; otherwise one report is handed out, traced and counted in
    // handedOut_.
    void Read(UMockdevIoctlClient* client) override {
        std::unique_lock l(bed_.lock_);
        if (gone_) {
            umockdev_ioctl_client_complete(client, -1, EIO);
            return;
        }
        // exchange(false) makes the vanish fire on exactly one read.
        if (bed_.vanishOnRead_.exchange(false)) {
            // Unplugged while the reader sits in read(): it wakes to the error the kernel
            // gives a reader whose device went.
            Gone();
            umockdev_ioctl_client_complete(client, -1, EIO);
            // Queued rather than called here, because Unplug goes through RemoveDevices, which
            // takes the lock this handler holds.
            QMetaObject::invokeMethod(
                &bed_, [bed = &bed_] { bed->Unplug(); }, Qt::QueuedConnection);
            return;
        }
        if (inputs_.empty()) {
            umockdev_ioctl_client_complete(client, -1, EAGAIN);
            return;
        }
        const std::vector<uint8_t> report = HandOut(client);
        bed_.nodeTrace_->Report(TheClock().NowMs(), false, "in", report.data(), report.size());
        ++bed_.handedOut_;
        umockdev_ioctl_client_complete(client, static_cast<glong>(report.size()), 0);
    }

    // The write is traced before it is checked, so refused writes still show in the node trace.
    // Only a full-length report with the expected id is queued for the keyboard.
    void Write(UMockdevIoctlClient* client) override {
        std::unique_lock l(bed_.lock_);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        const uint8_t* bytes = arg->data;
        const size_t n = static_cast<size_t>(arg->data_len);
        if (gone_) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return;
        }
        bed_.nodeTrace_->Report(TheClock().NowMs(), true, "out", bytes, n);
        if (n != kbd::kReportLength || bytes[0] != kbd::kReportId) {
            bed_.rejected_ << QStringLiteral("out %1").arg(QString::fromLatin1(Hex(bytes, n)));
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return;
        }
        bed_.outputs_.emplace_back(bytes, bytes + n);
        umockdev_ioctl_client_complete(client, static_cast<glong>(n), 0);
        // Delivery happens later on the bed's thread. The pump hook and this queued call both end
        // in TakeOutputs, which takes whatever has gathered.
        QMetaObject::invokeMethod(
            &bed_, [bed = &bed_] { bed->TakeOutputs(); }, Qt::QueuedConnection);
    }

    // The hidraw ioctls hidapi may use, answered as the kernel does.
    void Answer(unsigned nr, uint8_t* arg, size_t size, long* result, int* error) override {
        std::lock_guard l(bed_.lock_);
        if (gone_) {
            *error = ENODEV;
            return;
        }
        const std::vector<uint8_t> descriptor = sim::VirtualKeyboard::ReportDescriptor();
        const QByteArray name =
            (QString(kVendorName) + ' ' + sim::VirtualKeyboard::ProductString()).toUtf8();
        *result = 0;
        switch (nr) {
            case _IOC_NR(HIDIOCGRDESCSIZE): {
                const int n = static_cast<int>(descriptor.size());
                std::memcpy(arg, &n, sizeof n);
                return;
            }
            // The caller's size is read from its struct. A size beyond HID_MAX_DESCRIPTOR_SIZE - 1
            // falls through to the rejection. Otherwise at most the real descriptor length is
            // copied after the size field.
            case _IOC_NR(HIDIOCGRDESC): {
                hidraw_report_descriptor d{};
                std::memcpy(&d, arg, sizeof d);
                if (d.size > HID_MAX_DESCRIPTOR_SIZE - 1) break;
                const size_t n = std::min<size_t>(d.size, descriptor.size());
                std::memcpy(arg + offsetof(hidraw_report_descriptor, value), descriptor.data(), n);
                return;
            }
            case _IOC_NR(HIDIOCGRAWINFO): {
                hidraw_devinfo info{kBusUsb, static_cast<int16_t>(kbd::kVendorId),
                                    static_cast<int16_t>(kbd::kProductId)};
                std::memcpy(arg, &info, sizeof info);
                return;
            }
            // The name is copied with its terminating NUL, cut to the caller's buffer. A buffer of
            // 8 gets 8 bytes and no NUL, and the result is the count copied.
            case _IOC_NR(HIDIOCGRAWNAME(0)): {
                const size_t n = std::min(size, static_cast<size_t>(name.size()) + 1);
                std::memcpy(arg, name.constData(), n);
                *result = static_cast<long>(n);
                return;
            }
            case _IOC_NR(HIDIOCSFEATURE(0)):
            case _IOC_NR(HIDIOCGFEATURE(0)): {
                const bool set = nr == _IOC_NR(HIDIOCSFEATURE(0));
                // A zero-length buffer has no room for a report id and is rejected.
                if (size == 0) break;
                sim::Trace& trace = *bed_.nodeTrace_;
                const double now = TheClock().NowMs();
                if (set) {
                    trace.Report(now, true, "set-feature", arg, size);
                } else {
                    trace.GetFeatureRequest(now, arg[0]);
                }
                // The report id goes in byte 0. A set carries the declared report whole,
                // or the device stalls; a get may ask for less, and gets the report cut
                // there, as a control transfer of that length does.
                const int declared = DeclaredFeatureLength(arg[0]);
                // A set must match the declared length exactly; a get only needs a known id.
                if (set ? static_cast<int>(size) != declared : declared < 0) {
                    bed_.rejected_ << QStringLiteral("%1 %2 length %3")
                                          .arg(set ? "set-feature" : "get-feature")
                                          .arg(arg[0])
                                          .arg(size);
                    *result = -1;
                    *error = EPIPE;
                    return;
                }
                sim::VirtualKeyboard& k = *bed_.keyboard_;
                const bool ok = set ? k.HostSetFeature(arg, size) : k.HostGetFeature(arg, size);
                if (!ok) {
                    trace.Refused(now, set ? "set-feature" : "get-feature", arg[0]);
                    *result = -1;
                    *error = EPIPE;
                    return;
                }
                // A get returns at most the declared length. For example, asking with 64 bytes for
                // a report declared as 9 returns 9.
                const size_t n = set ? size : std::min(size, static_cast<size_t>(declared));
                if (!set) trace.Report(now, false, "get-feature", arg, n);
                *result = static_cast<long>(n);
                return;
            }
            default: break;
        }
        bed_.rejected_ << QStringLiteral("ioctl %1").arg(nr);
        *result = -1;
        *error = EINVAL;
    }

    HidrawBed& bed_;
    QString path_;
    QString ptsPath_;
    // Guarded by the bed's lock.
    bool gone_ = false;
    int clients_ = 0;
};

// The node trace is opened first. The model trace variable is set only while AddKeyboard builds
// the keyboard. The keyboard owns the firmware, and firmware_ keeps a plain pointer to it.
HidrawBed::HidrawBed(const QString& modelTracePath, const QString& nodeTracePath) {
    bed_ = umockdev_testbed_new();
    nodeTrace_ = TraceTo(nodeTracePath);
    const QByteArray saved = qgetenv("Z310_SIM_TRACE");
    qputenv("Z310_SIM_TRACE", modelTracePath.toLocal8Bit());
    keyboard_ = &link_.AddKeyboard();
    qputenv("Z310_SIM_TRACE", saved);
    keyboard_->SetLatency(0);
    auto firmware = std::make_unique<sim::KeyboardFirmware>();
    firmware_ = firmware.get();
    keyboard_->SetFirmware(std::move(firmware));
    // Plug changes seen by the link redo the fake device tree.
    link_.onDeviceChange = [this] { Sync(); };
    pumpHook_ = AddPumpHook([this] { TakeOutputs(); });
}

// The pump hook goes first so no TakeOutputs runs during teardown. Every node ever made is
// detached before the testbed is released, and the nodes are destroyed after that.
HidrawBed::~HidrawBed() {
    RemovePumpHook(pumpHook_);
    link_.onDeviceChange = nullptr;
    if (current_) RemoveDevices();
    for (auto& n : nodes_)
        umockdev_testbed_detach_ioctl(bed_, n->Path().toUtf8().constData(), nullptr);
    g_object_unref(bed_);
    nodes_.clear();
}

bool HidrawBed::InMockEnvironment() {
    // With RTLD_NOLOAD, dlopen returns a handle only if the library is already loaded. The handle
    // is closed again at once.
    void* preload = dlopen("libumockdev-preload.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (preload) dlclose(preload);
    return preload != nullptr;
}

void HidrawBed::Plug() {
    keyboard_->Plug();
    Sync();
}

void HidrawBed::Unplug() {
    keyboard_->Unplug();
    Sync();
}

QString HidrawBed::NodePath() const {
    return current_ ? current_->Path() : QString();
}

void HidrawBed::Sync() {
    const bool plugged = keyboard_->IsPlugged();
    // A new plug instance means the keyboard was unplugged and plugged again between syncs. The
    // old tree is removed and a new one added, even though it looks plugged both times.
    if (current_ && (!plugged || plugInstance_ != keyboard_->Instance())) RemoveDevices();
    if (plugged && !current_) AddDevices();
}

void HidrawBed::AddDevices() {
    plugInstance_ = keyboard_->Instance();
    // Takes the model's only device; its input reports come back through link_.onDeviceData.
    modelDevice_ = link_.CheckOutByCallback([](const HidDevice&) { return true; });
    // The model hands its input reports to the host through the device it gave out.
    link_.onDeviceData = [this](HidDevice*, int id, const uint8_t* data, int size) {
        // The report id is put back in front of the data, as a hidraw read returns it.
        std::vector<uint8_t> report(static_cast<size_t>(size) + 1);
        report[0] = static_cast<uint8_t>(id);
        std::memcpy(report.data() + 1, data, static_cast<size_t>(size));
        Input(report.data(), report.size());
    };

    const QString root = QString::fromUtf8(umockdev_testbed_get_root_dir(bed_));
    // The kernel gives the vendor interface the first free minor, which is 0 again after a
    // re-enumeration: the node path is the same as before, as on a real machine.
    auto node = std::make_unique<HidrawNode>(*this, QStringLiteral("/dev/hidraw0"));
    // On any failure here the bed stays without a current node.
    if (!node->Create(root)) return;
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(bed_, "/dev/hidraw0", node->Handler(), &error)) {
        g_clear_error(&error);
        return;
    }

    const QString usb = kUsbPath;
    // Two HID devices per plug: instance 1 gives serials 1 and 2, instance 2 gives 3 and 4.
    // hidName formats them as four upper-case hex digits, such as 0003:3D7C:2F6D.0001.
    const int hidSerial = 2 * plugInstance_ - 1;  // the kernel counts HID devices up
    const auto hidName = [](int serial) {
        return QStringLiteral("0003:3D7C:2F6D.%1").arg(serial, 4, 16, QChar('0')).toUpper();
    };
    const QString product = sim::VirtualKeyboard::ProductString();
    // bcdDevice uses four zero-padded digits, while PRODUCT below uses the unpadded hex version.
    const QString version = QStringLiteral("%1").arg(keyboard_->Version(), 4, 16, QChar('0'));
    const QString vendorIf = usb + "/1-3:1.0";
    const QString bootIf = usb + "/1-3:1.1";
    const QString vendorHid = vendorIf + "/" + hidName(hidSerial);
    const QString bootHid = bootIf + "/" + hidName(hidSerial + 1);
    const std::vector<uint8_t> descriptor = sim::VirtualKeyboard::ReportDescriptor();

    // Text in umockdev's device record format: a P: path, then E: properties, A: attributes, H:
    // binary attributes and L: links, with a blank line between devices.
    QString text;
    text += "P: " + usb +
            "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n"
            "E: PRODUCT=3d7c/2f6d/" +
            QString::number(keyboard_->Version(), 16) +
            "\nE: BUSNUM=001\nE: DEVNUM=004\n"
            "A: idVendor=3d7c\nA: idProduct=2f6d\nA: bcdDevice=" +
            version + "\nA: manufacturer=" + kVendorName + "\nA: product=" + product +
            "\nA: bNumInterfaces= 2\nA: busnum=1\nA: devnum=4\nA: speed=12\n\n";
    const auto addInterface = [&](const QString& path, int number, int subclass, int protocol) {
        text += QStringLiteral(
                    "P: %1\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nE: DRIVER=usbhid\n"
                    "E: INTERFACE=3/%3/%4\nA: bInterfaceNumber=%2\nA: bInterfaceClass=03\n"
                    "A: bInterfaceSubClass=%3\nA: bInterfaceProtocol=%4\n\n")
                    .arg(path)
                    .arg(number, 2, 10, QChar('0'))
                    .arg(subclass, 2, 10, QChar('0'))
                    .arg(protocol, 2, 10, QChar('0'));
    };
    const auto addHid = [&](const QString& path, int number, const QByteArray& hex) {
        text += "P: " + path +
                "\nE: SUBSYSTEM=hid\nE: DRIVER=hid-generic\nE: HID_ID=0003:00003D7C:00002F6D\n"
                "E: HID_NAME=" +
                kVendorName + ' ' + product + "\nE: HID_PHYS=usb-0000:00:14.0-3/input" +
                QString::number(number) +
                "\nE: HID_UNIQ=\nE: MODALIAS=hid:b0003g0001v00003D7Cp00002F6D\nH: "
                "report_descriptor=" +
                QString::fromLatin1(hex) + "\n\n";
    };
    const auto addHidraw = [&](const QString& hid, int minor) {
        const QString name = QStringLiteral("hidraw%1").arg(minor);
        text += QStringLiteral(
                    "P: %1/hidraw/%2\nE: SUBSYSTEM=hidraw\nE: DEVNAME=%2\nE: MAJOR=%3\n"
                    "E: MINOR=%4\nA: dev=%3:%4\nL: device=../../../%5\n\n")
                    .arg(hid, name)
                    .arg(kHidrawMajor)
                    .arg(minor)
                    .arg(hid.section('/', -1));
    };
    // Interface 0 is the vendor interface with class 3 and subclass and protocol 0. Interface 1
    // has subclass 1 and protocol 1, a boot keyboard.
    addInterface(vendorIf, 0, 0, 0);
    addHid(vendorHid, 0, Hex(descriptor.data(), descriptor.size()));
    addHidraw(vendorHid, 0);
    addInterface(bootIf, 1, 1, 1);
    addHid(bootHid, 1, Hex(kBootKeyboardDescriptor, sizeof kBootKeyboardDescriptor));
    addHidraw(bootHid, 1);
    if (!umockdev_testbed_add_from_string(bed_, text.toUtf8().constData(), &error)) {
        g_clear_error(&error);
        return;
    }
    // Parents come before children: add events go out in this order, and RemoveDevices walks the
    // list backwards.
    syspaths_ = QStringList{"/sys" + usb,
                            "/sys" + vendorIf,
                            "/sys" + vendorHid,
                            "/sys" + vendorHid + "/hidraw/hidraw0",
                            "/sys" + bootIf,
                            "/sys" + bootHid,
                            "/sys" + bootHid + "/hidraw/hidraw1"};
    // current_ is set only once the whole tree exists.
    current_ = node.get();
    nodes_.push_back(std::move(node));
    {
        std::lock_guard l(lock_);
        nodeTrace_->Plug(TheClock().NowMs(), true, plugInstance_);
    }
    for (const QString& p : syspaths_) umockdev_testbed_uevent(bed_, p.toUtf8().constData(), "add");
}

// Under the lock, the node is marked gone and the unplug is traced. delivered_ is raised to
// handedOut_, so Busy stops waiting for reports read but never passed on.
void HidrawBed::RemoveDevices() {
    {
        std::lock_guard l(lock_);
        current_->Gone();
        nodeTrace_->Plug(TheClock().NowMs(), false, plugInstance_);
        // Reports the backend had read but not handed on die with the device.
        delivered_ = handedOut_.load();
    }
    const QString root = QString::fromUtf8(umockdev_testbed_get_root_dir(bed_));
    // Remove events and removals go children first, the reverse of the add order.
    for (auto it = syspaths_.crbegin(); it != syspaths_.crend(); ++it)
        umockdev_testbed_uevent(bed_, it->toUtf8().constData(), "remove");
    for (auto it = syspaths_.crbegin(); it != syspaths_.crend(); ++it)
        umockdev_testbed_remove_device(bed_, it->toUtf8().constData());
    umockdev_testbed_detach_ioctl(bed_, current_->Path().toUtf8().constData(), nullptr);
    ::unlink((root + current_->Path()).toLocal8Bit().constData());
    syspaths_.clear();
    current_ = nullptr;
    // Gives the model's device back to the link.
    if (modelDevice_) link_.CheckIn(modelDevice_);
    modelDevice_ = nullptr;
}

// Busy while writes wait for the keyboard, the node holds input, the keyboard has reports queued,
// or reports handed out are not yet counted as delivered.
bool HidrawBed::Busy() const {
    std::lock_guard l(lock_);
    return !outputs_.empty() || (current_ && current_->HasInput()) ||
           keyboard_->QueuedReports() > 0 || handedOut_.load() > delivered_.load();
}

void HidrawBed::TakeOutputs() {
    std::deque<std::vector<uint8_t>> outputs;
    {
        std::lock_guard l(lock_);
        // The lock is held only for the swap. The keyboard's input reports arrive through Input,
        // which takes the same lock.
        outputs.swap(outputs_);
    }
    for (const auto& report : outputs) keyboard_->HostWriteOutput(report.data(), report.size());
}

void HidrawBed::Input(const uint8_t* report, size_t length) {
    std::lock_guard l(lock_);
    // Reports arriving while no node exists are dropped.
    if (current_) current_->Input(report, length);
}

QStringList HidrawBed::Rejected() const {
    std::lock_guard l(lock_);
    return rejected_;
}

// The node path is swapped between the read-only attribute and the pty, so opening it fails or
// works again. Nothing happens without a current node.
void HidrawBed::DenyOpen(bool deny) {
    if (!current_) return;
    const QByteArray node =
        QByteArray(umockdev_testbed_get_root_dir(bed_)) + current_->Path().toLocal8Bit();
    // A read-only sysfs attribute refuses a read-write open with EACCES even to root, who
    // passes any mode bits of a node of our own.
    ::unlink(node.constData());
    const QByteArray target =
        deny ? QByteArray(kReadOnlyAttribute) : current_->PtsPath().toLocal8Bit();
    // The bed is useless if the link cannot be made, so the process stops.
    if (::symlink(target.constData(), node.constData()) != 0)
        qFatal("cannot link %s to %s: %s", node.constData(), target.constData(),
               std::strerror(errno));
}

}  // namespace z310::test
