// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "model/profile_record.h"

namespace z310::ctl {

// What one "set" call changes in a profile; a field left empty keeps the profile's value.
struct SettingsChange {
    std::optional<int> effectCode;
    std::optional<int> swatch;  // 0..8, shown as 1..9
    std::optional<int> brightness;
    std::optional<int> speed;
    std::optional<bool> fullRollover;
    std::optional<bool> gameMode;
    std::optional<int> repeatDelay;
    std::optional<int> repeatSpeed;
};

// The words after "set"; false with a message naming the allowed values on misuse.
bool ParseSettingsWords(const QStringList& words, SettingsChange& change, QString& error);
// Changes the record as the keyboard pages do for the same choices.
void ApplySettingsChange(const SettingsChange& change, ProfileRecord& record);

// What one "key" call does to a programmable key.
struct KeyChange {
    enum class Kind { Launch, Text, Disable };
    int key = 0;  // 0..3, shown as 1..4
    Kind kind = Kind::Disable;
    QString value;
};

// The words after "key"; false with a message on misuse.
bool ParseKeyWords(const QStringList& words, KeyChange& change, QString& error);

// The word "set effect" takes for effect entry 0..17: its English caption in lower case
// with hyphens for blanks ("trial-of-light").
QString EffectWord(int entry);
// The effect code of a word or code as "set effect" takes it; -1 when it names none.
int EffectCodeOfWord(const QString& word);

}  // namespace z310::ctl
