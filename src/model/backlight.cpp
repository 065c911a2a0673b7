// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/backlight.h"

#include <algorithm>

namespace z310 {

namespace sb = settings_block;

// Rows are ordered so that entry = group * kEffectVariants + variant, which CurrentEffectEntry
// relies on; for example, group 1 with variant 2 is entry 5, code 10.
const std::array<BacklightEffect, kEffectCount> kBacklightEffects = {{
    {0, 0, 4, 266},
    {0, 1, 3, 267},
    {0, 2, 2, 268},
    {1, 0, 1, 269},
    {1, 1, 0, 270},
    {1, 2, 10, 271},
    {2, 0, 13, 272},
    {2, 1, 16, 273},
    {2, 2, 15, 274},
    {3, 0, 5, 275},
    {3, 1, 6, 276},
    {3, 2, 8, 277},
    {4, 0, 12, 278},
    {4, 1, 9, 279},
    {4, 2, 7, 280},
    {5, 0, 14, 281},
    {5, 1, 17, 282},
    {5, 2, 11, 283},
}};

const std::array<uint32_t, kBasicColourCount> kBasicColours = {
    0x0000FF, 0x0055FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF, 0x6B99EE,
};

namespace {

// Per effect code: bit 7 speed applies, bit 6 a colour applies.
constexpr uint8_t kCapabilities[kEffectCount] = {0xC0, 0xC0, 0x40, 0xC0, 0x80, 0xE0,
                                                 0xE0, 0xE0, 0xE0, 0xC0, 0xC0, 0xA0,
                                                 0x80, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0};
constexpr uint8_t kSpeedCapability = 0x80;
constexpr uint8_t kColourCapability = 0x40;

// Map values: unlit, then basic colours 0..7.
constexpr int kMaxMapValue = 8;

// LED positions whose painting the keyboard wants flagged, and their flag bits.
struct PaintFlag {
    int position;
    uint8_t bit;
};
constexpr PaintFlag kPaintFlags[] = {{1, 0x08}, {5, 0x02}, {44, 0x04}};

// Indexed by effect code, not by table entry. Codes outside 0..kEffectCount-1 have no capability.
bool Capable(int code, uint8_t capability) {
    return code >= 0 && code < kEffectCount && (kCapabilities[code] & capability) != 0;
}

int CurrentCode(const ProfileRecord& record) {
    return kBacklightEffects[static_cast<size_t>(CurrentEffectEntry(record))].code;
}

}  // namespace

// Each group has its own variant byte at kEffectVariants + group. For example, group 2 with a
// stored variant of 1 gives entry 7.
int CurrentEffectEntry(const ProfileRecord& record) {
    const int group = record.settingsBlock[sb::kEffectGroup];
    if (group >= kEffectGroups) return 0;
    const int variant = record.settingsBlock[static_cast<size_t>(sb::kEffectVariants + group)];
    if (variant >= kEffectVariants) return 0;
    return group * kEffectVariants + variant;
}

// Linear search; the first entry with a matching code wins.
int EffectEntryOfCode(int code) {
    const auto it = std::find_if(kBacklightEffects.begin(), kBacklightEffects.end(),
                                 [code](const BacklightEffect& e) { return e.code == code; });
    return it == kBacklightEffects.end() ? -1 : static_cast<int>(it - kBacklightEffects.begin());
}

bool EffectHasSpeed(int code) {
    return Capable(code, kSpeedCapability);
}

bool EffectHasColour(int code) {
    return Capable(code, kColourCapability);
}

bool CustomLighting(const ProfileRecord& record) {
    return record.settingsBlock[sb::kCustomLighting] != 0;
}

// Only the chosen group's variant byte is written, so the other groups keep their stored variants.
// An unknown code leaves the record unchanged and returns false.
bool ChooseEffect(ProfileRecord& record, int code) {
    const int entry = EffectEntryOfCode(code);
    if (entry < 0) return false;
    const BacklightEffect& e = kBacklightEffects[static_cast<size_t>(entry)];
    auto& s = record.settingsBlock;
    s[sb::kCustomLighting] = 0;
    s[sb::kEffectGroup] = static_cast<uint8_t>(e.group);
    s[static_cast<size_t>(sb::kEffectVariants + e.group)] = static_cast<uint8_t>(e.variant);
    return true;
}

bool SpeedApplies(const ProfileRecord& record) {
    return !CustomLighting(record) && EffectHasSpeed(CurrentCode(record));
}

// Both sources are clamped to the last swatch; for example, a stored byte of 12 reads as index 8.
int ColourIndexOf(const ProfileRecord& record) {
    if (CustomLighting(record)) return std::min<int>(record.paintColour, kBasicColourCount - 1);
    if (!EffectHasColour(CurrentCode(record))) return -1;
    return std::min<int>(record.settingsBlock[sb::kBasicColour], kBasicColourCount - 1);
}

int MapValue(const ProfileRecord& record, int position) {
    const int value = record.colourMap[static_cast<size_t>(ColourMapEntry(position))];
    return value > kMaxMapValue ? 0 : value;
}

// Stores the value cast to a byte without range checks. Paint clamps values before calling this.
void SetMapValue(ProfileRecord& record, int position, int value) {
    record.colourMap[static_cast<size_t>(ColourMapEntry(position))] = static_cast<uint8_t>(value);
}

// Returns the bit of the first matching position, and 0 for positions not in the table.
uint8_t PaintFlagOf(int position) {
    for (const PaintFlag& f : kPaintFlags)
        if (f.position == position) return f.bit;
    return 0;
}

namespace {
// Swatch 9 (index 8) is one past the map's colours: it paints the unlit value.
void Paint(ProfileRecord& record, int position, int value, uint8_t& paintFlags) {
    SetMapValue(record, position, value > kMaxMapValue ? 0 : value);
    // Flags are ORed in, so a caller's flags collect every special position painted.
    paintFlags |= PaintFlagOf(position);
}
}  // namespace

void PaintKeyClick(ProfileRecord& record, int position, uint8_t& paintFlags) {
    // With paint colour 3, a dark key becomes value 4, which is basic colour 3. A paint colour of
    // 8 gives 9, which Paint stores as unlit, so the key stays dark.
    Paint(record, position, MapValue(record, position) != 0 ? 0 : record.paintColour + 1,
          paintFlags);
}

void PaintKeysWithSwatch(ProfileRecord& record, int position, int swatch, bool ctrl,
                         uint8_t& paintFlags) {
    // Ctrl paints unlit whatever the swatch; otherwise the value is swatch + 1.
    Paint(record, position, ctrl ? 0 : swatch + 1, paintFlags);
}

}  // namespace z310
