// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The keyboard's report handling and its primitive exchanges.
#include <algorithm>
#include <span>

#include "base/le.h"
#include "base/wait.h"
#include "device/class_device5294.h"
#include "device/keyboard_protocol.h"
#include "device/keyboard_ui.h"
#include "model/device_image.h"

namespace z310 {

// Dropping the layout means KeyPosition gives -1 until ReadLedLayout succeeds again. With
// paintFlags cleared, the next preview-end payload starts from 0.
void TClassDevice5294::OnDisconnected() {
    ledLayoutValid = false;
    paintFlags = 0;
    ledLayout.Clear();
}

// data starts after the report id. Reports that are not id 8 with 63 data bytes return false;
// every other report returns true, even one with an unknown code, which is ignored.
bool TClassDevice5294::OnInputReport(int reportId, const uint8_t* data, int size) {
    if (reportId != kbd::kReportId || size != kbd::kInputDataBytes) return false;
    switch (data[kbd::kInCode]) {
        case kbd::kEvtSettings: HandleSettingsReport(data + kbd::kInSettings); break;
        case kbd::kEvtReadReply: HandleReadReply(data); break;
        case kbd::kEvtKeyAction:
            Ui().PostKeyAction(*this, data[kbd::kInParamLow]);
            break;
        case kbd::kEvtReloadRequest: reloadTimer.Start(); break;
        default: break;
    }
    return true;
}

void TClassDevice5294::HandleSettingsReport(const uint8_t* settings) {
    KeyboardUi& ui = Ui();
    // Reports are dropped while a profile other than the active one is edited and the main window
    // is hidden.
    if (editProfile != activeProfile && !ui.MainWindowVisible()) return;
    auto& block = EditedProfile().settingsBlock;
    const uint8_t* end = settings + settings_block::kBytes;
    // Outside a write, the bytes replace the edited profile's settings block and the pages
    // refresh. A report that arrives while RefreshPages runs only sets pagesRefreshWanted, and the
    // loop below refreshes again.
    if (writeNesting == 0) {
        std::copy(settings, end, block.begin());
        pagesRefreshWanted = true;
        if (refreshingPages) return;
        // A keyboard that floods settings reports would otherwise nest refreshes without end.
        refreshingPages = true;
        while (pagesRefreshWanted) {
            pagesRefreshWanted = false;
            ui.RefreshPages();
        }
        refreshingPages = false;
    } else if (!std::equal(settings, end, block.begin())) {
        settingsChangedDuringWrite = true;
    }
}

void TClassDevice5294::HandleReadReply(const uint8_t* data) {
    const int address = GetLe16(data + kbd::kInParamLow);
    // Clamping the length to 59 keeps the payload inside the 63-byte report: it starts at 4, and 4
    // + 59 = 63.
    const int count = std::min<int>(data[kbd::kInLength], kbd::kMaxChunk);
    TheDeviceImage().StoreReadReply(
        address, std::span<const uint8_t>(data + kbd::kInPayload, static_cast<size_t>(count)));
}

// A preview end with no payload is sent with two bytes: the paint flags and 1 when the edited
// profile is not the active one.
bool TClassDevice5294::KeyboardCommand(uint8_t command, uint16_t param, const uint8_t* payload,
                                       int length) {
    uint8_t previewEnd[2];
    if (command == kbd::kCmdPreviewEnd && !payload) {
        previewEnd[0] = paintFlags;
        previewEnd[1] = editProfile != activeProfile ? 1 : 0;
        payload = previewEnd;
        length = sizeof previewEnd;
    }
    // paintFlags is cleared before sending, so it stays 0 even if the send fails.
    if (command == kbd::kCmdEndWrite || command == kbd::kCmdPreviewStop ||
        command == kbd::kCmdFactoryReset)
        paintFlags = 0;
    return SendCommand(command, param, payload, length);
}

// A count of 0 sends nothing and returns true. A count of 130 sends 59, 59 and 12 bytes at
// address, address + 59 and address + 118, and the replies arrive through HandleReadReply.
bool TClassDevice5294::ReadBlock(int address, int count) {
    if (!supported || count < 0) return false;
    // The length byte asks for chunk bytes; the reply carries them.
    return kbd::ForEachChunk(count, [&](int done, int chunk) {
        return SendCommand(kbd::kCmdReadBlock, static_cast<uint16_t>(address + done), nullptr,
                           chunk);
    });
}

bool TClassDevice5294::WriteBlock(int address, int count, const uint8_t* data, bool settingsKind) {
    // data may be null only when count is 0.
    if (!supported || count < 0 || (count > 0 && !data)) return false;
    const uint8_t command = settingsKind ? kbd::kCmdWriteSettings : kbd::kCmdWriteKeyBlock;
    return kbd::ForEachChunk(count, [&](int done, int chunk) {
        return SendCommand(command, static_cast<uint16_t>(address + done), data + done, chunk);
    });
}

bool TClassDevice5294::FeatureCommand(int reportId, const uint8_t* data, int length, int tries) {
    // Everything runs on the one user-interface thread: a feature command that is running
    // lies below this call on the stack and cannot end while this one waits for it.
    if (featureExchangeBusy) return false;
    featureExchangeBusy = true;
    // Success needs the write and a later status read of a nonzero byte. A status read of 0 tries
    // again at once, without waiting.
    bool ok = WriteFeature(reportId, data, length);
    if (ok) {
        ok = false;
        // tries below 1 still give one attempt.
        for (int i = 0; i < std::max(tries, 1); ++i) {
            uint8_t status = 0;
            if (!ReadFeature(kbd::kFeatStatus.id, &status, kbd::kFeatStatus.length)) {
                // A failed status read stops the attempts once the program is ending or the link
                // is closed; otherwise it waits 1 while pumping events and retries.
                if (AppTerminating() || !IsOpen()) break;
                WaitPumping(1);
                continue;
            }
            if (status != 0) {
                ok = true;
                break;
            }
        }
    }
    // featureExchangeBusy is cleared on every path, because nothing returns between setting it and
    // here.
    featureExchangeBusy = false;
    return ok;
}

bool TClassDevice5294::ReadLedLayout() {
    ledLayout.Clear();
    // Clamping comes before any size is used, so the colour read is at most 8 × 32 × 3 + 5 = 773
    // bytes, which fits the array. Rows 6 and columns 21 ask for 6 × 21 × 3 + 5 = 383 bytes.
    bool ok = ReadFeature(kbd::kFeatLayoutInfo.id, ledLayout.info.data(), LedLayout::kInfoBytes);
    if (ok) ledLayout.ClampInfo();
    // The && chain stops at the first failed read. On any failure the layout is cleared and marked
    // invalid, so no partial layout survives.
    ok = ok && ledLayout.HasAllDimensions() &&
         ReadFeature(kbd::kFeatKeyPositions.id, ledLayout.positions.data(),
                     LedLayout::kPositionEntries) &&
         ReadFeature(kbd::kFeatLedColours.id, ledLayout.colours.data(), ledLayout.ColourBytes()) &&
         ReadFeature(kbd::kFeatSecondMatrix.id, ledLayout.second.data(), ledLayout.SecondBytes());
    ledLayoutValid = ok;
    if (!ok) ledLayout.Clear();
    return ok;
}

}  // namespace z310
