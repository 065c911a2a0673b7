// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// z310ctl: the keyboard from a terminal, on the classes of the windowed program.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "base/plain_message.h"
#include "ctl/ctl_commands.h"

// --help or -h anywhere among the arguments prints the usage and exits 0 before parsing, so it
// wins even beside words ParseOptions would reject.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Messages sent to the plain message handler go to standard error with the program's prefix,
    // which keeps standard output for command results.
    z310::SetPlainMessageHandler([](const QString& text) {
        std::fprintf(stderr, "z310ctl: %s\n", text.toLocal8Bit().constData());
    });
    z310::ctl::Options options;
    QString error;
    // Drops the program name, as ParseOptions expects.
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << z310::ctl::UsageText();
        return z310::ctl::kExitOk;
    }
    if (!z310::ctl::ParseOptions(args, options, error)) {
        err << "z310ctl: " << error << "\n" << z310::ctl::UsageText();
        return z310::ctl::kExitUsage;
    }
    return z310::ctl::RunCommand(options, out, err);
}
