// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "shell/registry.h"

#include "base/clock.h"
#include "base/folders.h"
#include "base/le.h"
#include "base/plain_message.h"
#include "base/text.h"
#include "base/wait.h"
#include "device/class_device5294.h"
#include "device/hid_link.h"
#include "lang/language.h"
#include "lang/own_texts.h"
#include "model/light_sync.h"
#include "platform/hid_transport.h"
#include "platform/key_codes.h"
#include "shell/shell_state.h"
#include "shell/shell_view.h"

namespace z310 {

namespace {
// Count of page tabs in the view.
constexpr int kPageButtons = 4;
// The foreground wait checks up to 101 times, 10 ms apart, so it lasts about a second.
constexpr int kForegroundChecks = 101;
constexpr int kForegroundPauseMs = 10;

// Takes a 0-based index: 0 gives "Page1".
QString PageButtonName(int i) {
    return QStringLiteral("Page%1").arg(i + 1);
}
// The name a page button takes while its page does not exist, so lookups miss it.
QString RemovedPageName(int i) {
    return FormatText("[Kuv-Remove-Page-%d]", i);
}
}  // namespace

// Function-local statics are created on first use and shared by every caller.
ShellState& Shell() {
    static ShellState state;
    return state;
}

DeviceRegistry& Registry() {
    static DeviceRegistry registry;
    return registry;
}

// An out-of-range profile gives an empty string; otherwise language text 86 is followed by the
// 1-based number, so profile 0 ends in "1".
QString ProfileLabel(int profile) {
    if (profile < 0 || profile >= TClassDevice::kProfileCount) return QString();
    return LanguageText(86) + QString::number(profile + 1);
}

DeviceRegistry::DeviceRegistry() = default;

DeviceRegistry::~DeviceRegistry() = default;

// Refused once DEVICE_MAX_COUNT devices are held. The device is given the current interface before
// it is stored, so it must not be null.
bool DeviceRegistry::Add(std::unique_ptr<TClassDevice> device) {
    if (count_ >= DEVICE_MAX_COUNT) return false;
    device->SetUi(keyboardUi_);
    devices_[static_cast<size_t>(count_++)] = std::move(device);
    return true;
}

// Devices added later receive the interface in Add.
void DeviceRegistry::SetKeyboardUi(KeyboardUi* ui) {
    keyboardUi_ = ui;
    for (int i = 0; i < count_; ++i) devices_[static_cast<size_t>(i)]->SetUi(ui);
}

// Starts from an empty registry. Demo mode is passed to each device once all are added.
bool DeviceRegistry::CreateDevices() {
    DestroyDevices();
    Add(std::make_unique<TClassDevice5294>());
    if (count_ <= 0) {
        ShowPlainMessage(QStringLiteral("deviceMaxCount <= 0"));
        return false;
    }
    if (count_ > DEVICE_MAX_COUNT) {
        ShowPlainMessage(QStringLiteral("deviceMaxCount > DEVICE_MAX_COUNT!!"));
        return false;
    }
    for (int i = 0; i < count_; ++i) {
        TClassDevice* d = Device(i);
        if (!d) return false;
        if (Shell().DemoMode) d->SetDemoMode(true);
    }
    return true;
}

// Resets every slot, not only the first count_ ones.
void DeviceRegistry::DestroyDevices() {
    for (auto& d : devices_) d.reset();
    count_ = 0;
}

TClassDevice* DeviceRegistry::Device(int index) const {
    return index >= 0 && index < count_ ? devices_[static_cast<size_t>(index)].get() : nullptr;
}

bool DeviceRegistry::AnyUsable(bool requireSync) const {
    for (int i = 0; i < count_; ++i)
        if (Device(i)->IsUsable(requireSync)) return true;
    return false;
}

// The union of kind bits from usable devices that take part in light sync; 0 when there are none.
int DeviceRegistry::LightSyncKindMask() const {
    int mask = 0;
    for (int i = 0; i < count_; ++i)
        if (Device(i)->IsUsable(false) && Device(i)->TakesPartInLightSync())
            mask |= Device(i)->LightSyncKinds();
    return mask;
}

void DeviceRegistry::ReadAheadPictures(bool on) {
    if (view_) view_->ReadAheadPictures(on);
    for (int i = 0; i < count_; ++i) Device(i)->ReadAheadPage(on);
}

// Does nothing before devices have started or while the program ends. wasOpen is taken before
// polling, which is what tells a first connection from a later one.
void DeviceRegistry::HandleDeviceChange() {
    ShellState& shell = Shell();
    if (!shell.DevicesStarted || AppTerminating()) return;
    bool wasOpen = false;
    for (int i = 0; i < count_; ++i) wasOpen = wasOpen || Device(i)->IsOpen();

    // A first connection shows the window once the keyboard is synchronised: its pictures
    // are read on another thread meanwhile. What the show did not take is let go after.
    class ReadAhead {
    public:
        // The guard object turns read-ahead on only for a first connection that will show the
        // window, and turns it off again on every return path.
        ReadAhead(DeviceRegistry& registry, bool on) : registry_(on ? &registry : nullptr) {
            if (registry_) registry_->ReadAheadPictures(true);
        }
        ~ReadAhead() {
            if (registry_) registry_->ReadAheadPictures(false);
        }

    private:
        DeviceRegistry* registry_;
    } readAhead(*this, !wasOpen && shell.ShowOnFirstConnect && view_);

    bool anyLost = false, anyConnected = false;
    int firstNew = -1;
    // Poll results: a negative value means the device was lost, a positive one means it connected.
    // firstNew becomes the lowest index that connected and is now open.
    for (int i = 0; i < count_; ++i) {
        const int rc = Device(i)->Poll();
        if (rc < 0) anyLost = true;
        if (rc > 0) {
            anyConnected = true;
            if (firstNew < 0 && Device(i)->IsOpen()) firstNew = i;
        }
    }

    ReportUnopenable();
    if (AnyUsable(false)) {
        // When a device was lost and the current one can no longer be selected, the next usable
        // device is selected.
        if (anyLost && !SelectDevice(currentDevice, false)) SelectNextDevice();
        if (anyConnected) {
            UpdateTrayState();
            if (wasOpen) {
                const bool updating = view_ && view_->FirmwareUpdating();
                // With the window already up, the newly connected device, or the current one
                // during a firmware update, has its profile activated without showing.
                if (updating || (firstNew >= 0 && firstNew != currentDevice)) {
                    TClassDevice* target = firstNew >= 0 ? Device(firstNew) : Current();
                    if (target) target->ActivateProfile(false);
                }
                RefreshDeviceCaptions();
            } else {
                // On a first connection the new device is selected and the window is shown if
                // asked. The flag is cleared so later connections do not show it again.
                if (firstNew >= 0) SelectDevice(firstNew, false);
                ShowMainWindow(shell.ShowOnFirstConnect, true);
                shell.ShowOnFirstConnect = false;
            }
        }
        SendHeartbeats();
        // Switching by program is wanted exactly while some device is usable.
        shell.ShellHookWanted = true;
    } else {
        shell.ShellHookWanted = false;
        UpdateTrayState();
        if (view_) view_->CloseWindow();
    }
    // The update count and light-sync kinds are refreshed only when something connected or was
    // lost.
    if (!anyConnected && !anyLost) return;
    if (view_) {
        view_->RecountUpdates();
        view_->SetLightSyncKinds(LightSyncKindMask());
    }
}

// Warns about devices not checked out whose open failed with permission denied, at most once per
// path for the life of the registry, naming the first device that is not open and matches the
// device.
void DeviceRegistry::ReportUnopenable() {
    HidTransport* transport = TheHidTransport();
    if (!transport) return;
    for (HidDevice* hid : transport->Devices()) {
        if (hid->IsCheckedOut() || hid->OpenError() != HidOpenError::PermissionDenied) continue;
        const QString path = hid->Identity().path;
        if (reportedPaths_.contains(path)) continue;
        for (int i = 0; i < count_; ++i) {
            if (Device(i)->IsOpen() || !Device(i)->MatchHidDevice(*hid)) continue;
            reportedPaths_ << path;
            ShowPlainMessage(FormatText(
                "The %s keyboard at %s cannot be opened: permission denied.\n"
                "Install the udev rule 69-corvanta-z310.rules (sudo cmake --install build), "
                "reload the rules and plug the keyboard in again.",
                Device(i)->ModelName().toUtf8().constData(), path.toUtf8().constData()));
            break;
        }
    }
}

// Routing stops at the first device that takes the report.
void DeviceRegistry::HandleInputReport(HidDevice* hid, int reportId, const uint8_t* data,
                                       int size) {
    if (!Shell().DevicesStarted || AppTerminating()) return;
    for (int i = 0; i < count_; ++i)
        if (Device(i)->RouteInputReport(hid, reportId, size, data)) return;
}

void DeviceRegistry::UpdateTrayState() {
    if (view_) view_->SetTrayPlugged(AnyUsable(true));
}

// Fails for a missing device or one not usable with synchronisation. Page buttons are relabelled
// only on a change or when forced; the menu and captions are refreshed every time.
bool DeviceRegistry::SelectDevice(int index, bool force) {
    TClassDevice* d = Device(index);
    if (!d || !d->IsUsable(true)) return false;
    bool changed = false;
    if (force || index != currentDevice) {
        currentDevice = index;
        RelabelPageButtons();
        changed = true;
    }
    RefreshProfileMenu();
    RefreshDeviceCaptions();
    if (changed && view_) view_->ShowPage(d->activePage);
    return true;
}

// The index wraps in both directions: with 3 devices, starting at 0 with step -1 gives
// ((0-1)%3+3)%3 = 2. Each index is tried once, the current one last.
bool DeviceRegistry::SelectStepping(int step) {
    int index = currentDevice;
    for (int tries = 0; tries < count_; ++tries) {
        index = ((index + step) % count_ + count_) % count_;
        if (SelectDevice(index, false)) return true;
    }
    return false;
}

// The count check prevents a modulo by zero when no devices are held.
bool DeviceRegistry::SelectNextDevice() {
    return count_ > 0 && SelectStepping(1);
}

bool DeviceRegistry::SelectPreviousDevice() {
    return count_ > 0 && SelectStepping(-1);
}

// Example: 3 pages plus light sync gives n = 4; if PageCaption(3) is negative, n drops to 3 and
// button 3 takes its removed-page name.
void DeviceRegistry::RelabelPageButtons() {
    TClassDevice* d = Current();
    if (!view_ || !d) return;
    for (int i = 0; i < kPageButtons; ++i) view_->SetVisible(PageButtonName(i), false);
    int n = d->PageTable(nullptr) + (d->TakesPartInLightSync() ? 1 : 0);
    n = std::min(n, kPageButtons);
    // A slot without a page of its own would show a tab captioned "[???]" that does nothing.
    while (n > 0 && d->PageCaption(n - 1) < 0) --n;
    for (int i = 0; i < kPageButtons; ++i) {
        // A button carries either its page name or the removed-page name.
        const QString name = i < n ? PageButtonName(i) : RemovedPageName(i);
        // Renames from the opposite name to the wanted one, so a lookup by page name finds only
        // live tabs.
        view_->RenameElement(i < n ? RemovedPageName(i) : PageButtonName(i), name);
        if (i < n) view_->SetVisible(name, true);
        // The caption is set on hidden buttons too.
        view_->SetCaption(name, LanguageText(d->PageCaption(i)));
    }
    view_->ClearHotElement();
}

// An invalid index falls back to the current device, and a negative profile selects the device's
// edited profile again.
void DeviceRegistry::SwitchProfile(int profile, int deviceIndex) {
    TClassDevice* d = Device(deviceIndex);
    if (!d) d = Current();
    if (!d) return;
    if (profile < 0) profile = d->editProfile;
    d->SelectProfile(profile);
    RefreshProfileMenu();
}

// Without a current device, -1 is passed as the edited profile and the profile-select caption is
// empty.
void DeviceRegistry::RefreshProfileMenu() {
    TClassDevice* d = Current();
    if (!view_) return;
    QStringList captions;
    for (int j = 0; j < TClassDevice::kProfileCount; ++j)
        captions << MenuCaptionOf(ProfileLabel(j));
    const int edited = d ? d->editProfile : -1;
    view_->SetProfileMenu(captions, edited);
    view_->SetCaption(QStringLiteral("Profile Select"), ProfileLabel(edited));
}

// ShowInProgress blocks re-entry while transfers and the foreground wait run events. When show is
// false, the window keeps its current visibility.
void DeviceRegistry::ShowMainWindow(bool show, bool refresh) {
    ShellState& shell = Shell();
    if (!shell.DevicesStarted || AppTerminating() || shell.ShowInProgress || !view_ ||
        !view_->ConfigEnabled())
        return;
    shell.ShowInProgress = true;
    if (!show) show = view_->WindowVisible();
    view_->HideTransientParts();
    for (int i = 0; i < count_; ++i) Device(i)->HidePages();
    if (AnyUsable(false)) {
        bool alreadyShown = true;
        // A full refresh, done when asked or when the window is hidden, activates each device's
        // profile and forces the current device to be selected again. If that fails, the next
        // device is taken.
        if (refresh || !view_->WindowVisible()) {
            if (!show && view_->WindowVisible()) view_->HideWindow();
            for (int i = 0; i < count_; ++i) Device(i)->ActivateProfile(show);
            if (SelectDevice(currentDevice, true)) {
                alreadyShown = view_->WindowVisible();
            } else {
                SelectNextDevice();
                alreadyShown = false;
            }
            // An exit request that came during the transfers: no window for a program that ends.
            if (AppTerminating()) {
                shell.ShowInProgress = false;
                return;
            }
        } else if (TClassDevice* d = Current()) {
            // The window stays as it is (shown, or minimised): it comes back on its page.
            view_->ShowPage(d->activePage);
        }
        if (show) {
            view_->ShowWindow();
            if (!alreadyShown) {
                // Pumps events until the window comes to the front or about a second passes, and
                // gives up if the program ends or no device is usable.
                for (int check = 0; check < kForegroundChecks && !view_->IsForeground(); ++check) {
                    WaitPumping(kForegroundPauseMs);
                    if (AppTerminating() || !AnyUsable(false)) {
                        shell.ShowInProgress = false;
                        return;
                    }
                }
                SelectDevice(currentDevice, false);
            }
        }
        SendHeartbeats();
    }
    shell.ShowInProgress = false;
}

// Device switching controls are enabled only with more than one synchronised device. The firmware
// text is "---" without a usable device, and the virtual-device text when the device is usable but
// not open and no firmware update is running.
void DeviceRegistry::RefreshDeviceCaptions() {
    if (!view_ || !view_->HasMainSkin()) return;
    int usable = 0;
    for (int i = 0; i < count_; ++i)
        if (Device(i)->IsUsable(true)) ++usable;
    TClassDevice* d = Current();
    QString firmware = QStringLiteral("---");
    if (d && d->IsUsable(true)) {
        firmware = VersionText(d->firmwareVersion);
        if (!d->IsOpen() && !view_->FirmwareUpdating())
            firmware = QStringLiteral("(Virtual Device)");
    }
    const bool present = d && d->IsUsable(true);
    if (d) {
        view_->SetCaption(QStringLiteral("Page Caption"), LanguageText(d->PageHint(d->activePage)));
        view_->SetCaption(QStringLiteral("Device Caption1"), d->ModelName());
        view_->SetCaption(QStringLiteral("Device Caption"),
                          present ? d->ModelName() : OwnLanguageText(OwnText::NoKeyboard));
        view_->SetCaption(QStringLiteral("Device Select Popup"), d->ModelName(),
                          d->supported ? kKeepColour : 0x0000FF);
    }
    view_->SetCaption(QStringLiteral("SW/FW Version"),
                      FormatText("%s: %s, FW: %s", Shell().DemoMode ? "DEMO-SW" : "SW",
                                 Z310_VERSION, firmware.toUtf8().constData()));
    view_->SetCaption(QStringLiteral("HW Version"),
                      FormatText("FW: %s", firmware.toUtf8().constData()),
                      d && d->supported ? 0xFFFFFF : 0x0000FF);
    view_->SetEnabled(QStringLiteral("Next Device Page"), usable > 1);
    view_->SetEnabled(QStringLiteral("Prev Device Page"), usable > 1);
    view_->SetEnabled(QStringLiteral("Device Select Popup"), usable > 1);
    view_->SetEnabled(QStringLiteral("Light Sync"), present && d->TakesPartInLightSync());
    view_->RefreshUpdateButton();
    if (!d) return;
    view_->SetPicture(QStringLiteral("Device Image"), SkinFolder() + d->DeviceImageFile());
    QString notSupported;
    if (!present)
        notSupported = OwnLanguageText(OwnText::NoKeyboardHowTo);
    else if (!d->supported)
        notSupported = LanguageText(265);
    else if (d->IsOpen() && d->hardwareFault)
        notSupported = LanguageText(284);
    else
        notSupported = view_->StandingNotice();
    view_->SetCaption(QStringLiteral("Not Support Caption"), notSupported);
}

// A valid index sends the clock to that device only; any other index sends it to all. The
// heartbeat timer then restarts, so the next beat comes a full interval later.
void DeviceRegistry::SendHeartbeats(int index) {
    if (TClassDevice* d = Device(index)) {
        d->SendClock();
    } else {
        for (int i = 0; i < count_; ++i) Device(i)->SendClock();
    }
    if (!heartbeat_) return;
    heartbeat_->SetInterval(kHeartbeatIntervalMs);
    RestartTimer(*heartbeat_, false);
}

// A negative kindBit selects every kind, otherwise only that bit: kindBit 2 gives selection 4. A
// device sharing no kind with the record gets a null record. The count of devices is returned
// whether or not any took part.
int DeviceRegistry::SendLightSync(const uint8_t* record, int mode, int flag, int kindBit) {
    const uint32_t selection = kindBit < 0 ? 0xFFFFFFFFu : 1u << kindBit;
    const uint32_t recordKinds = record ? GetLe32(record + light_sync::kKindMask) : 0;
    for (int i = 0; i < count_; ++i) {
        TClassDevice* d = Device(i);
        const auto kinds = static_cast<uint32_t>(d->LightSyncKinds());
        if (!d->IsUsable(false) || !d->TakesPartInLightSync() || !(kinds & selection)) continue;
        if (!record || (recordKinds & kinds))
            d->ApplyLightSync(record, mode, flag);
        else
            d->ApplyLightSync(nullptr, 0, 0);  // takes it out of the synchronisation
    }
    return count_;
}

}  // namespace z310
