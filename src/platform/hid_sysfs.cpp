// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/hid_sysfs.h"

#include <libudev.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace z310 {

namespace {

using UdevPtr = std::unique_ptr<udev, decltype(&udev_unref)>;
using DevicePtr = std::unique_ptr<udev_device, decltype(&udev_device_unref)>;

// What describes the hardware, per kind of device; anything that tells one unit from
// another (serial numbers, names that carry them) stays out.
const char* const kUsbDeviceAttributes[] = {
    "idVendor", "idProduct", "bcdDevice",       "manufacturer", "product", "bNumInterfaces",
    "bDeviceClass", "bConfigurationValue", "bMaxPower", "busnum", "devnum", "speed", "version"};
// Only these attributes are copied from the USB interface.
const char* const kUsbInterfaceAttributes[] = {"bInterfaceNumber", "bInterfaceClass",
                                               "bInterfaceSubClass", "bInterfaceProtocol",
                                               "bNumEndpoints"};
// A hidraw node contributes only its device number.
const char* const kHidrawAttributes[] = {"dev"};

// Matching properties are dropped whole, both key and value.
bool PersonalProperty(const QString& key) {
    return key.contains(QLatin1String("SERIAL")) || key == QLatin1String("DEVLINKS");
}

// Cuts everything before "/sys", so "/tmp/bed/sys/devices/x" becomes "/devices/x". A path that
// lacks "/sys/devices/" is returned unchanged.
QString SysRelative(const char* syspath) {
    const QString path = QString::fromLocal8Bit(syspath);
    // libudev names the devices of a umockdev test bed below its own root.
    const int at = path.indexOf(QLatin1String("/sys/devices/"));
    return at >= 0 ? path.mid(at + 4) : path;
}

// Reads the attribute file below the device's syspath and strips trailing newlines. When the file
// cannot be opened, the result is a null QByteArray, which callers use to skip the attribute.
QByteArray ReadAttribute(udev_device* dev, const char* name) {
    QFile f(QString::fromLocal8Bit(udev_device_get_syspath(dev)) + '/' + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray value = f.readAll();
    while (value.endsWith('\n')) value.chop(1);
    return value;
}

// The array size comes from the template parameter, so each caller passes its own fixed attribute
// list.
template <size_t N>
SysfsDevice Describe(udev_device* dev, const char* const (&attributes)[N]) {
    SysfsDevice d;
    d.path = SysRelative(udev_device_get_syspath(dev));
    if (const char* devnode = udev_device_get_devnode(dev))
        d.node = QString::fromLocal8Bit(devnode).mid(QStringLiteral("/dev/").size());
    for (udev_list_entry* e = udev_device_get_properties_list_entry(dev); e;
         e = udev_list_entry_get_next(e)) {
        const QString key = QString::fromLocal8Bit(udev_list_entry_get_name(e));
        // The path is the device's own line; the unit's serial number is kept out, but HID
        // readers expect the key.
        if (PersonalProperty(key) || key == QLatin1String("DEVPATH")) continue;
        // HID_UNIQ keeps its key but loses its value, so the device still shows the property with
        // an empty value.
        const bool unique = key == QLatin1String("HID_UNIQ");
        d.properties.append(
            {key, unique ? QString() : QString::fromLocal8Bit(udev_list_entry_get_value(e))});
    }
    for (const char* name : attributes) {
        const QByteArray value = ReadAttribute(dev, name);
        // Attributes this device does not have are left out instead of being written empty.
        if (!value.isNull()) d.attributes.append({QLatin1String(name), value});
    }
    return d;
}

// Uses the first attribute of that name, read as hexadecimal. A bcdDevice of "0110" gives 272. The
// result is -1 when the attribute is missing or is not hex.
int HexAttribute(const SysfsDevice& d, const char* name) {
    for (const auto& [key, value] : d.attributes) {
        if (key != QLatin1String(name)) continue;
        bool ok = false;
        const int n = value.trimmed().toInt(&ok, 16);
        return ok ? n : -1;
    }
    return -1;
}

// HID_ID is bus:vendor:product in hexadecimal.
bool HidIds(udev_device* hid, int* vendor, int* product) {
    const char* id = udev_device_get_property_value(hid, "HID_ID");
    if (!id) return false;
    const QStringList parts = QString::fromLatin1(id).split(':');
    // The value needs exactly three colon-separated parts: "0003:00001234:00005678" gives vendor
    // 0x1234 and product 0x5678.
    if (parts.size() != 3) return false;
    bool okVendor = false, okProduct = false;
    *vendor = parts[1].toInt(&okVendor, 16);
    *product = parts[2].toInt(&okProduct, 16);
    return okVendor && okProduct;
}

}  // namespace

// Each hidraw node is walked up to its HID parent and kept when the HID_ID ids match. The udev
// context and each node are released by their smart pointers, and parents are not freed
// separately.
std::vector<HidrawInterface> FindHidrawInterfaces(int vendorId, int productId) {
    std::vector<HidrawInterface> found;
    UdevPtr u(udev_new(), &udev_unref);
    if (!u) return found;
    auto* enumerate = udev_enumerate_new(u.get());
    udev_enumerate_add_match_subsystem(enumerate, "hidraw");
    udev_enumerate_scan_devices(enumerate);
    for (udev_list_entry* e = udev_enumerate_get_list_entry(enumerate); e;
         e = udev_list_entry_get_next(e)) {
        DevicePtr raw(udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(e)),
                      &udev_device_unref);
        if (!raw) continue;
        // Parents belong to their child and are not freed separately.
        udev_device* hid = udev_device_get_parent_with_subsystem_devtype(raw.get(), "hid", nullptr);
        int vendor = 0, product = 0;
        if (!hid || !HidIds(hid, &vendor, &product) || vendor != vendorId || product != productId)
            continue;
        HidrawInterface i;
        i.vendorId = vendor;
        i.productId = product;
        // With no devnode known, the node path is rebuilt from the sysname.
        if (const char* devnode = udev_device_get_devnode(raw.get()))
            i.node = QString::fromLocal8Bit(devnode);
        else
            i.node = "/dev/" + QString::fromLocal8Bit(udev_device_get_sysname(raw.get()));
        i.sysPath = SysRelative(udev_device_get_syspath(raw.get()));
        udev_device* usbInterface =
            udev_device_get_parent_with_subsystem_devtype(raw.get(), "usb", "usb_interface");
        udev_device* usbDevice =
            udev_device_get_parent_with_subsystem_devtype(raw.get(), "usb", "usb_device");
        // The USB parents are optional, so the chain holds two to four entries, always in
        // parent-first order.
        if (usbDevice) {
            i.chain.push_back(Describe(usbDevice, kUsbDeviceAttributes));
            i.release = HexAttribute(i.chain.back(), "bcdDevice");
        }
        if (usbInterface) {
            i.chain.push_back(Describe(usbInterface, kUsbInterfaceAttributes));
            i.interfaceNumber = HexAttribute(i.chain.back(), "bInterfaceNumber");
        }
        // Besides its udev properties, the HID device gets only its country attribute, when
        // present.
        const char* const kNone[] = {"country"};
        SysfsDevice hidDevice = Describe(hid, kNone);
        i.descriptor = ReadAttribute(hid, "report_descriptor");
        // The descriptor is kept both for parsing and as a binary attribute, which the description
        // writes as a hex line.
        hidDevice.binaryAttributes.append({QStringLiteral("report_descriptor"), i.descriptor});
        i.chain.push_back(hidDevice);
        SysfsDevice node = Describe(raw.get(), kHidrawAttributes);
        // The hidraw node points back at its HID device through a relative "device" link that goes
        // three levels up and then names the HID device's last path component.
        node.links.append({QStringLiteral("device"),
                           "../../../" + QFileInfo(hidDevice.path).fileName()});
        i.chain.push_back(node);
        found.push_back(std::move(i));
    }
    udev_enumerate_unref(enumerate);
    // Orders by node length first, then by text, so hidraw2 comes before hidraw10.
    std::sort(found.begin(), found.end(), [](const HidrawInterface& a, const HidrawInterface& b) {
        return a.node.size() != b.node.size() ? a.node.size() < b.node.size() : a.node < b.node;
    });
    return found;
}

// Interfaces of one USB device share parents. A path already written is skipped, so each device
// appears once, in the order it was first met.
QString UmockdevDescription(const std::vector<HidrawInterface>& interfaces) {
    QString text;
    QStringList written;
    for (const HidrawInterface& i : interfaces) {
        for (const SysfsDevice& d : i.chain) {
            if (written.contains(d.path)) continue;
            written << d.path;
            text += "P: " + d.path + '\n';
            if (!d.node.isEmpty()) text += "N: " + d.node + '\n';
            for (const auto& [key, value] : d.properties) text += "E: " + key + '=' + value + '\n';
            for (const auto& [key, value] : d.attributes)
                text += "A: " + key + '=' + QString::fromUtf8(value).replace('\n', "\\n") + '\n';
            for (const auto& [key, value] : d.binaryAttributes)
                text += "H: " + key + '=' + QString::fromLatin1(value.toHex().toUpper()) + '\n';
            for (const auto& [key, value] : d.links) text += "L: " + key + '=' + value + '\n';
            // A blank line ends each device's block.
            text += '\n';
        }
    }
    return text;
}

NodeAccess NodeAccessOf(const QString& node) {
    NodeAccess a;
    const QByteArray path = node.toLocal8Bit();
    struct stat st {};
    // If stat fails, every field keeps its default, so exists is false.
    if (::stat(path.constData(), &st) != 0) return a;
    a.exists = true;
    // Keeps the permission bits together with setuid, setgid and sticky.
    a.mode = st.st_mode & 07777;
    a.uid = st.st_uid;
    a.gid = st.st_gid;
    // access() checks with the real user and group ids of this process.
    a.readable = ::access(path.constData(), R_OK) == 0;
    a.writable = ::access(path.constData(), W_OK) == 0;
    return a;
}

// Returns the first of these folders, in this order, that holds a file of that name.
QString InstalledUdevRule(const QString& name) {
    for (const char* folder : {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d",
                               "/lib/udev/rules.d", "/usr/lib/udev/rules.d"}) {
        const QString path = QLatin1String(folder) + '/' + name;
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

}  // namespace z310
