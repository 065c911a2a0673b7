// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <cstdint>

#include "model/profile_record.h"

namespace z310 {

// The key action byte the keyboard reports for a launch or send-text key.
struct KeyAction {
    bool valid = false;
    bool sendText = false;
    int key = 0;
};
KeyAction KeyActionOf(uint8_t action);

// Function ids of the two keys whose caption comes from the profile's own texts.
inline constexpr uint8_t kLaunchFunctionId = 0x4C;
inline constexpr uint8_t kSendTextFunctionId = 0x65;
// Menu captions the two fall back to when their text is empty.
inline constexpr int kAssignLaunchText = 76;
inline constexpr int kAssignStringText = 101;
inline constexpr int kButtonOffText = 77;

// What the assignment page shows on programmable key 0..3 of the record.
QString KeyCaption(const ProfileRecord& record, int key);

}  // namespace z310
