// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/utf16le.h"
#include "device/page_skin.h"
#include "model/key_assignment.h"

class QWidget;

namespace z310 {

class HidDevice;
class KeyboardUi;

struct PageEntry {
    int caption;  // language-text index of the page tab's caption
    int hint;     // and of its hint
};

// Base of every device object: the link to one HID device, the connection state, the
// firmware bounds and the virtual interface through which the shell drives any device.
class TClassDevice {
public:
    static constexpr int kProfileCount = 5;
    static constexpr int kPageSlots = 4;
    static constexpr int kProgramPathChars = 521;  // 520 characters and a terminator
    static constexpr int kMaxCommandPayload = 251;
    static constexpr int kAckTimeoutMs = 5000;
    static constexpr double kQuietGapMs = 2.0;

    TClassDevice(int vendorId, int productId);
    virtual ~TClassDevice();
    TClassDevice(const TClassDevice&) = delete;
    TClassDevice& operator=(const TClassDevice&) = delete;

    // Virtual interface, in the order of the original virtual table.
    virtual void OnDisconnected() {}
    virtual void OnConnected() {}
    virtual bool OnInputReport(int reportId, const uint8_t* data, int size);
    virtual void ResetFirmwareInfo();
    virtual int BootCommandReportId() const { return 0; }
    virtual int BootDataReportId() const { return 0; }
    virtual int ClockReportId() const { return 0; }
    virtual int OutputReportId() const = 0;
    virtual bool MatchHidDevice(const HidDevice& device) const;
    virtual int MapProfileIndex(int index) { return index; }
    virtual void OnProfileSelected(int) {}
    virtual int MapPageIndex(int index) { return index; }
    virtual void OnPageShown(int) {}
    virtual void ActivateProfile(bool show);
    virtual void DiscardEdits(bool) {}
    virtual void ApplyProfile(bool makeHome);
    virtual void RestoreFactoryProfile() {}
    virtual bool IsForeignProfileFile(const QString&) { return true; }
    virtual bool TransferProfileFile(bool, int, const QString&) { return false; }
    virtual MacroRecord* MacroKeyRecord(int, int) { return nullptr; }
    // Text parts of a profile record: writable views, none when there is no such part.
    virtual Utf16Field LaunchPathOf(int, int* outKey, int) {
        if (outKey) *outKey = -1;
        return {};
    }
    virtual Utf16Field SendTextOf(int, int* outKey, int) {
        if (outKey) *outKey = -1;
        return {};
    }
    virtual Utf16Field ProfileNameOf(int, Utf16Field* outProgramPath) {
        if (outProgramPath) *outProgramPath = {};
        return {};
    }
    // Key (0..3) of the edited profile, for assigning it a function.
    KeySlot EditedKey(int key);
    virtual int PageTable(std::vector<PageEntry>* outTable) const;
    virtual int MatchProgramPath(int profile, const QString& path) const;
    virtual int BuildPages(const QString& skinFolder, QWidget* owner, int left, int top);
    virtual void SetPageFont(const QString& fontName, int charset);
    virtual void ApplyLanguage() {}
    virtual void RestartLedRefresh() {}
    // The window was shown, hidden, activated or changed its page.
    virtual void LedConditionsChanged() {}
    virtual void ApplyLightSync(const uint8_t*, int, int) {}
    virtual void SpareHook() {}
    virtual bool TakesPartInLightSync() const { return true; }
    virtual bool IsMouse() const { return true; }
    virtual bool HasDpiFunctions() const { return true; }
    virtual bool HasReportRateFunctions() const { return true; }
    virtual bool HasShiftFunction() const { return false; }
    virtual QString FirmwareFileCaption() const { return QStringLiteral("Hex file"); }
    virtual void DeleteSettingsFiles() = 0;
    virtual QString DeviceImageFile() const = 0;
    virtual QString ModelName() const = 0;
    virtual int LightSyncKinds() const = 0;
    virtual int MinFirmwareVersion() const = 0;
    virtual int MaxFirmwareVersion() const = 0;
    virtual QString ProfileFileExtension() const = 0;

    // Link and state.
    bool IsOpen() const;
    bool IsPresent() const { return demoMode; }
    bool IsUsable(bool requireSync) const;
    void SetDemoMode(bool on);
    bool SendCommand(uint8_t command, uint16_t param, const uint8_t* data, int length);
    bool ReadFeature(int reportId, uint8_t* out, int length);
    bool WriteFeature(int reportId, const uint8_t* data, int length);
    bool WaitQuiet();
    bool SendClock();
    int Poll();
    bool RouteInputReport(HidDevice* hid, int reportId, int size, const uint8_t* data);
    void SelectProfile(int index);
    void SelectPage(int index);
    void HidePages();
    // The page to show when none is asked for: the one shown last, else the active one.
    int NextPage() const { return shownPage >= 0 ? shownPage : activePage; }
    // The next page, read ahead for a show that is coming; off lets
    // every page's read-ahead go.
    void ReadAheadPage(bool on);
    // The windows this device reports to; nullptr goes back to none.
    void SetUi(KeyboardUi* ui) { ui_ = ui; }
    int PageCaption(int index) const;
    int PageHint(int index) const;
    void SetProgramPath(int profile, const QString& path);
    QString ProgramPath(int profile) const;
    void ClearProgramPaths();

    // Fields, in declaration order.
    bool busy = false;
    bool supported = true;
    int lastAck = -1;
    int firmwareVersion = -1;
    QString productName;
    uint32_t lastTransferTick = 0;
    bool demoMode = false;
    int connectionSerial = 0;
    int transferSerial = 0;
    int vendorId;
    int productId;
    HidDevice* hidDevice = nullptr;
    bool pollDone = false;
    bool synchronised = false;
    bool hardwareFault = false;
    int activeProfile = 0;
    int homeProfile = 0;
    int editProfile = 0;
    std::array<std::array<char16_t, kProgramPathChars>, kProfileCount> programPaths{};
    std::array<std::unique_ptr<PageSkin>, kPageSlots> pages;
    int activePage = 0;
    int shownPage = -1;
    QString firmwareName;
    int firmwareImageVersion = -1;
    bool updateNeeded = false;
    bool updateIdle = true;
    const uint8_t* firmwareImage = nullptr;
    int firmwareImageSize = 0;

protected:
    KeyboardUi& Ui() const;
    // Stamps the end of a transfer; the quiet gap is measured from here.
    void StampTransfer();
    bool TransferAllowed() const;

private:
    const PageEntry* PageEntryAt(int index, std::vector<PageEntry>& table) const;

    double lastTransferMs_ = 0;
    KeyboardUi* ui_ = nullptr;
};

}  // namespace z310
