#pragma once

#include <QStringList>
#include <QTextStream>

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
    QString programFolder;
    QString configFolder;
    QString command;
    QStringList args;
};

// Parses the command line (without the program name); false with a message on misuse.
bool ParseOptions(const QStringList& arguments, Options& options, QString& error);
QString UsageText();

// Runs one command; out receives what the user reads, err the errors.
int RunCommand(const Options& options, QTextStream& out, QTextStream& err);

}  // namespace z310::ctl
