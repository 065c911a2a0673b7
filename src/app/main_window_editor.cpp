// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The main window's use of the editor's dialogs: the key-function menu's entry dialogs and
// the game-profile management.

#include "app/key_function_menu.h"
#include "app/main_window.h"
#include "base/folders.h"
#include "device/class_device5294.h"
#include "editor/entry_dialog.h"
#include "editor/light_sync_window.h"
#include "editor/profile_editor.h"
#include "model/light_sync.h"
#include "model/profile_store.h"
#include "platform/window_watch.h"
#include "shell/profile_transfer.h"
#include "shell/program_switch.h"
#include "shell/registry.h"
#include "skin/file_dialog.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "widgets/control_factory.h"

namespace z310 {

namespace {

ProfileBlock BlockOf(TClassDevice& d) {
    ProfileBlock block;
    block.selected = d.editProfile;
    for (int i = 0; i < ProfileBlock::kProfiles; ++i) {
        Utf16Field path;
        const Utf16Field name = d.ProfileNameOf(i, &path);
        block.SetName(i, QString::fromStdU16String(name.Text()));
        block.SetPath(i, QString::fromStdU16String(path.Text()));
    }
    return block;
}

void StoreBlock(TClassDevice& d, const ProfileBlock& block) {
    for (int i = 0; i < ProfileBlock::kProfiles; ++i) {
        Utf16Field path;
        Utf16Field name = d.ProfileNameOf(i, &path);
        const auto k = static_cast<size_t>(i);
        name.SetText(block.names[k].toStdU16String());
        path.SetText(block.paths[k].toStdU16String());
        d.SetProgramPath(i, block.paths[k]);
    }
}

}  // namespace

// Called from CoreStart once keyMenu_ and widgets_ exist, since both are used here. The profile
// editor gets its host: rebuild returns an empty block when no device is current, and apply writes
// the block back through ApplyProfileBlock.
void TForm1::CreateEditorForms() {
    entryForm_ = std::make_unique<TFormEntry>(*widgets_, this);
    profileForm_ = std::make_unique<TFormProfiles>(*widgets_, this);
    keyMenu_->SetEntryDialog([this](const QString& skinFile, const QString& title, int hint,
                                    int secondHint, QString& text) {
        return RunEntryDialog(*entryForm_, skinFile, title, hint, secondHint, text);
    });
    ProfileEditorHost host;
    host.apply = [](const ProfileBlock& block) { ApplyProfileBlock(block); };
    host.rebuild = [] {
        TClassDevice* d = Registry().Current();
        return d ? BlockOf(*d) : ProfileBlock{};
    };
    host.importProfile = [this](int profile) { ChooseProfileFile(profile, true); };
    host.exportProfile = [this](int profile) { ChooseProfileFile(profile, false); };
    profileForm_->SetHost(std::move(host));
    lightSyncForm_ = std::make_unique<TFormLightSync>(*widgets_, this);
    lightSyncForm_->SetSend([](const uint8_t* record, int mode, int flag, int kindBit) {
        Registry().SendLightSync(record, mode, flag, kindBit);
    });
}

// The switch counts as held while the interface is busy (uiEnabled_ false). The watcher's place
// depends on withoutX11_, which main sets before PostCreateStart calls this. Returns what Watch
// returns, false when no window watcher could be opened.
bool TForm1::StartProgramSwitch() {
    programSwitch_ = std::make_unique<ProgramSwitch>(Registry());
    programSwitch_->SetHeld([this] { return !uiEnabled_; });
    ProgramSwitch* s = programSwitch_.get();
    // Both editors capture the raw switch pointer, so StopProgramSwitch must clear these callbacks
    // before the switch is freed.
    profileForm_->SetAutoSwitch([s](bool on) { s->SetShellHookActive(on, false); });
    lightSyncForm_->SetAutoSwitch([s](bool on) { s->SetShellHookActive(on, false); });
    return programSwitch_->Watch(OpenWindowWatch(SessionWatchPlace(!withoutX11_)));
}

void TForm1::StopProgramSwitch() {
    profileForm_->SetAutoSwitch({});
    lightSyncForm_->SetAutoSwitch({});
    programSwitch_.reset();
}

// Only an open light-sync window is told; a window that opens later takes the registry's mask at
// that point.
void TForm1::SetLightSyncKinds(int mask) {
    if (lightSyncForm_ && lightSyncForm_->isVisible())
        lightSyncForm_->SetPresentKinds(static_cast<uint32_t>(mask));
}

// The working copy restarts from the saved state on every opening, so a cancelled dialog leaves
// nothing behind. After OK the state is saved to disk and then sent to the devices.
void TForm1::OnLightSync() {
    if (TClassDevice* d = Registry().Current(); d && d->TakesPartInLightSync()) {
        LightSyncState& state = TheLightSync();
        state.working = state.saved;
        if (lightSyncForm_->Open(QStringLiteral("skin_synchronize.ini"), state.working,
                                 static_cast<uint32_t>(Registry().LightSyncKindMask())) ==
            TFormEdit::kResultOk) {
            state.saved = state.working;
            SaveLightSync();
            Registry().SendLightSync(state.working.data(), 1, 0, -1);
        }
    }
    // Heartbeats go out whether or not the dialog was opened or accepted.
    Registry().SendHeartbeats(-1);
}

// Does nothing without a current device. The profile menu is refreshed with the new names before
// the current device switches to the block's selected profile.
void TForm1::ApplyProfileBlock(const ProfileBlock& block) {
    TClassDevice* d = Registry().Current();
    if (!d) return;
    StoreBlock(*d, block);
    Registry().RefreshProfileMenu();
    Registry().SwitchProfile(block.selected, Registry().currentDevice);
}

// Returns -1 without a current device, when show is false, or when the editor is cancelled;
// otherwise applies the edited block and returns its selected profile.
int TForm1::OpenProfileManager(bool show, const QRect& placement) {
    TClassDevice* d = Registry().Current();
    if (!d || !show) return -1;
    ProfileBlock block = BlockOf(*d);
    if (profileForm_->Open(QStringLiteral("skin_profile_manager.ini"), block, placement) !=
        TFormEdit::kResultOk)
        return -1;
    ApplyProfileBlock(block);
    return block.selected;
}

void TForm1::OnProfileManagement() {
    QRect placement = geometry();
    // The editor opens beside the clicked element: an element whose right edge is 300 moves the
    // window's rectangle 300 pixels to the right.
    if (clickedElement_) placement.translate(clickedElement_->body.rect.right, 0);
    OpenProfileManager(true, placement);
}

// Only a TClassDevice5294 has profile files; for any other device nothing happens. The dialog
// title is text 166 for import and 167 for export.
void TForm1::ChooseProfileFile(int profile, bool import) {
    auto* d = dynamic_cast<TClassDevice5294*>(Registry().Current());
    if (!d) return;
    FileRequest request = ProfileFileRequest(*d, !import, import ? 166 : 167);
    // An export proposes the profile's name with the device's profile file extension as the file
    // name.
    if (!import)
        request.fileName = QString::fromStdU16String(d->ProfileNameOf(profile, nullptr).Text()) +
                           d->ProfileFileExtension();
    const QString path = ChooseFile(profileForm_.get(), request);
    // An empty path from the dialog means nothing was chosen, and nothing is imported or exported.
    if (path.isEmpty()) return;
    if (import)
        ImportProfileFile(Registry(), profile, path);
    else
        ExportProfileFile(Registry(), profile, path);
}

}  // namespace z310
