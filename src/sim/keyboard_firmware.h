// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "base/clock.h"
#include "device/keyboard_protocol.h"
#include "model/profile_record.h"
#include "sim/virtual_keyboard.h"

namespace z310::sim {

// The keyboard's own firmware: its memory (settings block at 0, colour map at 256, key
// block images at 384), the write and preview commands, factory reset, the LED matrix and
// its feature reports, and the reports it sends on its own, driven by the test API below.
class KeyboardFirmware final : public SimFirmware {
public:
    using Memory = std::array<uint8_t, kbd::kMemorySize>;

    // The LED matrix: 8 rows of 9 LEDs, each colour-map entry one LED; keys share LEDs.
    static constexpr int kRows = 8;
    static constexpr int kColumns = 9;
    // The second matrix: the five indicators in one row.
    static constexpr int kSecondRows = 1;
    static constexpr int kSecondColumns = 5;
    // Memory changes reach the state file after this long without further changes.
    static constexpr int kSaveDelayMs = 100;

    // statePath: the file the memory lives in between runs; empty keeps it in memory only.
    explicit KeyboardFirmware(QString statePath = QString());
    // Writes a change that has not reached the state file yet.
    ~KeyboardFirmware() override;
    KeyboardFirmware(const KeyboardFirmware&) = delete;
    KeyboardFirmware& operator=(const KeyboardFirmware&) = delete;

    // $Z310_SIM_STATE, else virtual-z310.bin in the settings folder.
    static QString StatePath();
    // The memory of a new keyboard: the default profile's blocks, every other byte zero.
    static Memory FactoryImage();
    // Feature report 17: per key name index, 0 for no LED, else LED position + 1.
    static std::array<uint8_t, kbd::kFeatKeyPositions.length> KeyPositions();

    void OnOutput(VirtualKeyboard& keyboard, const uint8_t* report, size_t length) override;
    bool OnGetFeature(VirtualKeyboard& keyboard, int reportId, uint8_t* payload,
                      size_t length) override;
    bool OnSetFeature(VirtualKeyboard& keyboard, int reportId, const uint8_t* payload,
                      size_t length) override;
    void OnPlug(VirtualKeyboard& keyboard) override;

    const Memory& GetMemory() const { return memory_; }
    // What the LEDs show: the preview while one runs, else the stored settings and map.
    std::array<uint8_t, settings_block::kBlockSize> ShownSettings() const;
    std::array<uint8_t, kColourMapEntries> ShownColourMap() const;
    bool Previewing() const { return previewing_; }
    // The payload of the last command 0x22: paint flags, then 1 for a profile not active.
    std::array<uint8_t, 2> PreviewEndPayload() const { return previewEndPayload_; }

    // Test API. Damages memory as a fault would, checksum and all.
    void Poke(int address, uint8_t value);
    // A settings byte (0..21) changed on the keyboard itself; the checksum follows.
    void SetSetting(int index, uint8_t value);
    // The user changed a setting with the keyboard's own keys: code 1 reports it.
    void ChangeSetting(int index, uint8_t value);
    // The same for all 22 settings bytes at once: one checksum, one report.
    void ChangeSettings(std::span<const uint8_t, settings_block::kBytes> settings);
    void SendSettingsReport();
    // Code 0x72: the keyboard changed its settings and asks the host to read them back.
    void SendReloadRequest();
    // Code 0x11 with the key action byte of a programmable key.
    void SendKeyAction(uint8_t action);
    // Programmable key 0..3 was pressed. Only device functions reach the vendor interface,
    // as key actions; every other function goes out as ordinary keyboard or mouse input.
    void PressKey(int key);
    // What feature report 16 tells (rows, columns, second rows, second columns).
    void SetLayoutInfo(uint8_t rows, uint8_t columns, uint8_t secondRows, uint8_t secondColumns);
    void SetLockIndicators(bool num, bool caps, bool scroll);
    // Feature report 22 answers "busy" this many times after a colour-map preview.
    void SetStatusBusyReads(int reads) { busyReads_ = reads; }
    // Runs after each command the firmware has taken, before its acknowledgement leaves.
    void SetCommandObserver(std::function<void(uint8_t command)> observer) {
        observer_ = std::move(observer);
    }

private:
    void Reply(const uint8_t* report);
    void Send(const uint8_t* report);
    void SettingsReport(uint8_t* report) const;
    void Acknowledge(const uint8_t* report);
    void ReplyRead(uint16_t address, int count);
    void Store(int address, const uint8_t* data, int count);
    void MemoryChanged();
    void SaveState();
    void LoadState();
    void FillColours(uint8_t* payload, size_t length) const;
    uint32_t LedColour(int row, int column) const;

    QString statePath_;
    Memory memory_{};
    VirtualKeyboard* keyboard_ = nullptr;
    bool previewing_ = false;
    bool previewUpdating_ = false;  // between 0x21 and 0x22: writes go to the preview
    std::array<uint8_t, settings_block::kBlockSize> previewSettings_{};
    std::array<uint8_t, kColourMapEntries> previewMap_{};
    std::array<uint8_t, 2> previewEndPayload_{};
    std::array<uint8_t, kbd::kFeatLayoutInfo.length> layoutInfo_{};
    bool locks_[3] = {true, false, false};
    int busyReads_ = 1;
    int statusBusy_ = 0;
    std::function<void(uint8_t)> observer_;
    Timer saveTimer_;
};

}  // namespace z310::sim
