// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ctl/diagnose_record.h"

#include <QJsonDocument>
#include <cmath>

namespace z310::ctl {

namespace {

// Turns recorded HID exchanges into the text files of a recording. ExchangeLines writes every
// exchange as a trace line. UmockdevScript keeps only output and input reports, with
// whole-millisecond gaps. UmockdevIoctls keeps only feature replies, as HIDIOCGFEATURE entries for
// one node. RecordingFiles bundles the three with the indented diagnosis JSON. Hex gives spaced
// lowercase hex for traces and unspaced uppercase hex for ioctl data.
QByteArray Hex(const std::vector<uint8_t>& bytes, char separator) {
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<qsizetype>(bytes.size()));
    return separator ? raw.toHex(separator) : raw.toHex().toUpper();
}

// Bytes below 32 and the caret itself are written as a caret and a letter.
QByteArray ScriptEscaped(const std::vector<uint8_t>& bytes) {
    QByteArray out;
    for (uint8_t b : bytes) {
        // For example 0x0a becomes "^J" (10+64 = 74), and "^" itself becomes "^`", so every escape
        // is two bytes.
        if (b < 32 || b == '^') {
            out += '^';
            out += static_cast<char>(b == '^' ? '`' : b + 64);
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

}  // namespace

QByteArray ExchangeLines(const std::vector<HidExchange>& exchanges) {
    QByteArray out;
    // Times are relative to the first exchange: 1000.5 and 1002.25 print as 0.000 and 1.750.
    const double origin = exchanges.empty() ? 0 : exchanges.front().ms;
    for (const HidExchange& e : exchanges) {
        QByteArray line = QByteArray::number(e.ms - origin, 'f', 3) + (e.ToDevice() ? " H>D " : " D>H ");
        switch (e.kind) {
            case HidExchange::Kind::Output: line += "out " + Hex(e.bytes, ' '); break;
            case HidExchange::Kind::Input: line += "in " + Hex(e.bytes, ' '); break;
            case HidExchange::Kind::SetFeature: line += "set-feature " + Hex(e.bytes, ' '); break;
            case HidExchange::Kind::GetFeatureRequest: line += "get-feature " + Hex(e.bytes, ' '); break;
            case HidExchange::Kind::GetFeature:
                // A refused feature read shows only its first byte, followed by "refused".
                line += "get-feature " + Hex(e.failed ? std::vector<uint8_t>(e.bytes.begin(), e.bytes.begin() + 1) : e.bytes, ' ');
                if (e.failed) line += " refused";
                break;
        }
        // Other kinds mark failure with "failed". GetFeature has already written "refused".
        if (e.failed && e.kind != HidExchange::Kind::GetFeature) line += " failed";
        out += line + '\n';
    }
    return out;
}

QByteArray UmockdevScript(const std::vector<HidExchange>& exchanges) {
    QByteArray out;
    // Each gap is measured from the previous scripted report, and the first from the first
    // exchange of any kind. A start at 10.0 and an output at 12.6 give lround(2.6) = 3.
    double last = exchanges.empty() ? 0 : exchanges.front().ms;
    for (const HidExchange& e : exchanges) {
        const bool write = e.kind == HidExchange::Kind::Output;
        if (!write && e.kind != HidExchange::Kind::Input) continue;
        const long gap = std::lround(e.ms - last);
        last = e.ms;
        out += (write ? "w " : "r ") + QByteArray::number(static_cast<qlonglong>(gap)) + ' ' +
               ScriptEscaped(e.bytes) + '\n';
    }
    return out;
}

QByteArray UmockdevIoctls(const std::vector<HidExchange>& exchanges, const QString& path) {
    QByteArray out = "@DEV " + path.toUtf8() + '\n';
    for (const HidExchange& e : exchanges) {
        if (e.kind != HidExchange::Kind::GetFeature) continue;
        // The request code carries the length; umockdev writes an offset only when it
        // differs from the length its table was declared with.
        out += e.bytes.size() == 32 ? "HIDIOCGFEATURE " : "HIDIOCGFEATURE(0) ";
        // A refused read writes -1 where a successful one writes its length.
        out += e.failed ? "-1 " : QByteArray::number(static_cast<int>(e.bytes.size())) + ' ';
        out += Hex(e.bytes, 0) + '\n';
    }
    return out;
}

DiagnosisRecording RecordingFiles(const std::vector<HidExchange>& exchanges,
                                  const QJsonObject& diagnosis) {
    // Used when no keyboard was judged, since "node" is then absent.
    QString node = QStringLiteral("/dev/hidraw0");
    const QJsonObject judged = diagnosis["judged"].toObject();
    if (judged.contains("node")) node = judged["node"].toString();
    return {{kExchangesFile, ExchangeLines(exchanges)},
            {kScriptFile, UmockdevScript(exchanges)},
            {kIoctlFile, UmockdevIoctls(exchanges, node)},
            {kDiagnosisFile, QJsonDocument(diagnosis).toJson(QJsonDocument::Indented)}};
}

}  // namespace z310::ctl
