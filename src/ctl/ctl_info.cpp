// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ctl/ctl_info.h"

#include <QJsonArray>

#include "base/folders.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/utf16le.h"
#include "ctl/ctl_settings.h"
#include "device/class_device5294.h"
#include "device/hid_link.h"
#include "lang/language.h"
#include "model/backlight.h"
#include "model/key_caption.h"
#include "model/performance.h"
#include "model/profile_store.h"
#include "platform/hid_transport.h"
#include "platform/window_watch.h"

namespace z310::ctl {

namespace {

namespace sb = settings_block;

// One flag of the game-mode options byte: its bit mask, its key in the info JSON and its phrase in
// the text lines. InfoObject and WriteInfoText both walk kOptionNames, so a row added here shows
// up in both outputs.
struct OptionName {
    uint8_t bit;
    const char* key;   // in the JSON
    const char* text;  // in the lines
};
constexpr OptionName kOptionNames[] = {
    {0x01, "disableShiftTab", "no Shift+Tab"},
    {0x02, "disableAltTab", "no Alt+Tab"},
    {0x04, "disableAltF4", "no Alt+F4"},
    {0x40, "swapWasdAndArrows", "WASD and arrows swapped"},
};

// The low byte is written first as the red pair, so a stored colour of 0x0000FF comes out as
// "#ff0000" and 0x00FF00 as "#00ff00"; bits above the third byte are ignored.
QString RgbText(uint32_t colour) {
    return FormatText("#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Decodes a launch path or send text stored as UTF-16LE in a fixed kPathBytes buffer, reading up
// to kPathUnits code units.
QString FieldText(const std::array<uint8_t, kPathBytes>& field) {
    return QString::fromStdU16String(ReadUtf16Le(field.data(), kPathUnits));
}

// "...0.50 Sec." as the performance page ends its caption, without the dots.
QString Ending(const QString& ending) {
    // Only leading dots go, so "...0.50 Sec." becomes "0.50 Sec." with its final dot kept.
    QString text = ending;
    while (text.startsWith('.')) text.remove(0, 1);
    return text;
}

// Keys are 0-based here and 1-based in the JSON. The "launch" or "text" member is added only when
// the key's function id calls for it, so WriteInfoText tests whether those members exist rather
// than checking the function id.
QJsonObject KeyObject(const ProfileRecord& record, int key) {
    const size_t k = static_cast<size_t>(key);
    const KeyFunctionBlock& block = record.keyBlockImages[k].block;
    QJsonObject o{{"key", key + 1},
                  {"type", block.BaseType()},
                  {"function", block.FunctionId()},
                  {"caption", KeyCaption(record, key)}};
    if (block.FunctionId() == kLaunchFunctionId) o["launch"] = FieldText(record.launchPaths[k]);
    if (block.FunctionId() == kSendTextFunctionId) o["text"] = FieldText(record.sendTexts[k]);
    return o;
}

// Backslashes are doubled first. If they were doubled last, the backslashes the other replacements
// insert would be doubled too, and a tab would become two backslashes and a t instead of one.
QString Escaped(QString text) {
    return text.replace('\\', "\\\\")
        .replace('\n', "\\n")
        .replace('\r', "\\r")
        .replace('\t', "\\t");
}

}  // namespace

QJsonObject InfoObject(const TClassDevice5294& k) {
    // Reads the active profile from the shared profile store, indexed by the keyboard's 0-based
    // activeProfile, which the JSON reports 1-based.
    const ProfileRecord& record = TheProfileStore()[static_cast<size_t>(k.activeProfile)];
    const auto& s = record.settingsBlock;
    const int entry = CurrentEffectEntry(record);
    const BacklightEffect& effect = kBacklightEffects[static_cast<size_t>(entry)];
    // A stored colour byte past the last swatch is shown as the last one, so it never indexes
    // beyond kBasicColours; the JSON reports the swatch 1-based.
    const int swatch = std::min<int>(s[sb::kBasicColour], kBasicColourCount - 1);

    QJsonObject options;
    for (const OptionName& o : kOptionNames)
        options[o.key] = (s[sb::kGameModeOptions] & o.bit) != 0;
    QJsonArray keys;
    for (int key = 0; key < kMacroKeyCount; ++key) keys.append(KeyObject(record, key));
    // The windowed program switches profiles for games only where it can see their windows.
    const std::unique_ptr<WindowWatch> watch =
        OpenWindowWatch(SessionWatchPlace(!qEnvironmentVariableIsEmpty("DISPLAY")));

    // The window watch is opened only to report whether automatic switching is available and
    // through what, and it is released on return. WriteInfoText reads back every member name here,
    // so renaming one means renaming it there too.
    return QJsonObject{
        {"settingsFolder", ConfigFolder()},
        {"device", k.hidDevice ? k.hidDevice->Identity().path : QString()},
        {"firmware",
         QJsonObject{{"version", VersionText(k.firmwareVersion)}, {"supported", k.supported}}},
        {"activeProfile", k.activeProfile + 1},
        {"ledLayout", QJsonObject{{"rows", k.ledLayout.Rows()},
                                  {"columns", k.ledLayout.Columns()},
                                  {"valid", k.ledLayoutValid}}},
        {"effect", QJsonObject{{"name", EffectWord(entry)},
                               {"caption", LanguageText(effect.text)},
                               {"code", effect.code},
                               {"group", effect.group},
                               {"variant", effect.variant}}},
        {"customLighting", CustomLighting(record)},
        {"colour", QJsonObject{{"swatch", swatch + 1},
                               {"rgb", RgbText(kBasicColours[static_cast<size_t>(swatch)])},
                               {"applies", EffectHasColour(effect.code)}}},
        {"brightness", s[sb::kBrightness]},
        {"speed", QJsonObject{{"value", s[sb::kEffectSpeed]}, {"applies", SpeedApplies(record)}}},
        {"rollover", s[sb::kRollover] ? "full" : "16"},
        {"gameMode", QJsonObject{{"on", s[sb::kGameMode] != 0},
                                 {"optionBits", s[sb::kGameModeOptions]},
                                 {"options", options}}},
        {"repeat", QJsonObject{{"delay", record.RepeatDelay()}, {"speed", record.RepeatSpeed()}}},
        {"automaticSwitching", watch != nullptr},
        {"automaticSwitchingThrough", watch ? watch->Kind() : QString()},
        {"keys", keys},
    };
}

// A missing or mistyped member reads as 0, false or an empty string rather than failing, because
// QJsonValue conversions default that way.
void WriteInfoText(const QJsonObject& info, QTextStream& out) {
    const QJsonObject firmware = info["firmware"].toObject();
    const QJsonObject layout = info["ledLayout"].toObject();
    const QJsonObject effect = info["effect"].toObject();
    const QJsonObject colour = info["colour"].toObject();
    const QJsonObject speed = info["speed"].toObject();
    const QJsonObject game = info["gameMode"].toObject();
    const QJsonObject repeat = info["repeat"].toObject();
    // Appended to speed and basic colour when their "applies" flag is false, so the stored value
    // is still shown.
    const char* unused = " (not used by this effect)";

    out << "settings folder\t" << info["settingsFolder"].toString() << "\n";
    out << "device\t" << info["device"].toString() << "\n";
    out << "firmware\t" << firmware["version"].toString() << " ("
        << (firmware["supported"].toBool() ? "supported" : "not supported") << ")\n";
    out << "active profile\t" << info["activeProfile"].toInt() << "\n";
    out << "LED layout\trows " << layout["rows"].toInt() << ", columns "
        << layout["columns"].toInt() << ", " << (layout["valid"].toBool() ? "valid" : "not valid")
        << "\n";
    out << "effect\t" << effect["caption"].toString() << " (" << effect["name"].toString()
        << ", code " << effect["code"].toInt() << ", group " << effect["group"].toInt()
        << ", variant " << effect["variant"].toInt() << ")\n";
    out << "brightness\t" << info["brightness"].toInt() << "\n";
    out << "speed\t" << speed["value"].toInt() << (speed["applies"].toBool() ? "" : unused) << "\n";
    out << "basic colour\t" << colour["swatch"].toInt() << " (" << colour["rgb"].toString() << ")"
        << (colour["applies"].toBool() ? "" : unused) << "\n";
    out << "custom mode\t" << (info["customLighting"].toBool() ? "on" : "off") << "\n";
    // The JSON carries "full" or "16"; anything other than "full" prints as "16 key".
    out << "rollover\t" << (info["rollover"].toString() == "full" ? "Full Key" : "16 key") << "\n";
    // The raw option byte is printed in hex, followed by the phrase of each known bit that is set,
    // in kOptionNames order: 0x05 gives ", options 0x05, no Shift+Tab, no Alt+F4".
    out << "game mode\t" << (game["on"].toBool() ? "on" : "off")
        << FormatText(", options 0x%02x", game["optionBits"].toInt());
    const QJsonObject options = game["options"].toObject();
    for (const OptionName& o : kOptionNames)
        if (options[o.key].toBool()) out << ", " << o.text;
    out << "\n";
    const int delay = repeat["delay"].toInt();
    const int perSecond = repeat["speed"].toInt();
    // Leading dots are trimmed from the captions given by RepeatDelayEnding and RepeatSpeedEnding
    // by passing them through Ending.
    out << "repeat\tdelay " << delay << " (" << Ending(RepeatDelayEnding(delay)) << "), speed "
        << perSecond << " (" << Ending(RepeatSpeedEnding(perSecond)) << ")\n";
    out << "automatic switching\t"
        << (info["automaticSwitching"].toBool()
                ? "available (" + info["automaticSwitchingThrough"].toString() + ")"
                : QStringLiteral("unavailable: no X11 display, no wlroots compositor's toplevel "
                                 "list, no GNOME or KDE"))
        << "\n";
    // One line per programmable key. The launch path or send text appears only when InfoObject
    // added it, and the text is escaped so tabs and newlines stay on the key's line.
    for (const QJsonValue& value : info["keys"].toArray()) {
        const QJsonObject key = value.toObject();
        out << "key " << key["key"].toInt() << "\t" << key["caption"].toString()
            << FormatText(" (type %d, function 0x%02x", key["type"].toInt(),
                          key["function"].toInt());
        if (key.contains("launch")) out << ", launch " << key["launch"].toString();
        if (key.contains("text")) out << ", text \"" << Escaped(key["text"].toString()) << "\"";
        out << ")\n";
    }
}

}  // namespace z310::ctl
