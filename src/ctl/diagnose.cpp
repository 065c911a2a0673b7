// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ctl/diagnose.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSysInfo>
#include <span>

#include "base/text.h"
#include "ctl/ctl_access.h"
#include "ctl/ctl_commands.h"
#include "ctl/diagnose_record.h"
#include "device/hid_link.h"
#include "device/keyboard_identity.h"
#include "device/keyboard_protocol.h"
#include "device/keyboard_reader.h"
#include "platform/hid_descriptor.h"
#include "platform/hid_report_map.h"
#include "platform/hid_sysfs.h"
#include "platform/hidapi/hidapi_transport.h"
#include "platform/recording_transport.h"
#include "sim/keyboard_firmware.h"
#include "sim/sim_transport.h"
#include "sim/virtual_keyboard.h"

namespace z310::ctl {

namespace {

// Builds a read-only diagnosis of the keyboard and prints it as JSON or text, and can also save a
// recording of the session for replay. Diagnose wraps the given transport in a RecordingTransport
// and installs it as the global HID transport while a KeyboardReader polls and reads. It merges
// the sysfs hidraw listing with the transport's devices into Interface records. Those records, the
// reader's verdict, its reads and some system facts become one JSON object. WriteDiagnosisText
// turns that object back into text, so the text form relies only on the keys built here.
// RunDiagnose chooses a simulated or hidapi transport and passes it to Diagnose.
QString Hex(std::span<const uint8_t> bytes) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
            .toHex(' '));
}

// Zero-padded to four lowercase hex digits, so 1133 becomes "046d".
QString Hex4(int value) {
    return FormatText("%04x", value);
}

// One HID interface of the keyboard as the diagnosis found it.
struct Interface {
    // The device path, and the key on which sysfs entries and transport devices are merged.
    QString node;
    QString sysPath;
    HidIdentity identity;
    // Stays -1 for interfaces that only the transport listed, since only sysfs entries set it.
    int interfaceNumber = -1;
    // Empty for hardware interfaces that only the transport listed, so their descriptor JSON shows
    // zero bytes.
    QByteArray descriptor;
    HidDevice* device = nullptr;  // the transport's, when it lists the interface
};

// Lists sysfs hidraw nodes first, then adds or merges the transport's devices that have the
// keyboard's ids, matching them by path. A virtual keyboard skips sysfs and takes its descriptor
// from the model instead.
std::vector<Interface> FindInterfaces(HidTransport& transport, bool virtualKeyboard) {
    std::vector<Interface> found;
    if (!virtualKeyboard) {
        // Only nodes with the keyboard's vendor and product ids are listed, so other hidraw
        // devices never appear in the report.
        for (const HidrawInterface& raw : FindHidrawInterfaces(kbd::kVendorId, kbd::kProductId)) {
            Interface i;
            i.node = raw.node;
            i.sysPath = raw.sysPath;
            i.interfaceNumber = raw.interfaceNumber;
            i.descriptor = raw.descriptor;
            i.identity.path = raw.node;
            i.identity.vendorId = raw.vendorId;
            i.identity.productId = raw.productId;
            i.identity.version = raw.release;
            found.push_back(i);
        }
    }
    for (HidDevice* d : transport.Devices()) {
        const HidIdentity& id = d->Identity();
        // Devices with other ids are skipped even though the transport lists them.
        if (id.vendorId != kbd::kVendorId || id.productId != kbd::kProductId) continue;
        auto known = std::find_if(found.begin(), found.end(),
                                  [&](const Interface& i) { return i.node == id.path; });
        if (known == found.end()) {
            Interface i;
            i.node = id.path;
            i.identity = id;
            if (virtualKeyboard) {
                const std::vector<uint8_t> descriptor = sim::VirtualKeyboard::ReportDescriptor();
                i.descriptor = QByteArray(reinterpret_cast<const char*>(descriptor.data()),
                                          static_cast<qsizetype>(descriptor.size()));
            }
            found.push_back(i);
            // Taken after push_back, because a reallocation would invalidate any earlier iterator
            // into found.
            known = found.end() - 1;
        }
        // The transport's product name and version overwrite the sysfs release for merged entries.
        known->identity.productName = id.productName;
        known->identity.version = id.version;
        known->device = d;
    }
    // Runs after the merge so that transport-only interfaces, including virtual ones, also have
    // their descriptor parsed into identity.
    for (Interface& i : found) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(i.descriptor.constData());
        ParseReportDescriptor(std::span(bytes, static_cast<size_t>(i.descriptor.size())),
                              i.identity);
    }
    return found;
}

// Summarises the descriptor's collections and reports. The byte count of each report rounds its
// bit count up, so 65 bits give (65+7)/8 = 9 bytes.
QJsonObject DescriptorObject(const QByteArray& descriptor) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(descriptor.constData());
    const std::span<const uint8_t> span(bytes, static_cast<size_t>(descriptor.size()));
    const HidReportMap map = MapReports(span);
    QJsonArray reports;
    for (const HidReportSummary& r : map.reports)
        reports.append(QJsonObject{{"type", r.type},
                                   {"id", r.id},
                                   {"bits", r.bits},
                                   {"bytes", (r.bits + 7) / 8},
                                   {"usages", QJsonArray::fromStringList(r.usages)}});
    return QJsonObject{{"length", static_cast<int>(descriptor.size())},
                       {"hex", Hex(span)},
                       {"valid", map.valid},
                       {"collections", QJsonArray::fromStringList(map.collections)},
                       {"reports", reports}};
}

// A missing node yields only exists false, which the text form prints as "missing". The mode is
// four octal digits, for example "0660".
QJsonObject AccessObject(const QString& node) {
    const NodeAccess a = NodeAccessOf(node);
    if (!a.exists) return QJsonObject{{"exists", false}};
    return QJsonObject{{"exists", true},
                       {"mode", FormatText("%04o", a.mode)},
                       {"uid", static_cast<int>(a.uid)},
                       {"gid", static_cast<int>(a.gid)},
                       {"readable", a.readable},
                       {"writable", a.writable}};
}

// An empty mismatch list marks the vendor interface. A negative version leaves the release as an
// empty string.
QJsonObject InterfaceObject(const Interface& i, const KeyboardReader& reader) {
    const QStringList mismatch = KeyboardInterfaceMismatch(i.identity);
    QJsonObject o{{"node", i.node},
                  {"sysfs", i.sysPath},
                  {"vendor_id", Hex4(i.identity.vendorId)},
                  {"product_id", Hex4(i.identity.productId)},
                  {"release", i.identity.version >= 0 ? Hex4(i.identity.version) : QString()},
                  {"interface_number", i.interfaceNumber},
                  {"product", i.identity.productName},
                  {"descriptor", DescriptorObject(i.descriptor)},
                  {"vendor_interface", mismatch.isEmpty()},
                  {"access", AccessObject(i.node)}};
    if (!mismatch.isEmpty()) o["not_the_vendor_interface_because"] = QJsonArray::fromStringList(mismatch);
    // The open fields appear only for interfaces the transport lists. "opened" compares the
    // reader's device pointer with this interface's device.
    if (i.device) {
        o["opened"] = reader.hidDevice == i.device;
        if (i.device->OpenError() == HidOpenError::PermissionDenied)
            o["open_error"] = PermissionDeniedText();
        else if (i.device->OpenError() == HidOpenError::Failed)
            o["open_error"] = QStringLiteral("the node could not be opened");
    }
    return o;
}

// The None case breaks out of the switch and shares the fallback "none".
QString ChecksumText(KeyboardRead::Checksum c) {
    switch (c) {
        case KeyboardRead::Checksum::Holds: return QStringLiteral("holds");
        case KeyboardRead::Checksum::Fails: return QStringLiteral("fails");
        case KeyboardRead::Checksum::None: break;
    }
    return QStringLiteral("none");
}

// Each read keeps its requested and received lengths apart, so a short reply shows as, say, 20 of
// 32 bytes.
QJsonArray ReadsArray(const std::vector<KeyboardRead>& reads) {
    QJsonArray out;
    for (const KeyboardRead& r : reads) {
        QJsonObject o{{"name", r.name},
                      {"asked", r.asked},
                      {"ok", r.ok},
                      {"length", static_cast<int>(r.bytes.size())},
                      {"checksum", ChecksumText(r.checksum)},
                      {"hex", Hex(r.bytes)}};
        if (!r.note.isEmpty()) o["note"] = r.note;
        out.append(o);
    }
    return out;
}

// A reader that is not open gives only connected false. RecordingFiles takes the replay node from
// this object's "node".
QJsonObject JudgedObject(const KeyboardReader& reader) {
    if (!reader.IsOpen()) return QJsonObject{{"connected", false}};
    const QString why = FirmwareMismatch(reader.firmwareVersion);
    QJsonObject o{{"connected", true},
                  {"node", reader.hidDevice->Identity().path},
                  {"product", reader.productName},
                  {"firmware", VersionText(reader.firmwareVersion)},
                  {"supported", reader.supported}};
    // The reason is extended because an unsupported firmware is reported without any command being
    // sent.
    if (!why.isEmpty()) o["not_supported_because"] = why + "; nothing was sent to it";
    return o;
}

QJsonObject SystemObject() {
    const QString rule = InstalledUdevRule(QLatin1String(kUdevRuleName));
    return QJsonObject{{"program_version", QStringLiteral(Z310_VERSION)},
                       {"kernel", QSysInfo::kernelType() + ' ' + QSysInfo::kernelVersion()},
                       {"udev_rule", rule.isEmpty() ? QStringLiteral("not installed") : rule}};
}

// QSaveFile replaces path only on commit, so a failed or short write leaves any earlier file
// untouched and reports errorString.
bool WriteFile(const QString& path, const QByteArray& bytes, QTextStream& err) {
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit()) return true;
    err << "z310ctl: cannot write " << path << ": " << f.errorString() << "\n";
    return false;
}

}  // namespace

int Diagnose(HidTransport& transport, const DiagnoseRequest& request, QTextStream& out,
             QTextStream& err) {
    // Everything the reader exchanges with the device passes through recording, and those
    // exchanges feed the recording files.
    RecordingTransport recording(transport);
    // The global transport is swapped so that code reaching the transport through TheHidTransport
    // uses recording. It is restored after the reader's block.
    HidTransport* previous = TheHidTransport();
    SetHidTransport(&recording);
    int code = kExitOk;
    QJsonObject diagnosis;
    {
        KeyboardReader reader;
        // Input reports reaching recording are handed to the reader, so its acknowledgements and
        // replies arrive while it waits.
        recording.onDeviceData = [&reader](HidDevice* hid, int id, const uint8_t* data, int n) {
            reader.RouteInputReport(hid, id, n, data);
        };
        // Polling first lets the reader check out its device before the interfaces are listed,
        // which InterfaceObject's "opened" relies on.
        reader.Poll();
        const std::vector<Interface> interfaces = FindInterfaces(recording, request.virtualKeyboard);
        const std::vector<KeyboardRead> reads = reader.ReadAll();

        QJsonArray list;
        // Counts only permission denials on the vendor interface, so a denied unrelated interface
        // does not change the exit code.
        bool denied = false;
        for (const Interface& i : interfaces) {
            list.append(InterfaceObject(i, reader));
            denied = denied || (i.device && i.device->OpenError() == HidOpenError::PermissionDenied &&
                                KeyboardInterfaceMismatch(i.identity).isEmpty());
        }
        diagnosis = QJsonObject{{"interfaces", list},
                                {"judged", JudgedObject(reader)},
                                {"reads", ReadsArray(reads)},
                                {"system", SystemObject()}};
        // An opened keyboard keeps kExitOk even when its firmware is unsupported. Without one, a
        // denied vendor interface gives kExitPermission, and anything else gives kExitNoKeyboard.
        if (!reader.IsOpen()) {
            if (denied) {
                err << "z310ctl: the keyboard cannot be opened: " << PermissionDeniedText() << "\n";
                code = kExitPermission;
            } else {
                err << "z310ctl: no keyboard found\n";
                code = kExitNoKeyboard;
            }
        }
        // Cleared before reader goes out of scope, because the callback holds a reference to it.
        recording.onDeviceData = nullptr;
    }
    // Restored only after the block, so everything the reader does up to its destruction still
    // goes through recording.
    SetHidTransport(previous);

    if (!request.recordDir.isEmpty()) {
        // Built after the block, so the exchanges include everything the reader did up to its end.
        const DiagnosisRecording files = RecordingFiles(recording.Exchanges(), diagnosis);
        if (!QDir().mkpath(request.recordDir)) {
            err << "z310ctl: cannot make " << request.recordDir << "\n";
            return kExitFailed;
        }
        // Sysfs is listed again for the device description, even for a virtual keyboard.
        const std::vector<HidrawInterface> sysfs =
            FindHidrawInterfaces(kbd::kVendorId, kbd::kProductId);
        const QDir dir(request.recordDir);
        // Every file is attempted even after a failure. WriteFile comes first in the && so that it
        // always runs.
        bool written = WriteFile(dir.filePath(kDeviceFile), UmockdevDescription(sysfs).toUtf8(), err);
        for (const auto& [name, bytes] : files)
            written = WriteFile(dir.filePath(name), bytes, err) && written;
        if (!written) return kExitFailed;
    }

    // The report is built in a string first so that the terminal and the out file get identical
    // bytes.
    QString text;
    QTextStream report(&text);
    if (request.json)
        report << QJsonDocument(diagnosis).toJson(QJsonDocument::Indented);
    else
        WriteDiagnosisText(diagnosis, report);
    report.flush();
    if (request.outFile.isEmpty()) {
        out << text;
    } else {
        // A failed out file returns kExitFailed, which replaces the detection exit code.
        if (!WriteFile(request.outFile, text.toUtf8(), err)) return kExitFailed;
        out << "diagnosis written to " << request.outFile << "\n";
    }
    // Beside the report, so that --json output stays one document.
    if (!request.recordDir.isEmpty())
        err << "z310ctl: recording written to " << request.recordDir << "\n";
    // This is the detection result, because write failures have already returned.
    return code;
}

// Reads only the keys Diagnose builds. A missing key prints as an empty string or zero, so a
// changed key name silently blanks its line.
void WriteDiagnosisText(const QJsonObject& d, QTextStream& out) {
    const QJsonObject system = d["system"].toObject();
    out << "z310ctl " << system["program_version"].toString() << ", kernel "
        << system["kernel"].toString() << "\n";
    out << "udev rule: " << system["udev_rule"].toString() << "\n";
    const QJsonArray interfaces = d["interfaces"].toArray();
    out << "\n" << interfaces.size() << " HID interface(s) with ids "
        << FormatText("%04x:%04x", kbd::kVendorId, kbd::kProductId) << "\n";
    for (const QJsonValue& v : interfaces) {
        const QJsonObject i = v.toObject();
        out << "\ninterface " << i["node"].toString() << "\n";
        if (!i["sysfs"].toString().isEmpty()) out << "  sysfs: " << i["sysfs"].toString() << "\n";
        out << "  ids: " << i["vendor_id"].toString() << ":" << i["product_id"].toString()
            << ", release " << i["release"].toString() << ", interface number "
            << i["interface_number"].toInt() << "\n";
        if (!i["product"].toString().isEmpty()) out << "  product: " << i["product"].toString() << "\n";
        const QJsonObject access = i["access"].toObject();
        if (access["exists"].toBool())
            out << "  node: mode " << access["mode"].toString() << ", owner "
                << access["uid"].toInt() << ":" << access["gid"].toInt() << ", "
                << (access["readable"].toBool() ? "readable" : "not readable") << " and "
                << (access["writable"].toBool() ? "writable" : "not writable")
                << " by this user\n";
        else
            out << "  node: missing\n";
        if (i.contains("open_error")) out << "  open: " << i["open_error"].toString() << "\n";
        // "opened" is printed only for the vendor interface, and a non-vendor interface lists its
        // mismatch reasons joined by "; ".
        if (i["vendor_interface"].toBool())
            out << "  the keyboard's vendor interface"
                << (i["opened"].toBool() ? ", opened" : "") << "\n";
        else
            out << "  not the vendor interface: "
                << i["not_the_vendor_interface_because"].toVariant().toStringList().join("; ")
                << "\n";
        const QJsonObject desc = i["descriptor"].toObject();
        out << "  report descriptor, " << desc["length"].toInt() << " bytes"
            << (desc["valid"].toBool() ? "" : " (malformed)") << ": " << desc["hex"].toString()
            << "\n";
        out << "    collections " << desc["collections"].toVariant().toStringList().join(", ")
            << "\n";
        for (const QJsonValue& r : desc["reports"].toArray()) {
            const QJsonObject report = r.toObject();
            out << "    " << report["type"].toString() << " report " << report["id"].toInt()
                << ": " << report["bytes"].toInt() << " bytes, usages "
                << report["usages"].toVariant().toStringList().join(" ") << "\n";
        }
    }
    const QJsonObject judged = d["judged"].toObject();
    out << "\njudged: ";
    if (!judged["connected"].toBool()) {
        out << "no keyboard interface opened\n";
    } else {
        out << judged["node"].toString() << ", firmware " << judged["firmware"].toString()
            << ", " << (judged["supported"].toBool() ? "supported" : "not supported");
        if (judged.contains("not_supported_because"))
            out << ": " << judged["not_supported_because"].toString();
        out << "\n";
    }
    const QJsonArray reads = d["reads"].toArray();
    // The header appears only when there are reads. A reader that was never opened may produce
    // none.
    if (!reads.isEmpty()) out << "\nreads:\n";
    for (const QJsonValue& v : reads) {
        const QJsonObject r = v.toObject();
        out << "  " << r["name"].toString() << ": ";
        // A failed read prints "failed", yet any bytes it holds are still shown on the next line.
        if (r["ok"].toBool())
            out << r["length"].toInt() << " of " << r["asked"].toInt() << " bytes, checksum "
                << r["checksum"].toString();
        else
            out << "failed";
        if (r.contains("note")) out << " (" << r["note"].toString() << ")";
        out << "\n";
        if (!r["hex"].toString().isEmpty()) out << "    " << r["hex"].toString() << "\n";
    }
}

// Both transports are locals that live only for the Diagnose call. The simulated keyboard is
// plugged in, with firmware loaded from StatePath, before Diagnose polls.
int RunDiagnose(const Options& options, QTextStream& out, QTextStream& err) {
    DiagnoseRequest request;
    request.json = options.json;
    request.outFile = options.outFile;
    request.recordDir = options.recordDir;
    request.virtualKeyboard = options.simulate;
    if (options.simulate) {
        sim::SimTransport transport;
        sim::VirtualKeyboard& keyboard = transport.AddKeyboard();
        keyboard.SetFirmware(
            std::make_unique<sim::KeyboardFirmware>(sim::KeyboardFirmware::StatePath()));
        keyboard.Plug();
        return Diagnose(transport, request, out, err);
    }
    HidapiTransport transport;
    return Diagnose(transport, request, out, err);
}

}  // namespace z310::ctl
