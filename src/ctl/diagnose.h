// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QJsonObject>
#include <QString>
#include <QTextStream>

namespace z310 {
class HidTransport;
}

namespace z310::ctl {

struct Options;

struct DiagnoseRequest {
    bool json = false;
    QString outFile;    // the report goes here instead of the terminal
    QString recordDir;  // the exchanges and the sysfs devices for a replay go here
    // The transport's devices have no sysfs side: their descriptors come from the model.
    bool virtualKeyboard = false;
};

// Reads what the keyboard tells about itself, without changing anything on it or on the
// desktop, over transport (which must not yet deliver its events anywhere). Returns a
// z310ctl exit code.
int Diagnose(HidTransport& transport, const DiagnoseRequest& request, QTextStream& out,
             QTextStream& err);

// The report's text form, from its JSON form.
void WriteDiagnosisText(const QJsonObject& diagnosis, QTextStream& out);

// "z310ctl diagnose" with the transport its options name.
int RunDiagnose(const Options& options, QTextStream& out, QTextStream& err);

}  // namespace z310::ctl
