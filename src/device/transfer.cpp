// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The sequences that move profiles between the program and the keyboard.
#include "device/transfer.h"

#include <algorithm>
#include <span>

#include "base/checksum.h"
#include "base/keys.h"
#include "base/le.h"
#include "base/wait.h"
#include "device/class_device5294.h"
#include "device/hid_link.h"
#include "device/keyboard_protocol.h"
#include "device/keyboard_ui.h"
#include "model/device_image.h"
#include "platform/x11/repeat_rate.h"

namespace z310 {

namespace {

// Indexed by the backlight brightness after clamping to 0..4: brightness 0 gives opacity 0,
// brightness 3 gives 100, and brightness 4 or above gives 120.
constexpr int kOpacities[] = {0, 60, 80, 100, 120};

// How one block fared in a write.
enum class Outcome { Same, Written, Failed, NotTried };

// Views a value's bytes as read-only, so record blocks and shadow blocks can be compared and
// copied byte for byte.
template <typename T>
std::span<const uint8_t> BytesOf(const T& value) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&value), sizeof value);
}

// The writable counterpart of BytesOf, through which the shadow image is updated in place.
template <typename T>
std::span<uint8_t> MutableBytesOf(T& value) {
    return std::span<uint8_t>(reinterpret_cast<uint8_t*>(&value), sizeof value);
}

// The shadow learns the outcome: what was sent or already there is now the keyboard's; a
// block that failed part way is unknown, so its checksum is made wrong and the next write
// sends it whatever it holds.
void UpdateShadow(std::span<uint8_t> held, std::span<const uint8_t> sent, Outcome outcome) {
    if (outcome == Outcome::Same || outcome == Outcome::Written) {
        // The copy goes from the start of held, so sent must be no longer than held.
        std::copy(sent.begin(), sent.end(), held.begin());
    } else if (outcome == Outcome::Failed) {
        // The last kBlockChecksumBytes of the block are its checksum and the payload is everything
        // before them. Storing the payload's sum plus one, little-endian, guarantees a mismatch. A
        // NotTried outcome matches no branch, so that block's shadow keeps what it held.
        const auto payload = held.first(held.size() - kBlockChecksumBytes);
        PutLe16(held.data() + payload.size(),
                static_cast<uint16_t>(ByteSum(payload, kSeedDeviceBlock) + 1));
    }
}

// Besides the busy flag, termination or a closed device also ends the loop, so the caller is not
// held once no reply can come.
void WaitWhileBusy(const TClassDevice& device) {
    // Only an event can end the command in flight, so the pass waits for one.
    while (device.busy && !AppTerminating() && device.IsOpen()) TheClock().PumpOnce(kNoDeadline);
}

}  // namespace

// Example: brightness -3 clamps to 0 and gives opacity 0; brightness 9 clamps to 4 and gives 120.
int LedOpacity(int brightness) {
    constexpr int last = static_cast<int>(std::size(kOpacities)) - 1;
    return kOpacities[std::clamp(brightness, 0, last)];
}

ProfileRecord& TClassDevice5294::EditedProfile() {
    // An out-of-range editProfile yields the first or last profile rather than an index outside
    // the store.
    return TheProfileStore()[static_cast<size_t>(std::clamp(editProfile, 0, kProfileCount - 1))];
}

void TClassDevice5294::OnConnected() {
    SynchroniseOnConnect();
}

void TClassDevice5294::SynchroniseOnConnect() {
    // State left over from an earlier connection is cleared before anything is sent: paint flags,
    // preview, write nesting and the LED layout, which stays invalid until ReadLedLayout runs.
    paintFlags = 0;
    previewActive = false;
    previewPending = 0;
    writeNesting = 0;
    settingsChangedDuringWrite = false;
    ledLayout.Clear();
    ledLayoutValid = false;
    ProfileOwner owner = ProfileState();
    LoadProfiles(owner, activeProfile);
    // Both state requests must be acknowledged before the LED layout is read. The preview stop
    // ends any preview still running, and only if it is acknowledged is the keyboard's image
    // adopted or overwritten. Repeat settings are applied whenever both state requests succeed,
    // whatever the preview stop returns.
    if (supported && KeyboardCommand(kbd::kCmdStateRequest) &&
        KeyboardCommand(kbd::kCmdStateRequest)) {
        ReadLedLayout();
        if (KeyboardCommand(kbd::kCmdPreviewStop)) AdoptOrRewrite();
        ApplyRepeatSettings(activeProfile);
    }
    // Set even when the firmware is unsupported or the commands fail.
    synchronised = true;
}

bool TClassDevice5294::ReadDeviceImage() {
    ProfileOwner owner = ProfileState();
    LoadProfiles(owner, activeProfile);
    if (!supported || !KeyboardCommand(kbd::kCmdStateRequest)) return false;
    DeviceImage& shadow = TheDeviceImage();
    // Each block is tried through its feature report first, with a memory read as the fallback. A
    // settings block or colour map that neither way returns ends the read with false. The key
    // blocks come only from memory.
    if (!ReadFeature(kbd::kFeatSettings.id, shadow.settingsBlock.data(),
                     kbd::kFeatSettings.length) &&
        !ReadBlock(DeviceImage::kSettingsAddress, settings_block::kBlockSize))
        return false;
    if (!ReadFeature(kbd::kFeatColourMap.id, shadow.colourMap.data(), kbd::kFeatColourMap.length) &&
        !ReadBlock(DeviceImage::kColourMapAddress, kColourMapBlockSize))
        return false;
    return ReadBlock(DeviceImage::kKeyBlocksAddress, DeviceImage::kKeyBlocksSize);
}

void TClassDevice5294::AdoptOrRewrite() {
    // When the read fails, nothing is adopted or written, and the profiles keep what they held.
    if (!ReadDeviceImage()) return;
    ProfileOwner owner = ProfileState();
    // The image read back belongs to the active profile, so that is the one to restore,
    // whichever profile the pages show.
    if (!AdoptDeviceImage(owner)) WriteProfile(activeProfile, false, false);
}

void TClassDevice5294::WriteProfileToKeyboard(bool makeActive, bool force) {
    WriteProfile(editProfile, makeActive, force);
}

// writeNesting lets a write run inside another. Only the outermost one sends the state requests
// before and after.
void TClassDevice5294::WriteProfile(int profile, bool makeActive, bool force) {
    KeyboardUi& ui = Ui();
    if (writeNesting == 0) KeyboardCommand(kbd::kCmdStateRequest);
    ++writeNesting;
    if (KeyboardPicture* picture = ui.Picture()) picture->UnselectKeys();
    // Both timers are stopped so that neither a preview nor a reload fires into the write. Their
    // handlers restart them when they find the device busy.
    previewTimer.Stop();
    reloadTimer.Stop();
    ui.SetUiBusy(true);
    ProfileOwner owner = ProfileState();
    if (makeActive) SaveActiveProfileSetting(owner, profile);
    RefreshBlockImages();
    ApplyRepeatSettings(profile);
    // Blocks go out only after begin-write is acknowledged. The flag is cleared at that point, so
    // only settings changes reported during this write cause a resend.
    if (supported && KeyboardCommand(kbd::kCmdBeginWrite)) {
        settingsChangedDuringWrite = false;
        WriteChangedBlocks(TheProfileStore()[static_cast<size_t>(profile)], force);
    }
    // The guard keeps the count from going below zero.
    if (writeNesting != 0) --writeNesting;
    if (writeNesting == 0) KeyboardCommand(kbd::kCmdStateRequest);
    // Profiles are saved and the preview state is cleared whether or not the blocks were written.
    SaveProfiles(owner, -1);
    previewActive = false;
    previewPending = 0;
    ui.SetUiBusy(false);
}

// Blocks go in a fixed order: settings, colour map, then each key block. A failure stops the rest,
// which stay NotTried and leave their shadow unchanged. Example: settings Written and map Failed
// leaves every key NotTried; the settings shadow takes the record's bytes and the map's shadow
// checksum is spoiled.
void TClassDevice5294::WriteChangedBlocks(const ProfileRecord& record, bool force) {
    DeviceImage& shadow = TheDeviceImage();
    // A block the keyboard holds with a wrong checksum counts as different, or a damaged
    // image that was not adopted would never be mended.
    auto write = [&](std::span<const uint8_t> block, std::span<const uint8_t> held, int address,
                     bool settingsKind) {
        // With force, the comparison is skipped, so every block is written.
        if (!force && BlockSealed(held) && std::ranges::equal(block, held)) return Outcome::Same;
        return WriteBlock(address, static_cast<int>(block.size()), block.data(), settingsKind)
                   ? Outcome::Written
                   : Outcome::Failed;
    };
    const auto settingsBlock = BytesOf(record.settingsBlock);
    const auto colourMap = BytesOf(record.colourMap);

    Outcome settings =
        write(settingsBlock, BytesOf(shadow.settingsBlock), DeviceImage::kSettingsAddress, true);
    Outcome map = Outcome::NotTried;
    Outcome keys[kMacroKeyCount] = {Outcome::NotTried, Outcome::NotTried, Outcome::NotTried,
                                    Outcome::NotTried};
    if (settings != Outcome::Failed) {
        map = write(colourMap, BytesOf(shadow.colourMap), DeviceImage::kColourMapAddress, true);
        for (int k = 0; map != Outcome::Failed && k < kMacroKeyCount; ++k) {
            const size_t i = static_cast<size_t>(k);
            keys[k] = write(BytesOf(record.keyBlockImages[i]), BytesOf(shadow.keyBlockImages[i]),
                            DeviceImage::kKeyBlocksAddress + KeyBlockImage::kSize * k, false);
            if (keys[k] == Outcome::Failed) break;
        }
        // The keyboard changed its settings while the write ran: ours go again.
        bool rewritten = true;
        // Each pass clears the flag and tries once to rewrite the settings. On failure, pending
        // events are pumped, and the loop runs again only if the flag was set meanwhile. While
        // terminating, the write is skipped and the loop ends unless the flag comes back.
        while (settingsChangedDuringWrite) {
            settingsChangedDuringWrite = false;
            rewritten = false;
            if (AppTerminating()) continue;
            if (WriteBlock(DeviceImage::kSettingsAddress, settings_block::kBlockSize,
                           settingsBlock.data(), true)) {
                rewritten = true;
                break;
            }
            TheClock().PumpPending();
        }
        // A rewrite that never succeeded counts the whole settings block as failed, so its shadow
        // checksum is spoiled and the next write sends it.
        if (!rewritten) settings = Outcome::Failed;
    }
    // End-write is sent whatever the outcomes were. It pairs with the begin-write acknowledged in
    // WriteProfile.
    KeyboardCommand(kbd::kCmdEndWrite);
    RefreshLedView(true);
    // The shadow learns the outcomes only after the exchange ends and the picture has been
    // repainted from colours read back.
    for (int k = 0; k < kMacroKeyCount; ++k) {
        const size_t i = static_cast<size_t>(k);
        UpdateShadow(MutableBytesOf(shadow.keyBlockImages[i]), BytesOf(record.keyBlockImages[i]),
                     keys[k]);
    }
    UpdateShadow(MutableBytesOf(shadow.settingsBlock), settingsBlock, settings);
    UpdateShadow(MutableBytesOf(shadow.colourMap), colourMap, map);
}

// Part 0 asks for the settings block and part 1 for the colour map. Other values add nothing but
// still send what is pending. A part asked for during a firmware update returns before its bit is
// set, and the timer's retry asks for part 0. Example: part 1 makes previewPending 2.
void TClassDevice5294::PreviewUpdate(int part) {
    if (!supported) return;
    if (TheFirmwareUpdate().updating) {
        RestartTimer(previewTimer, true);
        return;
    }
    if (part == 0 || part == 1) previewPending |= static_cast<uint8_t>(1 << part);
    // A feature command in flight counts too: a colour map sent now would have to wait for
    // it, and it cannot end while this call runs.
    if (busy || featureExchangeBusy) {
        RestartTimer(previewTimer, true);
        return;
    }
    ProfileRecord& edited = EditedProfile();
    if (KeyboardCommand(kbd::kCmdPreviewBegin)) {
        // Each bit is cleared before its send, whatever the send returns.
        if (previewPending & 1) {
            previewPending &= static_cast<uint8_t>(~1);
            WriteBlock(DeviceImage::kSettingsAddress, settings_block::kBlockSize,
                       edited.settingsBlock.data(), true);
        }
        if (previewPending & 2) {
            previewPending &= static_cast<uint8_t>(~2);
            // One colour map exists, whatever number the settings block names.
            FeatureCommand(kbd::kFeatPreviewColours.id, edited.colourMap.data(), kColourMapEntries,
                           kColourMapPreviewTries);
        }
    }
    // Preview end, the repaint and previewActive follow even when preview begin was not
    // acknowledged.
    KeyboardCommand(kbd::kCmdPreviewEnd);
    RefreshLedView(true);
    previewActive = true;
}

// With keepUi, the UI is not locked and the keyboard's image is not read back; only the preview
// stop is sent.
void TClassDevice5294::PreviewEnd(bool keepUi) {
    if (!supported) return;
    if (TheFirmwareUpdate().updating) {
        RestartTimer(previewTimer, true);
        return;
    }
    if (!previewActive) return;
    KeyboardUi& ui = Ui();
    if (!keepUi) ui.SetUiBusy(true);
    // Waits for the command in flight so that the preview stop is not sent over it.
    WaitWhileBusy(*this);
    if (KeyboardCommand(kbd::kCmdPreviewStop) && !keepUi) AdoptOrRewrite();
    previewPending = 0;
    if (!keepUi) ui.SetUiBusy(false);
}

void TClassDevice5294::ReloadFromKeyboard() {
    if (!supported) return;
    // Deferred through reloadTimer; OnReloadTimer stops it and calls here again.
    if (busy || TheFirmwareUpdate().updating) {
        RestartTimer(reloadTimer, true);
        return;
    }
    AdoptOrRewrite();
    Ui().RefreshPages();
}

void TClassDevice5294::RestoreFactoryProfile() {
    if (KeyboardPicture* picture = Ui().Picture()) picture->UnselectKeys();
    // The edited slot is rebuilt from defaults and saved before the keyboard is reset. The reset
    // is then followed by adopting the keyboard's image or rewriting the active profile.
    BuildDefaultProfile(editProfile);
    ProfileOwner owner = ProfileState();
    SaveProfiles(owner, editProfile);
    ResetKeyboardProfile();
    Ui().RefreshPages();
}

void TClassDevice5294::ResetKeyboardProfile() {
    if (!supported) return;
    KeyboardUi& ui = Ui();
    ui.SetUiBusy(true);
    WaitWhileBusy(*this);
    // The image is read back only if the factory reset is acknowledged.
    if (KeyboardCommand(kbd::kCmdFactoryReset)) AdoptOrRewrite();
    ui.SetUiBusy(false);
}

void TClassDevice5294::DiscardEdits(bool keepFiles) {
    StopLedTimer();
    // Restores the repeat values saved by the last ApplyRepeatSettings without storing them. A
    // negative saved value means none, so nothing is restored.
    if (savedRepeatDelay >= 0 && savedRepeatSpeed >= 0)
        SetRepeat(savedRepeatDelay, savedRepeatSpeed, false);
    if (!keepFiles) {
        ProfileOwner owner = ProfileState();
        LoadProfiles(owner, -1);
        // selectingProfile keeps OnProfileSelected from starting a preview while the active
        // profile is reselected.
        selectingProfile = true;
        SelectProfile(activeProfile);
        selectingProfile = false;
        if (KeyboardPicture* picture = Ui().Picture()) picture->UnselectKeys();
    }
    // keepFiles doubles as keepUi: kept edits end the preview without reading the keyboard back.
    PreviewEnd(keepFiles);
}

void TClassDevice5294::ApplyProfile(bool makeHome) {
    // The edited profile becomes the home profile before it is written as the active one.
    if (makeHome) homeProfile = editProfile;
    WriteProfileToKeyboard(true, false);
}

void TClassDevice5294::OnProfileSelected(int) {
    paintFlags = 0;
    Ui().RefreshPages();
    // A user's selection previews part 0, the settings block. The reselection in DiscardEdits
    // previews nothing.
    if (!selectingProfile) PreviewUpdate(0);
}

void TClassDevice5294::ActivateProfile(bool) {
    // With the device neither present nor open, the LED timer stops and nothing is sent.
    if (!IsPresent() && !IsOpen()) {
        StopLedTimer();
        return;
    }
    SelectProfile(activeProfile);
    KeyboardCommand(kbd::kCmdStateRequest);
    StartLedTimer();
}

void TClassDevice5294::ApplyRepeatSettings(int profile) {
    const ProfileRecord& record =
        TheProfileStore()[static_cast<size_t>(std::clamp(profile, 0, kProfileCount - 1))];
    // The values are kept so that DiscardEdits can restore them later.
    savedRepeatDelay = record.RepeatDelay();
    savedRepeatSpeed = record.RepeatSpeed();
    SetRepeat(savedRepeatDelay, savedRepeatSpeed, true);
}

void TClassDevice5294::SetRepeat(int delay, int speed, bool store) {
    // Neither value changes while the device is closed or unsupported.
    if (!IsOpen() || !supported) return;
    SetWindowsRepeatDelay(delay, store);
    SetWindowsRepeatSpeed(speed, store);
}

void TClassDevice5294::RefreshLedView(bool readColours) {
    KeyboardPicture* picture = Ui().Picture();
    // Without a picture or a valid LED layout, nothing is painted.
    if (!picture || !ledLayoutValid) return;
    // The timer pauses for the repaint and restarts only if it was running, so a stopped timer
    // stays stopped.
    const bool ran = ledTimer.IsActive();
    ledTimer.Stop();
    const int opacity = LedOpacity(EditedProfile().settingsBlock[settings_block::kBrightness]);
    // If a colour read was asked for and fails, keys and indicators keep their old paint, but the
    // picture is still redrawn.
    if (!readColours ||
        ReadFeature(kbd::kFeatLedColours.id, ledLayout.colours.data(), ledLayout.ColourBytes())) {
        for (int key = 0; key < LedLayout::kKeyNames; ++key) {
            const int position = ledLayout.KeyPosition(key);
            // Keys without an LED position, shown by a negative value, are skipped.
            if (position >= 0) picture->PaintKey(key, ledLayout.LedColour(position), opacity);
        }
        for (int i = 0; i < LedLayout::kIndicators; ++i)
            picture->PaintIndicator(i, ledLayout.IndicatorLit(i) ? kIndicatorLitColour : 0,
                                    kIndicatorOpacity);
    }
    picture->Redraw();
    if (ran) ledTimer.Start();
}

int TClassDevice5294::MapPageIndex(int index) {
    if (KeyboardPicture* picture = Ui().Picture()) picture->UnselectKeys();
    // The index comes back unchanged.
    StartLedTimer();
    return index;
}

void TClassDevice5294::OnPageShown(int index) {
    KeyboardUi& ui = Ui();
    // Pages 0 and 2 leave the keys unselectable and page 1 refreshes the backlight page. Any other
    // index returns without a redraw.
    switch (index) {
        case 0:
            ui.PlaceRepeatTestField();
            MakeKeysUnselectable();
            break;
        case 1: ui.RefreshBacklightPage(); break;
        case 2: MakeKeysUnselectable(); break;
        default: return;
    }
    if (KeyboardPicture* picture = ui.Picture()) picture->Redraw();
}

void TClassDevice5294::MakeKeysUnselectable() {
    // Paint flags are cleared along with the keys' selection.
    paintFlags = 0;
    if (KeyboardPicture* picture = Ui().Picture()) picture->SetKeysSelectable(false);
}

void TClassDevice5294::RestartLedRefresh() {
    RestartTimer(ledTimer, false);
}

void TClassDevice5294::OnPreviewTimer() {
    // Stopped first so that the retry runs once; PreviewUpdate restarts the timer if it is still
    // blocked.
    previewTimer.Stop();
    PreviewUpdate(0);
}

void TClassDevice5294::OnReloadTimer() {
    reloadTimer.Stop();
    ReloadFromKeyboard();
}

void TClassDevice5294::LedConditionsChanged() {
    // Both conditions are needed: the device's own switch and the window's answer. A timer already
    // running is left as it is.
    if (ledEnabled && Ui().LedViewPossible(*this)) {
        if (!ledTimer.IsActive()) ledTimer.Start();
    } else {
        ledTimer.Stop();
    }
}

void TClassDevice5294::StartLedTimer() {
    ledEnabled = true;
    // Stopped first so that LedConditionsChanged, which starts only an inactive timer, starts it
    // anew.
    ledTimer.Stop();
    LedConditionsChanged();
}

void TClassDevice5294::StopLedTimer() {
    ledEnabled = false;
    ledTimer.Stop();
}

// Three outcomes: the timer stops when the view is impossible; the view refreshes when every
// condition holds, including the left mouse button not held; otherwise an active timer is
// restarted to try again.
void TClassDevice5294::OnLedTimer() {
    KeyboardUi& ui = Ui();
    if (!ui.LedViewPossible(*this)) {
        // Nothing can want the view before the window changes, and it says when it does.
        ledTimer.Stop();
    } else if (!AppTerminating() && ledTimer.IsActive() && !TheFirmwareUpdate().updating &&
               ui.LedViewWanted(*this) && ui.Picture() && !IsKeyDown(kVkLButton)) {
        RefreshLedView(true);
    } else if (ledTimer.IsActive()) {
        RestartTimer(ledTimer, false);
    }
}

}  // namespace z310
