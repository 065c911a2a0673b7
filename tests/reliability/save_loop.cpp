// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Saves one kind of file over and over, switching between two versions, until it is killed.
// usage: save_loop KIND SETTINGS_FOLDER REFERENCE_FOLDER
// Before the loop each file the kind writes is saved in both versions and copied into the
// reference folder as NAME.a and NAME.b; then "ready" goes to standard output.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <functional>
#include <map>

#include "base/ini.h"
#include "base/paths.h"
#include "macro/macro_store.h"
#include "model/light_sync.h"
#include "model/profile_store.h"

namespace {

using namespace z310;

int g_active = 0, g_edit = 0, g_page = 2;
ProgramPathCache g_paths{};
ProfileOwner g_owner{g_active, g_edit, g_page, g_paths};

// Each kind: the files it writes (below the settings folder unless absolute) and one save
// of version 0 or 1.
struct Kind {
    QStringList files;
    std::function<bool(int version)> save;
};

QString ExportFolder() {
    return SettingsFolder() + QStringLiteral("exports/");
}

std::map<QString, Kind> Kinds() {
    std::map<QString, Kind> kinds;
    kinds["profiles"] = {
        {"Default1.Z310", "Default2.Z310", "Default3.Z310", "Default4.Z310", "Default5.Z310"},
        [](int v) {
            for (ProfileRecord& r : TheProfileStore())
                r.settingsBlock[settings_block::kBrightness] = static_cast<uint8_t>(v + 1);
            RefreshBlockImages();
            return SaveProfiles(g_owner, -1);
        }};
    kinds["macros"] = {{"macro.kuv"}, [](int v) {
                           const int count = 40 + v * 20;  // a store that grows and shrinks
                           while (TheMacroStore().Count() > 0) DeleteMacro(0);
                           for (int i = 0; i < count; ++i)
                               AddMacro(QStringLiteral("Macro %1").arg(i));
                           return SaveMacroStore();
                       }};
    kinds["settings"] = {{"config_main.ini", "config_Z310.ini"}, [](int v) {
                             // One value per file changes, so each file is old or new.
                             return WriteSettingInt(SettingsFolder() + "config_main.ini", "Setting",
                                                    "Language", v + 1) &&
                                    SaveActiveProfileSetting(g_owner, v * 3);
                         }};
    kinds["lightsync"] = {{"lightSyncData.bin"}, [](int v) {
                              TheLightSync().saved[light_sync::kBrightness] =
                                  static_cast<uint8_t>(v);
                              return SaveLightSync();
                          }};
    kinds["exports"] = {{"exports/Game.Z310", "exports/Game.macro"}, [](int v) {
                            TheProfileStore()[0].settingsBlock[settings_block::kEffectSpeed] =
                                static_cast<uint8_t>(v);
                            RefreshBlockImages();
                            WorkingMacro().SetName(v ? u"Second" : u"First");
                            WorkingMacro().block = MakeKeyFunctionBlock(
                                KeyFunctionBlock::kTypeMacro, 0x07, 1, 1, {0xC00A});
                            return ExportProfile(g_owner, 0, ExportFolder() + "Game.Z310") &&
                                   ExportMacro(ExportFolder() + "Game.macro");
                        }};
    return kinds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: save_loop KIND SETTINGS_FOLDER REFERENCE_FOLDER\n");
        return 2;
    }
    const std::map<QString, Kind> kinds = Kinds();
    const auto kind = kinds.find(QString::fromLocal8Bit(argv[1]));
    if (kind == kinds.end()) {
        std::fprintf(stderr, "save_loop: unknown kind %s\n", argv[1]);
        return 2;
    }
    SetSettingsFolder(QString::fromLocal8Bit(argv[2]));
    const QString reference = QString::fromLocal8Bit(argv[3]) + '/';
    QDir().mkpath(ExportFolder());
    BuildDefaultProfile(-1);
    LoadMacroStore(false);
    for (int v = 0; v < 2; ++v) {
        if (!kind->second.save(v)) {
            std::fprintf(stderr, "save_loop: save failed\n");
            return 1;
        }
        for (const QString& file : kind->second.files) {
            const QString copy = reference + QFileInfo(file).fileName() + (v ? ".b" : ".a");
            QFile::remove(copy);
            if (!QFile::copy(SettingsFolder() + file, copy)) return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (int v = 0;; v ^= 1)
        if (!kind->second.save(v)) return 1;
}
