#pragma once

#include "device/class_device.h"
#include "model/profile_store.h"

namespace z310 {

// The Z310 keyboard.
class TClassDevice5294 : public TClassDevice {
public:
    TClassDevice5294();
    ~TClassDevice5294() override;

    void OnConnected() override;
    bool OnInputReport(int reportId, const uint8_t* data, int size) override;
    void ResetFirmwareInfo() override;
    int BootCommandReportId() const override { return 6; }
    int BootDataReportId() const override { return 5; }
    int OutputReportId() const override;
    bool MatchHidDevice(const HidDevice& device) const override;
    bool IsForeignProfileFile(const QString& path) override;
    bool TransferProfileFile(bool import, int profile, const QString& path) override;
    MacroRecord* MacroKeyRecord(int key, int profile) override;
    Utf16Field LaunchPathOf(int key, int* outKey, int profile) override;
    Utf16Field SendTextOf(int key, int* outKey, int profile) override;
    Utf16Field ProfileNameOf(int profile, Utf16Field* outProgramPath) override;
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

    bool selectingProfile = false;
};

// The one keyboard object, or none.
TClassDevice5294* TheKeyboard();

}  // namespace z310
