// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin_set.h"

#include <QDir>

#include "pictures.h"
#include "windows.h"

namespace z310::skingen {

// Builds every window layout in a fixed order. The list is kept after writing because
// WriteElementPictures cuts its pictures from these same layouts, so a window missing here gets
// neither a description file nor element pictures.
std::vector<Window> AllWindows() {
    std::vector<Window> list;
    list.push_back(MainWindow());
    list.push_back(PerformancePage());
    list.push_back(BacklightPage());
    list.push_back(AssignmentPage());
    list.push_back(KeyboardPicture());
    list.push_back(MessageDialog(false));
    list.push_back(MessageDialog(true));
    list.push_back(EntryDialog(true));
    list.push_back(EntryDialog(false));
    list.push_back(ProfileManager());
    list.push_back(UpdateList());
    list.push_back(UpdateFirmware());
    list.push_back(ShortcutDialog());
    list.push_back(FireDialog(false));
    list.push_back(FireDialog(true));
    list.push_back(MacroManager());
    list.push_back(MacroSelection());
    list.push_back(InsertRecordPage());
    list.push_back(InsertDelayPage());
    list.push_back(SynchronizeDialog());
    return list;
}

// Stops at the first failure and returns false: a failed window leaves later windows unwritten,
// and the && chain skips every later picture writer once one returns false.
bool WriteSkinSet(const QString& programFolder) {
    const QString skins = programFolder + "/skins";
    // mkpath makes the skins folder and its Z310 subfolder in one call and also succeeds when both
    // already exist.
    if (!QDir().mkpath(skins + "/Z310")) return false;
    const std::vector<Window> windows = AllWindows();
    for (const Window& w : windows)
        if (!WriteWindow(w, skins)) return false;
    return WriteThumbPictures(skins) && WriteScrollBarSheet(skins) &&
           WriteElementPictures(windows, skins) && WriteIcons(programFolder);
}

}  // namespace z310::skingen
