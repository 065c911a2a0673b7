// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QStringList>
#include <QTextStream>

#include "ctl/ctl_settings.h"

namespace z310::ctl {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailed = 1,
    kExitUsage = 2,
    kExitNoKeyboard = 3,
    kExitPermission = 4,
    kExitGuiRunning = 5,
};

struct Options {
    bool simulate = false;
    bool yes = false;
    bool json = false;
    int profile = -1;  // --profile N as 0..4; -1 the active one
    QString programFolder;
    QString configFolder;
    QString outFile;    // diagnose --out
    QString recordDir;  // diagnose --record
    QString command;
    QStringList args;
    // The words of "set" and "key", checked before anything talks to the keyboard.
    SettingsChange settings;
    KeyChange key;
};

// Parses the command line (without the program name); false with a message on misuse.
bool ParseOptions(const QStringList& arguments, Options& options, QString& error);
QString UsageText();

// Runs one command; out receives what the user reads, err the errors.
int RunCommand(const Options& options, QTextStream& out, QTextStream& err);

}  // namespace z310::ctl
