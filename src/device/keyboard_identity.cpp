// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "device/keyboard_identity.h"

#include <algorithm>

#include "base/text.h"
#include "device/keyboard_protocol.h"

namespace z310 {

namespace {
// A linear search, so a duplicate id counts once.
bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
}  // namespace

// Every rule is tested, so an interface with wrong ids and wrong report lengths gives three
// reasons, not one. Ids and usages are shown as four hex digits.
QStringList KeyboardInterfaceMismatch(const HidIdentity& id) {
    QStringList why;
    if (id.vendorId != kbd::kVendorId || id.productId != kbd::kProductId)
        why << FormatText("ids %04x:%04x, not %04x:%04x", id.vendorId, id.productId,
                          kbd::kVendorId, kbd::kProductId);
    if (id.usagePage != kbd::kUsagePage || id.usage != kbd::kUsage)
        why << FormatText("usage page %04x usage %04x, not %04x %04x", id.usagePage, id.usage,
                          kbd::kUsagePage, kbd::kUsage);
    if (id.inputReportLength != kbd::kReportLength)
        why << FormatText("input reports of %d bytes, not %d", id.inputReportLength,
                          kbd::kReportLength);
    if (id.outputReportLength != kbd::kReportLength)
        why << FormatText("output reports of %d bytes, not %d", id.outputReportLength,
                          kbd::kReportLength);
    if (!Contains(id.inputReportIds, kbd::kReportId))
        why << FormatText("no input report %d", kbd::kReportId);
    if (!Contains(id.outputReportIds, kbd::kReportId))
        why << FormatText("no output report %d", kbd::kReportId);
    return why;
}

// The supported range 6..153 includes both ends; inside it an empty string is returned.
QString FirmwareMismatch(int version) {
    if (version >= kbd::kMinFirmwareVersion && version <= kbd::kMaxFirmwareVersion) return {};
    return FormatText("firmware %s is outside %s to %s", VersionText(version).toUtf8().constData(),
                      VersionText(kbd::kMinFirmwareVersion).toUtf8().constData(),
                      VersionText(kbd::kMaxFirmwareVersion).toUtf8().constData());
}

}  // namespace z310
