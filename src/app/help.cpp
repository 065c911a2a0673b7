// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/help.h"

#include <QFileInfo>
#include <QUrl>

#include "base/folders.h"
#include "base/ini.h"

namespace z310 {

bool IsRealWebAddress(const QString& address) {
    // StrictMode makes an address with disallowed characters invalid instead of having it
    // corrected, so such an address is refused.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty()) return false;
    // Both the bare domain and its subdomains are refused: "docs.example.org" ends with
    // ".example.org", while "notexample.com" passes because the dot is part of the match.
    for (const char* example : {"example.com", "example.net", "example.org"}) {
        const QLatin1String e(example);
        if (host == e || host.endsWith(QLatin1Char('.') + e)) return false;
    }
    return true;
}

QString ConfiguredWebAddress() {
    IniFile ini;
    // The file is read again on every call, so an address edited in the file is picked up the next
    // time.
    ini.Load(ConfigFolder() + QStringLiteral("config_main.ini"));
    const QString address = ini.Value(QStringLiteral("Setting"), QStringLiteral("WebAddress"));
    return IsRealWebAddress(address) ? address : QString();
}

QString LocalHelpFile() {
    const QString name = QStringLiteral("README.md");
    // The documentation folder under the program folder is tried before the program folder itself,
    // and the first regular file found wins.
    for (const QString& folder :
         {ProgramFolder() + QStringLiteral(Z310_DOC_FROM_PROGRAM "/"), ProgramFolder()}) {
        const QFileInfo file(folder + name);
        // The canonical path resolves symbolic links and relative parts.
        if (file.isFile()) return file.canonicalFilePath();
    }
    return QString();
}

}  // namespace z310
