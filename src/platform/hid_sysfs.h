// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace z310 {

// One device of the sysfs tree as a bug report needs it: what udev knows of it and the
// attributes that describe the hardware (never a serial number).
struct SysfsDevice {
    QString path;  // below /sys, starting with /devices
    QString node;  // its /dev node below /dev, or empty
    QList<QPair<QString, QString>> properties;
    QList<QPair<QString, QByteArray>> attributes;
    QList<QPair<QString, QByteArray>> binaryAttributes;
    QList<QPair<QString, QString>> links;
};

// A HID interface of a USB device as the kernel shows it through its hidraw node.
struct HidrawInterface {
    QString node;  // /dev/hidrawN
    QString sysPath;  // of the hidraw device, below /sys
    int vendorId = 0;
    int productId = 0;
    int release = -1;          // bcdDevice of the USB device, -1 when unknown
    int interfaceNumber = -1;  // bInterfaceNumber, -1 when unknown
    QByteArray descriptor;
    std::vector<SysfsDevice> chain;  // USB device, interface, HID device, hidraw: parents first
};

// Every hidraw node of the devices with these ids, in node order.
std::vector<HidrawInterface> FindHidrawInterfaces(int vendorId, int productId);

// The devices of the interfaces in the format umockdev-record writes and
// umockdev_testbed_add_from_file reads, each device once, parents first.
QString UmockdevDescription(const std::vector<HidrawInterface>& interfaces);

// How a device node may be used: its mode bits and owner, and what this process may do.
struct NodeAccess {
    bool exists = false;
    unsigned mode = 0;
    unsigned uid = 0;
    unsigned gid = 0;
    bool readable = false;
    bool writable = false;
};
NodeAccess NodeAccessOf(const QString& node);

// Where a udev rule of this name is installed, or empty.
QString InstalledUdevRule(const QString& name);

}  // namespace z310
