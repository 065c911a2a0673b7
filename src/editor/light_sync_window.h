// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "editor/edit_form.h"
#include "model/light_sync.h"
#include "widgets/control_factory.h"

class QMenu;

namespace z310 {

// The lighting-synchronisation window: one lighting setting chosen with a live preview on
// the devices of the chosen kinds.
class TFormLightSync final : public TFormEdit {
public:
    enum : int { kKindCount = 8 };
    // Hands a record (nullptr: none) to the devices: mode, flag, kind bit (< 0: all kinds).
    using Send = std::function<void(const uint8_t* record, int mode, int flag, int kindBit)>;

    TFormLightSync(Widgets& widgets, QWidget* parent);
    ~TFormLightSync() override;

    void SetSend(Send send) { send_ = std::move(send); }

    // 1: record holds the edited setting; 2 (also for a skin that does not load): unchanged.
    int Open(const QString& skinFile, LightSyncRecord& record, uint32_t presentKinds);
    // Devices came or went while the window is open.
    void SetPresentKinds(uint32_t presentKinds);

    const LightSyncRecord& Working() const { return working_; }
    uint32_t CurrentColour() const { return current_; }
    QMenu* EffectMenu() const { return effectMenu_; }
    const ColourPickerControls& Picker() const { return picker_; }
    bool PreviewPending() const;

protected:
    void OnElement(TSkinButton* element) override;

private:
    void SetUpElements();
    void PlaceHostedControls();
    void RefreshIcons();
    void RefreshEffect();
    void RefreshColour(bool setPanel);
    bool ColourChoice() const;
    void Preview(int kindBit = -1);
    void SetCurrent(uint32_t colour);
    uint32_t UserColour(int slot) const;
    void SetUserColour(int slot, uint32_t colour);
    uint32_t ColourFromEdits() const;
    void OnChannel(int channel, int value);
    void OnChannelEdit(QLineEdit* edit);
    void OnPickerColour(QWidget* sender);
    void OnUserSwatch(int slot);
    void OnAppendToUser();
    void OnTimer();

    Send send_;
    LightSyncRecord working_{};
    uint32_t current_ = 0;
    uint32_t presentKinds_ = 0;
    bool suppress_ = false;
    ColourPickerControls picker_;
    std::array<bool, 5> found_{};  // panel, bar, red, green, blue found their element
    QMenu* effectMenu_ = nullptr;
    Timer* timer_ = nullptr;
};

}  // namespace z310
