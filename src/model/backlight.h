// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>

#include "model/profile_record.h"

namespace z310 {

// One of the 18 built-in effects: its place in the settings (group, variant), the code
// menus and capabilities know it by, and the text index of its caption.
struct BacklightEffect {
    int group;
    int variant;
    int code;
    int text;
};

inline constexpr int kEffectCount = 18;
inline constexpr int kEffectGroups = 6;
inline constexpr int kEffectVariants = 3;
extern const std::array<BacklightEffect, kEffectCount> kBacklightEffects;

// Basic colours 0..8, red in the low byte; swatch 9 (index 8 in effect mode) stands for
// "unlit" in custom mode and is drawn in this grey there.
inline constexpr int kBasicColourCount = 9;
extern const std::array<uint32_t, kBasicColourCount> kBasicColours;
inline constexpr uint32_t kUnlitSwatchColour = 0x323232;
inline constexpr int kMaxBrightness = 5;
inline constexpr int kMaxEffectSpeed = 5;

// The entry the settings name; a group or variant out of range gives entry 0.
int CurrentEffectEntry(const ProfileRecord& record);
// By effect code; -1 for an unknown code.
int EffectEntryOfCode(int code);
bool EffectHasSpeed(int code);
bool EffectHasColour(int code);

bool CustomLighting(const ProfileRecord& record);
// Custom mode off, the effect's group chosen and its variant stored in that group's byte.
bool ChooseEffect(ProfileRecord& record, int code);
// Whether the speed slider applies: the effect has speed and custom mode is off.
bool SpeedApplies(const ProfileRecord& record);
// The chosen swatch: the paint colour in custom mode, the basic colour when the effect
// takes one, else -1.
int ColourIndexOf(const ProfileRecord& record);

// The colour map's value for a key's LED position: 0 unlit, 1..8 basic colour 0..7; bytes of
// 9 and above read as unlit.
int MapValue(const ProfileRecord& record, int position);
void SetMapValue(ProfileRecord& record, int position, int value);
// Painting keys at these LED positions tells the keyboard which special keys changed.
uint8_t PaintFlagOf(int position);
// A click on a key in custom mode: a lit key goes dark, a dark one takes the paint colour.
void PaintKeyClick(ProfileRecord& record, int position, uint8_t& paintFlags);
// A swatch chosen with keys selected: they take it, or go dark with Ctrl held (or with the
// unlit swatch).
void PaintKeysWithSwatch(ProfileRecord& record, int position, int swatch, bool ctrl,
                         uint8_t& paintFlags);

}  // namespace z310
