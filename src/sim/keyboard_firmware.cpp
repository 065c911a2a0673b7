// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "sim/keyboard_firmware.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "base/le.h"
#include "base/paths.h"
#include "base/read_file.h"
#include "device/keyboard_layout.h"
#include "model/device_image.h"

namespace z310::sim {

namespace {

// The firmware keeps only three regions of its memory: the settings block, the colour map and the
// key block images. The key blocks run up to the very end of memory, which the static_assert
// checks, so no address past them needs handling.
constexpr int kSettings = DeviceImage::kSettingsAddress;
constexpr int kMap = DeviceImage::kColourMapAddress;
constexpr int kKeys = DeviceImage::kKeyBlocksAddress;
constexpr int kKeysEnd = kKeys + DeviceImage::kKeyBlocksSize;
static_assert(kKeysEnd == kbd::kMemorySize);

// Brightness settings above 5 are clamped to 5 in LedColour, and each colour channel is scaled
// linearly between off (0) and full (5).
constexpr int kMaxBrightness = 5;

// A key of this type carries out a device function: its first event word is 0x30 in the
// high byte and the function code in the low byte (0x80 + k launch, 0xC0 + k text ...).
constexpr uint8_t kTypeDeviceFunction = 9;
// The low nibble of a key block's type byte selects its type. The high byte of its first event
// word is then compared against kDeviceFunctionWord.
constexpr uint8_t kTypeMask = 0x0F;
constexpr uint16_t kDeviceFunctionWord = 0x3000;
constexpr uint16_t kDeviceFunctionMask = 0xFF00;

// Nine colours, indexed by colour number. A basic colour setting uses 0..8 directly. A colour-map
// entry 1..8 selects 0..7.
constexpr uint8_t kBasicColours[9][3] = {
    {0xFF, 0x00, 0x00}, {0xFF, 0x55, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF}, {0x00, 0x00, 0xFF},
    {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xEE, 0x99, 0x6B},
};

// The keys of each LED row by key name index, left to right; a row's keys share its nine
// LEDs in order. Keys of other layouts (ISO, JIS) and the hidden ones have no LED.
const std::vector<int> kKeyRows[] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 109, 123, 124, 125},
    {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36},
    {37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57},
    {58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73},
    {74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90},
    {91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104},
    {112, 113, 114, 115, 116, 107, 108},
};

// True only inside one of the three regions. Bytes in the gaps between them are never stored, are
// forced to zero on load, and read back as zero.
bool InMemory(int address) {
    return (address >= kSettings && address < kSettings + settings_block::kBlockSize) ||
           (address >= kMap && address < kMap + kColourMapBlockSize) ||
           (address >= kKeys && address < kKeysEnd);
}

// Adapts SealBlock to a raw pointer and an int size, so the same call serves the stored settings
// block and its preview copy.
void Seal(uint8_t* blockStart, int size) {
    SealBlock(std::span<uint8_t>(blockStart, static_cast<size_t>(size)));
}

}  // namespace

// Memory starts as the factory image, and LoadState replaces it only when a valid state file
// exists. The timer stops itself before saving, so a burst of changes produces one save. Bytes 0
// and 1 of the layout info stay zero.
KeyboardFirmware::KeyboardFirmware(QString statePath)
    : statePath_(std::move(statePath)), memory_(FactoryImage()), saveTimer_([this] {
          saveTimer_.Stop();
          SaveState();
      }) {
    saveTimer_.SetInterval(kSaveDelayMs);
    layoutInfo_[2] = kRows;
    layoutInfo_[3] = kColumns;
    layoutInfo_[4] = kSecondRows;
    layoutInfo_[5] = kSecondColumns;
    LoadState();
}

// A pending save is written at once, so a change made less than kSaveDelayMs before destruction
// still reaches the file.
KeyboardFirmware::~KeyboardFirmware() {
    if (saveTimer_.IsActive()) SaveState();
}

// An empty or unset variable falls back to the default file.
QString KeyboardFirmware::StatePath() {
    const QString path = qEnvironmentVariable("Z310_SIM_STATE");
    return path.isEmpty() ? SettingsFolder() + QStringLiteral("virtual-z310.bin") : path;
}

// Rebuilt from the default record of profile 0 on every call. Only the three blocks are copied in,
// so every other byte is zero.
KeyboardFirmware::Memory KeyboardFirmware::FactoryImage() {
    ProfileRecord record;
    BuildDefaultRecord(record, 0);
    DeviceImage image;
    image.SetFrom(record);
    Memory memory{};
    std::memcpy(memory.data() + kSettings, image.settingsBlock.data(), image.settingsBlock.size());
    std::memcpy(memory.data() + kMap, image.colourMap.data(), image.colourMap.size());
    std::memcpy(memory.data() + kKeys, image.keyBlockImages.data(), DeviceImage::kKeyBlocksSize);
    return memory;
}

// A row's keys are spread evenly over its nine LEDs with column = i * 9 / n, and each entry is
// column * 8 + row + 1. For example, in row 0 (20 keys) the key at i = 10 gets column 90 / 20 = 4,
// giving 4 * 8 + 0 + 1 = 33. Keys listed in no row keep 0.
std::array<uint8_t, kbd::kFeatKeyPositions.length> KeyboardFirmware::KeyPositions() {
    std::array<uint8_t, kbd::kFeatKeyPositions.length> entries{};
    int row = 0;
    for (const std::vector<int>& keys : kKeyRows) {
        const int n = static_cast<int>(keys.size());
        for (int i = 0; i < n; ++i) {
            const int column = i * kColumns / n;
            entries[static_cast<size_t>(keys[static_cast<size_t>(i)])] =
                static_cast<uint8_t>(column * 8 + row + 1);
        }
        ++row;
    }
    return entries;
}

// A missing or unreadable file, or one of any other size, leaves the factory image in place. Bytes
// outside the three regions are zeroed, so a file cannot put data in the gaps.
void KeyboardFirmware::LoadState() {
    if (statePath_.isEmpty()) return;
    const auto file = ReadFileLimited(statePath_, kbd::kMemorySize);
    if (!file || file->size() != kbd::kMemorySize) return;
    for (int a = 0; a < kbd::kMemorySize; ++a)
        memory_[static_cast<size_t>(a)] = InMemory(a) ? static_cast<uint8_t>(file->at(a)) : 0;
}

// The folder is created first, because it may not exist yet on a first run. The whole memory is
// then written, gaps included.
void KeyboardFirmware::SaveState() {
    if (statePath_.isEmpty()) return;
    QDir().mkpath(QFileInfo(statePath_).absolutePath());
    SaveFileAtomically(statePath_, QByteArray(reinterpret_cast<const char*>(memory_.data()),
                                              static_cast<qsizetype>(memory_.size())));
}

// Each change restarts the delay. With no state file, memory changes are never saved.
void KeyboardFirmware::MemoryChanged() {
    if (!statePath_.isEmpty()) saveTimer_.Start();
}

// Memory survives a replug, but any preview and busy count from the previous plug are dropped.
void KeyboardFirmware::OnPlug(VirtualKeyboard& keyboard) {
    keyboard_ = &keyboard;
    previewing_ = previewUpdating_ = false;
    statusBusy_ = 0;
}

std::array<uint8_t, settings_block::kBlockSize> KeyboardFirmware::ShownSettings() const {
    if (previewing_) return previewSettings_;
    std::array<uint8_t, settings_block::kBlockSize> s;
    std::copy_n(memory_.begin() + kSettings, s.size(), s.begin());
    return s;
}

std::array<uint8_t, kColourMapEntries> KeyboardFirmware::ShownColourMap() const {
    if (previewing_) return previewMap_;
    std::array<uint8_t, kColourMapEntries> m;
    std::copy_n(memory_.begin() + kMap, m.size(), m.begin());
    return m;
}

// Replies are dropped until a keyboard has been seen through a callback.
void KeyboardFirmware::Reply(const uint8_t* report) {
    if (keyboard_) keyboard_->SendReply(report, kbd::kReportLength);
}

// The reply echoes the command and its parameter bytes; the rest of the reply is zero.
void KeyboardFirmware::Acknowledge(const uint8_t* request) {
    uint8_t reply[kbd::kReportLength] = {kbd::kReportId, request[kbd::kOutCommand],
                                         request[kbd::kOutParamLow], request[kbd::kOutParamHigh]};
    Reply(reply);
}

// The count is capped at kMaxChunk. Addresses past the end of memory read as zero rather than
// going out of range. The +1 offsets skip the report ID in byte 0.
void KeyboardFirmware::ReplyRead(uint16_t address, int count) {
    count = std::min(count, kbd::kMaxChunk);
    uint8_t reply[kbd::kReportLength] = {kbd::kReportId, kbd::kEvtReadReply};
    PutLe16(reply + 1 + kbd::kInParamLow, address);
    reply[1 + kbd::kInLength] = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i) {
        const int a = address + i;
        reply[1 + kbd::kInPayload + i] = a < kbd::kMemorySize ? memory_[static_cast<size_t>(a)] : 0;
    }
    Reply(reply);
}

// Between preview begin and preview end, writes land only in the preview copies of the settings
// and the first kColourMapEntries map bytes; anything else is dropped and memory is untouched.
// Otherwise only bytes inside the regions that actually differ are stored, and a save is scheduled
// only when at least one changed.
void KeyboardFirmware::Store(int address, const uint8_t* data, int count) {
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const int a = address + i;
        if (previewUpdating_) {
            if (a >= kSettings && a < kSettings + settings_block::kBlockSize)
                previewSettings_[static_cast<size_t>(a - kSettings)] = data[i];
            else if (a >= kMap && a < kMap + kColourMapEntries)
                previewMap_[static_cast<size_t>(a - kMap)] = data[i];
            continue;
        }
        if (!InMemory(a) || memory_[static_cast<size_t>(a)] == data[i]) continue;
        memory_[static_cast<size_t>(a)] = data[i];
        changed = true;
    }
    if (changed) MemoryChanged();
}

// Reports that are too short or carry another ID are ignored without a reply. Every accepted
// command, including an unknown one, gets exactly one reply: a settings report, a read reply, or
// an echo.
void KeyboardFirmware::OnOutput(VirtualKeyboard& keyboard, const uint8_t* report, size_t length) {
    keyboard_ = &keyboard;
    if (length < static_cast<size_t>(kbd::kReportLength) || report[0] != kbd::kReportId) return;
    const uint8_t command = report[kbd::kOutCommand];
    const uint16_t param = GetLe16(report + kbd::kOutParamLow);
    const int count = std::min<int>(report[kbd::kOutLength], kbd::kMaxChunk);
    const uint8_t* payload = report + kbd::kOutPayload;
    switch (command) {
        case kbd::kCmdWriteKeyBlock:
        case kbd::kCmdWriteSettings: Store(param, payload, count); break;
        case kbd::kCmdEndWrite:
            // The keyboard shows what it now stores.
            previewing_ = previewUpdating_ = false;
            break;
        // The preview copies are taken only when no preview is running, so a second preview begin
        // keeps the edits of the first.
        case kbd::kCmdPreviewBegin:
            if (!previewing_) {
                previewSettings_ = ShownSettings();
                previewMap_ = ShownColourMap();
                previewing_ = true;
            }
            previewUpdating_ = true;
            break;
        case kbd::kCmdPreviewEnd:
            previewUpdating_ = false;
            previewEndPayload_ = {payload[0], payload[1]};
            break;
        case kbd::kCmdPreviewStop: previewing_ = previewUpdating_ = false; break;
        // FactoryImage is rebuilt for the comparison. A save is scheduled only when the memory
        // really differed.
        case kbd::kCmdFactoryReset:
            previewing_ = previewUpdating_ = false;
            if (memory_ != FactoryImage()) {
                memory_ = FactoryImage();
                MemoryChanged();
            }
            break;
        default: break;
    }
    // The observer sees state already changed by the command, but no reply yet.
    if (observer_) observer_(command);
    if (command == kbd::kCmdStateRequest) {
        uint8_t reply[kbd::kReportLength];
        SettingsReport(reply);
        Reply(reply);
    } else if (command == kbd::kCmdReadBlock) {
        ReplyRead(param, count);
    } else {
        Acknowledge(report);
    }
}

// Only the first settings_block::kBytes of the shown settings are sent, not the whole block.
void KeyboardFirmware::SettingsReport(uint8_t* report) const {
    std::memset(report, 0, kbd::kReportLength);
    report[0] = kbd::kReportId;
    report[1 + kbd::kInCode] = kbd::kEvtSettings;
    const auto settings = ShownSettings();
    std::copy_n(settings.begin(), settings_block::kBytes, report + 1 + kbd::kInSettings);
}

void KeyboardFirmware::Send(const uint8_t* report) {
    if (keyboard_) keyboard_->SendInput(report, kbd::kReportLength);
}

void KeyboardFirmware::SendSettingsReport() {
    uint8_t report[kbd::kReportLength];
    SettingsReport(report);
    Send(report);
}

void KeyboardFirmware::SendReloadRequest() {
    uint8_t report[kbd::kReportLength] = {kbd::kReportId, kbd::kEvtReloadRequest};
    Send(report);
}

void KeyboardFirmware::SendKeyAction(uint8_t action) {
    uint8_t report[kbd::kReportLength] = {kbd::kReportId, kbd::kEvtKeyAction, action};
    Send(report);
}

// The key block is read from stored memory, never from a preview. For example, a type 9 key whose
// first event word is 0x3081 sends action 0x81; a key of any other type, or with no events, sends
// nothing.
void KeyboardFirmware::PressKey(int key) {
    if (key < 0 || key >= kMacroKeyCount) return;
    KeyFunctionBlock block;
    std::copy_n(memory_.begin() + kKeys + key * KeyBlockImage::kSize, block.bytes.size(),
                block.bytes.begin());
    if ((block.TypeByte() & kTypeMask) != kTypeDeviceFunction || block.UsedEvents() == 0) return;
    const uint16_t word = block.Event(0);
    if ((word & kDeviceFunctionMask) == kDeviceFunctionWord)
        SendKeyAction(static_cast<uint8_t>(word & 0xFF));
}

// The byte is written raw, without resealing its block.
void KeyboardFirmware::Poke(int address, uint8_t value) {
    if (!InMemory(address) || memory_[static_cast<size_t>(address)] == value) return;
    memory_[static_cast<size_t>(address)] = value;
    MemoryChanged();
}

// The stored block is resealed, and so is the preview copy while a preview runs, so the shown
// settings follow the change. No report is sent; ChangeSetting adds that.
void KeyboardFirmware::SetSetting(int index, uint8_t value) {
    if (index < 0 || index >= settings_block::kBytes) return;
    memory_[static_cast<size_t>(kSettings + index)] = value;
    Seal(memory_.data() + kSettings, settings_block::kBlockSize);
    if (previewing_) {
        previewSettings_[static_cast<size_t>(index)] = value;
        Seal(previewSettings_.data(), settings_block::kBlockSize);
    }
    MemoryChanged();
}

void KeyboardFirmware::ChangeSetting(int index, uint8_t value) {
    SetSetting(index, value);
    SendSettingsReport();
}

// Same as ChangeSetting for the whole settings span, with one seal, one save scheduling and one
// report.
void KeyboardFirmware::ChangeSettings(std::span<const uint8_t, settings_block::kBytes> settings) {
    std::copy(settings.begin(), settings.end(), memory_.begin() + kSettings);
    Seal(memory_.data() + kSettings, settings_block::kBlockSize);
    if (previewing_) {
        std::copy(settings.begin(), settings.end(), previewSettings_.begin());
        Seal(previewSettings_.data(), settings_block::kBlockSize);
    }
    MemoryChanged();
    SendSettingsReport();
}

void KeyboardFirmware::SetLayoutInfo(uint8_t rows, uint8_t columns, uint8_t secondRows,
                                     uint8_t secondColumns) {
    layoutInfo_[2] = rows;
    layoutInfo_[3] = columns;
    layoutInfo_[4] = secondRows;
    layoutInfo_[5] = secondColumns;
}

void KeyboardFirmware::SetLockIndicators(bool num, bool caps, bool scroll) {
    locks_[0] = num;
    locks_[1] = caps;
    locks_[2] = scroll;
}

// In custom lighting, map values 1..8 light the LED and every other value turns it off. In basic
// mode, values above 8 fall back to colour 0. Each channel is scaled by level / 5; for example,
// 0xFF at level 3 gives 255 * 3 / 5 = 153. Channel c goes to bits 8c.
uint32_t KeyboardFirmware::LedColour(int row, int column) const {
    if (row >= kRows || column >= kColumns) return 0;
    const auto settings = ShownSettings();
    int colour = -1;
    if (settings[settings_block::kCustomLighting] != 0) {
        const int value = ShownColourMap()[static_cast<size_t>(row * kColumns + column)];
        if (value >= 1 && value <= 8) colour = value - 1;
    } else {
        const int basic = settings[settings_block::kBasicColour];
        colour = basic <= 8 ? basic : 0;
    }
    if (colour < 0) return 0;
    const int level = std::min<int>(settings[settings_block::kBrightness], kMaxBrightness);
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c)
        rgb |= static_cast<uint32_t>(kBasicColours[colour][c] * level / kMaxBrightness) << (8 * c);
    return rgb;
}

// Channel p is written to plane p at offset p * plane. For example, with an 8x9 layout the plane
// holds 72 bytes, and LED r=2, c=4 (index 22) is written at 22, 94 and 166. Reported columns
// beyond the nine real ones get 0 from LedColour. A payload too short to hold everything is left
// as it is.
void KeyboardFirmware::FillColours(uint8_t* payload, size_t length) const {
    // Planes as wide as the layout the keyboard reports, as the host reads them.
    const int rows = std::min<int>(layoutInfo_[2], LedLayout::kMaxRows);
    const int columns = std::min<int>(layoutInfo_[3], LedLayout::kMaxColumns);
    const size_t plane = static_cast<size_t>(rows * columns);
    if (plane * LedLayout::kPlanes + LedLayout::kIndicators > length) return;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const uint32_t rgb = LedColour(r, c);
            const size_t led = static_cast<size_t>(r * columns + c);
            for (size_t p = 0; p < 3; ++p)
                payload[p * plane + led] = static_cast<uint8_t>(rgb >> (8 * p));
        }
    }
    // The indicator bytes follow the three colour planes.
    const auto settings = ShownSettings();
    uint8_t* indicators = payload + 3 * plane;
    indicators[0] = locks_[0];
    indicators[1] = locks_[1];
    indicators[2] = locks_[2];
    indicators[3] = settings[settings_block::kGameMode] != 0;  // game mode locks the Windows key
    indicators[4] = settings[settings_block::kBrightness] != 0;
}

// The payload is zeroed first, so short copies and truncated data leave zeros, and copies are cut
// to length. Returns false for an unknown ID.
bool KeyboardFirmware::OnGetFeature(VirtualKeyboard& keyboard, int reportId, uint8_t* payload,
                                    size_t length) {
    keyboard_ = &keyboard;
    std::memset(payload, 0, length);
    auto copy = [&](const uint8_t* from, size_t n) {
        std::memcpy(payload, from, std::min(n, length));
        return true;
    };
    switch (reportId) {
        case kbd::kFeatLayoutInfo.id: return copy(layoutInfo_.data(), layoutInfo_.size());
        case kbd::kFeatKeyPositions.id: {
            const auto positions = KeyPositions();
            return copy(positions.data(), positions.size());
        }
        case kbd::kFeatSecondMatrix.id: {
            const uint8_t indicators[kSecondRows * kSecondColumns] = {1, 2, 3, 4, 5};
            return copy(indicators, sizeof indicators);
        }
        case kbd::kFeatLedColours.id: FillColours(payload, length); return true;
        case kbd::kFeatSettings.id:
            return copy(memory_.data() + kSettings, settings_block::kBlockSize);
        case kbd::kFeatColourMap.id: return copy(memory_.data() + kMap, kColourMapBlockSize);
        // After a preview with busyReads_ = 1, the first status read answers 0 (busy) and every
        // later read answers 1.
        case kbd::kFeatStatus.id:
            payload[0] = statusBusy_ > 0 ? 0 : 1;
            if (statusBusy_ > 0) --statusBusy_;
            return true;
        default: return false;
    }
}

// Only a preview-colours report of exactly the right length is taken. The stored settings are
// snapshotted when the preview starts, and the whole preview map is replaced. Status reads then
// answer busy busyReads_ times.
bool KeyboardFirmware::OnSetFeature(VirtualKeyboard& keyboard, int reportId, const uint8_t* payload,
                                    size_t length) {
    keyboard_ = &keyboard;
    if (reportId != kbd::kFeatPreviewColours.id || length != kbd::kFeatPreviewColours.length)
        return false;
    if (!previewing_) {
        previewSettings_ = ShownSettings();
        previewing_ = true;
    }
    std::copy_n(payload, previewMap_.size(), previewMap_.begin());
    statusBusy_ = busyReads_;
    return true;
}

}  // namespace z310::sim
