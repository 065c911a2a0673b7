// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The main window's side of a firmware update: the check, the question, and the flasher's
// progress on the caller's skin.
#include <QLineEdit>

#include "app/main_window.h"
#include "base/text.h"
#include "device/class_device5294.h"
#include "device/firmware_carried.h"
#include "device/firmware_flasher.h"
#include "device/firmware_image.h"
#include "device/status_target.h"
#include "lang/language.h"
#include "platform/instance_channel.h"
#include "shell/program_switch.h"
#include "shell/registry.h"
#include "skin/skin.h"
#include "update/update_host.h"
#include "update/update_window.h"
#include "widgets/control_factory.h"
#include "widgets/hint_dialog.h"

namespace z310 {

namespace {

// Where the flasher's texts and progress go: a caption and a percentage bar of a skin.
class SkinStatusTarget final : public StatusTarget {
public:
    // Caption and progress name controls of the skin; with a null skin every call is ignored and
    // only the maximum is remembered.
    SkinStatusTarget(TSkin* skin, QString caption, QString progress)
        : skin_(skin), caption_(std::move(caption)), progress_(std::move(progress)) {}
    void ShowStatusText(int textIndex) override {
        if (skin_) skin_->SetText(caption_, LanguageText(textIndex));
    }
    void SetProgressRange(int minimum, int maximum, int value) override {
        maximum_ = maximum;
        if (skin_) skin_->SetPercentRange(progress_, minimum, maximum, value);
    }
    void SetProgressPosition(int value) override {
        if (skin_) skin_->SetPercentValue(progress_, value);
    }
    // Fills the bar to the maximum of the last SetProgressRange, or to 100 when no range was ever
    // set.
    void EndProgress() override { SetProgressPosition(maximum_); }

private:
    TSkin* skin_;
    QString caption_;
    QString progress_;
    int maximum_ = 100;
};

// Lets the update window reach the device registry and this main window through the UpdateHost
// calls alone.
class ShellUpdateHost final : public UpdateHost {
public:
    explicit ShellUpdateHost(TForm1& form) : form_(form) {}
    int DeviceCount() const override { return Registry().Count(); }
    TClassDevice* Device(int index) const override { return Registry().Device(index); }
    TClassDevice* CurrentDevice() const override { return Registry().Current(); }
    // Only a TClassDevice5294 can report an updatable firmware; any other device class answers
    // false.
    bool CanUpdateFirmware(const TClassDevice& device) const override {
        const auto* k = dynamic_cast<const TClassDevice5294*>(&device);
        return k && k->CanUpdateFirmware();
    }
    void SetUpdateCount(int count) override { form_.SetUpdateCount(count); }
    int RunFirmwareUpdate(TClassDevice& device, QLineEdit* edit, bool confirm,
                          const QString& caption, const QString& progress, TSkin* skin) override {
        auto* k = dynamic_cast<TClassDevice5294*>(&device);
        // Another device class gets 1, the same code as a check, a refusal or a flash that did not
        // succeed.
        return k ? form_.RunFirmwareUpdate(*k, edit, confirm, caption, progress, skin) : 1;
    }
    QRect Bounds() const override { return form_.geometry(); }
    // No game may switch the profile under the update window.
    void ModalOpened(QWidget* window) override {
        // ModalClosed undoes these steps in reverse order, so the modal counter and the hook state
        // stay paired.
        IncrementModalWindows();
        HideOverlayControls(window);
        if (ProgramSwitch* s = form_.AutoSwitch()) s->SetShellHookActive(false, false);
    }
    void ModalClosed() override {
        if (ProgramSwitch* s = form_.AutoSwitch()) s->SetShellHookActive(true, false);
        DecrementModalWindows();
    }

private:
    TForm1& form_;
};

}  // namespace

std::unique_ptr<UpdateHost> MakeUpdateHost(TForm1& form) {
    return std::make_unique<ShellUpdateHost>(form);
}

void TForm1::RecountUpdates() {
    if (update_) update_->RecountUpdates();
}

// Returns 0 only when the flash ran and succeeded; no available update, a refused question or a
// failed flash all give 1. The edit is disabled for the whole call and is enabled and focused
// again on every path.
int TForm1::RunFirmwareUpdate(TClassDevice5294& device, QLineEdit* edit, bool confirm,
                              QString caption, QString progress, TSkin* skin) {
    // Without a skin the control names are cleared; with a skin and neither name given, the
    // default controls are used, while a single given name is kept as it is.
    if (!skin) {
        caption.clear();
        progress.clear();
    } else if (caption.isEmpty() && progress.isEmpty()) {
        caption = QStringLiteral("Update FW State Caption");
        progress = QStringLiteral("Update FW ProgressBar");
    }
    if (edit) edit->setEnabled(false);
    FirmwareBuffer image;
    int version = -1;
    int result = 1;
    if (CheckFirmwareUpdate(device, image, &version)) {
        if (edit) {
            // With confirm the edit shows the model name followed by the offered version,
            // otherwise the device's firmware name.
            edit->setText(confirm
                              ? device.ModelName() +
                                    FormatText("(V: %s)", VersionText(version).toUtf8().constData())
                              : device.firmwareName);
            // Puts the cursor after the text just set.
            edit->setCursorPosition(static_cast<int>(edit->text().size()));
        }
        const QString question =
            LanguageText(221) +
            FormatText("\n\n(FW: %s)", VersionText(version).toUtf8().constData());
        // Without confirm the flash starts without asking; with it, only the dialog's OK result
        // starts it.
        if (!confirm ||
            hint_->ShowHintDialog(QStringLiteral("skin_message.ini"), question, device.ModelName(),
                                  QString(), EnterAnswer::Cancel) == TFormHint::kResultOk) {
            // A modal window keeps its own lock; the window below it stays as it is.
            const bool lock = ModalWindowsOpen() == 0;
            // When a modal window such as the update window is open, this window is neither
            // disabled nor enabled here.
            if (lock) setEnabled(false);
            if (channel_) channel_->SetBusy(true);
            bool flashed = false;
            {
                SkinStatusTarget status(skin, caption, progress);
                FirmwareUpdateScope scope(device);
                FirmwareFlasher flasher(device, image, &status);
                flashed = flasher.FlashFirmware();
            }
            if (channel_) channel_->SetBusy(false);
            if (lock) setEnabled(true);
            // A flash that failed is no success, whatever ran of it.
            result = flashed ? 0 : 1;
            // An exit held back during the update is carried out once the flash is over, success
            // or not; the flag is cleared before the request.
            if (exitHeld_) {
                exitHeld_ = false;
                RequestExit();
            }
        }
    } else {
        // No update available: only a hint is shown and the result stays 1.
        hint_->ShowHintDialog(QStringLiteral("skin_message_hint.ini"), LanguageText(220),
                              device.ModelName(), QString());
    }
    if (edit) {
        edit->setEnabled(true);
        edit->setFocus();
    }
    return result;
}

}  // namespace z310
