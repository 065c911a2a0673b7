// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/app_id.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace z310 {

namespace {

// Desktop entries are small; anything bigger is not one.
constexpr qint64 kMaxEntrySize = 256 * 1024;

// The words of an Exec line, with the quoting rules of desktop entries.
QStringList ExecWords(const QString& exec) {
    // Splits on unquoted spaces and tabs. A double quote opens a quoted run: inside it, a
    // backslash takes the next character literally, and the next quote closes the run; the quoted
    // text joins the current word. Example: a "b c"d gives "a" and "b cd". Setting inWord on the
    // opening quote keeps "" as an empty word.
    QStringList words;
    QString word;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                word += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            quoted = inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    return words;
}

// The Exec value of the file's [Desktop Entry] group, its string escapes undone.
QString ReadExec(const QString& path) {
    // Files larger than kMaxEntrySize are refused before anything is read, since readAll loads the
    // whole file. Group headers switch inEntry, so an Exec key in any other group is ignored, and
    // the first Exec in [Desktop Entry] wins.
    QFile f(path);
    if (f.size() > kMaxEntrySize || !f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inEntry = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed() != QLatin1String("Exec")) continue;
        QString value = line.mid(eq + 1).trimmed();
        value.replace(QLatin1String("\\s"), QLatin1String(" "));
        value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        return value;
    }
    return {};
}

}  // namespace

// Lookup order is the user's folder first, then each XDG_DATA_DIRS entry as listed, so a user
// entry shadows a system one. Empty list elements are dropped.
QStringList ApplicationFolders() {
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders{home + QStringLiteral("/applications")};
    for (const QString& d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << d + QStringLiteral("/applications");
    return folders;
}

// A leading env is matched by file name, so /usr/bin/env counts too. It is stripped along with the
// NAME=value words and dash options after it. Example: "env FOO=1 -i /opt/app/bin/run --x" gives
// "/opt/app/bin/run".
QString ExecProgram(const QString& exec) {
    QStringList words = ExecWords(exec);
    if (!words.isEmpty() && QFileInfo(words.first()).fileName() == QLatin1String("env")) {
        words.removeFirst();
        while (!words.isEmpty() && (words.first().contains(QLatin1Char('=')) ||
                                    words.first().startsWith(QLatin1Char('-'))))
            words.removeFirst();
    }
    return words.isEmpty() ? QString() : words.first();
}

ProgramIdentity AppIdIdentity(const QString& appId, const QStringList& applicationFolders) {
    ProgramIdentity identity;
    // The id must start with a letter, digit, underscore or hyphen, and it may contain no slash.
    // It therefore cannot start with a dot or name a file outside the folders; any other id yields
    // an empty identity.
    static const QRegularExpression kDesktopId(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    if (!kDesktopId.match(appId).hasMatch()) return identity;
    // Once it passes the check, the id counts as a program name even when no desktop entry is
    // found.
    identity.windowsNames << appId;
    for (const QString& folder : applicationFolders) {
        const QString entry = folder + QLatin1Char('/') + appId + QStringLiteral(".desktop");
        if (!QFileInfo::exists(entry)) continue;
        // The first folder that has the entry is the one in force.
        const QString program = ExecProgram(ReadExec(entry));
        // An absolute command is kept as a cleaned path. When it resolves to a different real
        // file, for example through a symlink, that path is kept too. A bare command contributes
        // only its file name.
        if (program.startsWith(QLatin1Char('/'))) {
            identity.windowsPaths << QDir::cleanPath(program);
            const QString real = QFileInfo(program).canonicalFilePath();
            if (!real.isEmpty() && real != identity.windowsPaths.last())
                identity.windowsPaths << real;
        } else if (!program.isEmpty()) {
            identity.windowsNames << QFileInfo(program).fileName();
        }
        // The search stops here even when this entry's Exec yields no program.
        break;
    }
    return identity;
}

}  // namespace z310
