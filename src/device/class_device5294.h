// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "base/clock.h"
#include "device/class_device.h"
#include "device/keyboard_layout.h"
#include "model/profile_store.h"

namespace z310 {

// The Z310 keyboard.
class TClassDevice5294 : public TClassDevice {
public:
    TClassDevice5294();
    ~TClassDevice5294() override;

    void OnDisconnected() override;
    void OnConnected() override;
    bool OnInputReport(int reportId, const uint8_t* data, int size) override;
    void ResetFirmwareInfo() override;
    int BootCommandReportId() const override { return 6; }
    int BootDataReportId() const override { return 5; }
    int OutputReportId() const override;
    bool MatchHidDevice(const HidDevice& device) const override;
    void OnProfileSelected(int index) override;
    int MapPageIndex(int index) override;
    void OnPageShown(int index) override;
    void ActivateProfile(bool show) override;
    void DiscardEdits(bool keepFiles) override;
    void ApplyProfile(bool makeHome) override;
    void RestoreFactoryProfile() override;
    bool IsForeignProfileFile(const QString& path) override;
    bool TransferProfileFile(bool import, int profile, const QString& path) override;
    MacroRecord* MacroKeyRecord(int key, int profile) override;
    Utf16Field LaunchPathOf(int key, int* outKey, int profile) override;
    Utf16Field SendTextOf(int key, int* outKey, int profile) override;
    Utf16Field ProfileNameOf(int profile, Utf16Field* outProgramPath) override;
    void RestartLedRefresh() override;
    int BuildPages(const QString& skinFolder, QWidget* owner, int left, int top) override;
    void ApplyLanguage() override;
    void LedConditionsChanged() override;
    bool IsMouse() const override { return false; }
    QString FirmwareFileCaption() const override { return QStringLiteral("Z310 F/W file"); }
    void DeleteSettingsFiles() override;
    QString DeviceImageFile() const override { return QStringLiteral("Z310/Device_Image.bmp"); }
    QString ModelName() const override { return QStringLiteral("Z310"); }
    int LightSyncKinds() const override { return 1; }
    int MinFirmwareVersion() const override;
    int MaxFirmwareVersion() const override;
    QString ProfileFileExtension() const override { return QStringLiteral(".Z310"); }

    virtual QString ProfileFileCaption() const { return QStringLiteral("Z310 Profile"); }
    virtual bool CanUpdateFirmware() const { return true; }
    virtual int FirmwareKind() const { return 3; }
    virtual QString FirmwareFileMask() const {
        return QStringLiteral("XJ-5294-QB4716D-?\?\?\?\?\?-*.?\?-?\?\?\?-?\?\?\?");
    }
    virtual QString FirmwareIdentity() const { return QStringLiteral("XJ-5294-QB4716D"); }
    virtual bool ParseFirmwareFileName(const QString& name, int* outVersion, int* outTotal) const;

    static QString SettingsFile();
    static QString ProfileFile(int profile);
    // This object's fields as the profile store works on them.
    ProfileOwner ProfileState();

    // The keyboard's exchanges (keyboard_exchange.cpp).
    bool KeyboardCommand(uint8_t command, uint16_t param = 0, const uint8_t* payload = nullptr,
                         int length = 0);
    bool ReadBlock(int address, int count);
    bool WriteBlock(int address, int count, const uint8_t* data, bool settingsKind);
    bool FeatureCommand(int reportId, const uint8_t* data, int length, int tries);
    bool ReadLedLayout();

    // The transfer sequences (transfer.cpp).
    void SynchroniseOnConnect();
    bool ReadDeviceImage();
    void WriteProfileToKeyboard(bool makeActive, bool force);
    // part 0: the settings block, 1: the colour map.
    void PreviewUpdate(int part);
    void PreviewEnd(bool keepUi);
    void ReloadFromKeyboard();
    void ResetKeyboardProfile();
    void RefreshLedView(bool readColours);
    void ApplyRepeatSettings(int profile);
    // The desktop's key repeat, while the keyboard is open and supported.
    void SetRepeat(int delay, int speed, bool store);

    bool selectingProfile = false;
    int writeNesting = 0;
    bool settingsChangedDuringWrite = false;
    // A page refresh reads from the keyboard and so pumps; settings reports that arrive
    // meanwhile ask the running refresh for one more pass instead of nesting another.
    bool refreshingPages = false;
    bool pagesRefreshWanted = false;
    bool previewActive = false;
    uint8_t previewPending = 0;  // bit 0: settings block, bit 1: colour map
    uint8_t paintFlags = 0;
    bool ledLayoutValid = false;
    bool featureExchangeBusy = false;
    int savedRepeatDelay = -1;
    int savedRepeatSpeed = -1;
    LedLayout ledLayout;
    Timer previewTimer{[this] { OnPreviewTimer(); }};
    Timer reloadTimer{[this] { OnReloadTimer(); }};
    // The LED timer is enabled by its owner's steps; it runs only while the view can be wanted.
    bool ledEnabled = false;
    Timer ledTimer{[this] { OnLedTimer(); }};

private:
    void HandleSettingsReport(const uint8_t* settings);
    void HandleReadReply(const uint8_t* data);
    void WriteProfile(int profile, bool makeActive, bool force);
    void WriteChangedBlocks(const ProfileRecord& record, bool force);
    // Takes the keyboard's image, or writes the active profile back when it is not valid.
    void AdoptOrRewrite();
    void MakeKeysUnselectable();
    ProfileRecord& EditedProfile();
    void OnPreviewTimer();
    void OnReloadTimer();
    void OnLedTimer();
    void StartLedTimer();
    void StopLedTimer();
};

// The one keyboard object, or none.
TClassDevice5294* TheKeyboard();

}  // namespace z310
