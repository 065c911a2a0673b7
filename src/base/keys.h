#pragma once

namespace z310 {

// Virtual key codes of the platform the key tables were written for.
enum VirtualKey : int {
    kVkLButton = 0x01,
    kVkRButton = 0x02,
    kVkMButton = 0x04,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12,
    kVkLShift = 0xA0,
    kVkRShift = 0xA1,
    kVkLControl = 0xA2,
    kVkRControl = 0xA3,
    kVkLMenu = 0xA4,
    kVkRMenu = 0xA5,
};

// Physical key state; for the mouse, "left" is always the primary button, whatever the
// button mapping. False where the state cannot be read (no X display).
bool IsKeyDown(int virtualKey);

}  // namespace z310
