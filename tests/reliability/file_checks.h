// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <memory>
#include <span>
#include <string>

#include "base/checksum.h"
#include "base/ini.h"
#include "base/le.h"
#include "base/paths.h"
#include "macro/macro_format.h"
#include "model/light_sync.h"
#include "model/profile_store.h"

namespace z310::test {

inline std::span<const uint8_t> AsBytes(const QByteArray& bytes) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                    static_cast<size_t>(bytes.size()));
}

inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What is wrong with one settings file by its name, empty when it is whole: the right size
// and checksum, or for an INI file readable text. Unknown names (a stray temporary) are
// wrong too.
inline QString FileProblem(const QString& folder, const QString& name) {
    const QByteArray bytes = FileBytes(folder + name);
    const std::span<const uint8_t> data = AsBytes(bytes);
    bool whole = false;
    if (name.endsWith(".Z310")) {
        auto record = std::make_unique<ProfileRecord>();
        whole = ParseProfileFile(data, *record);
    } else if (name == "macro.kuv") {
        auto store = std::make_unique<MacroStoreImage>();
        whole = ParseMacroStore(data, *store);
    } else if (name.endsWith(".macro")) {
        MacroRecord record;
        whole = ParseMacroExport(data, record);
    } else if (name == "lightSyncData.bin") {
        whole = data.size() == light_sync::kFileBytes &&
                ByteSum(data.first(light_sync::kDataBytes), kSeedLightSync) ==
                    GetLe16(data.data() + light_sync::kChecksum);
    } else if (name.endsWith(".ini")) {
        // Saved whole or not at all: every line ends, and the text is what a save writes.
        whole = !bytes.isEmpty() && bytes.endsWith('\n') && bytes.contains('[');
    } else if (name == "virtual-z310.bin") {
        whole = true;  // the virtual keyboard's own memory
    } else {
        return name + ": not a file of the program";
    }
    return whole ? QString() : name + QStringLiteral(": damaged (%1 bytes)").arg(bytes.size());
}

// Every problem of the files in folder (the settings folder when empty), one a line; empty
// when there is none.
inline std::string SettingsFolderProblems(QString folder) {
    if (folder.isEmpty()) folder = SettingsFolder();
    QStringList problems;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QString p = FileProblem(folder, name);
        if (!p.isEmpty()) problems << p;
    }
    return problems.join('\n').toStdString();
}

// The five profile files hold what the profile store holds.
inline bool StoreMatchesFiles() {
    for (int i = 0; i < kProfileCount; ++i) {
        const ProfileRecord& r = TheProfileStore()[static_cast<size_t>(i)];
        const QByteArray file = FileBytes(ProfileFilePath(i));
        if (AsBytes(file).size() != r.Bytes().size() ||
            !std::equal(r.Bytes().begin(), r.Bytes().end(), AsBytes(file).begin()))
            return false;
    }
    return true;
}

}  // namespace z310::test
