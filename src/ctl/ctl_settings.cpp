// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ctl/ctl_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <vector>

#include "lang/text_table.h"
#include "model/backlight.h"
#include "model/performance.h"
#include "platform/x11/text_typer.h"

namespace z310::ctl {

namespace {

namespace sb = settings_block;

// Launch paths and send texts hold this many characters before their terminator.
constexpr int kMaxFieldChars = kPathUnits - 1;

// Plain decimal digits only: "+3", " 3" or "3.0" in a script are more likely mistakes.
bool ParseNumber(const QString& text, int minimum, int maximum, int* value) {
    // The four-character cap keeps toInt far from overflow and rejects inputs such as "00001" even
    // when their value is in range; "0042" is still taken as 42.
    if (text.isEmpty() || text.size() > 4) return false;
    for (QChar c : text)
        if (c < '0' || c > '9') return false;
    const int n = text.toInt();
    // The value is written only on success, so a caller keeps its earlier value when parsing
    // fails.
    if (n < minimum || n > maximum) return false;
    *value = n;
    return true;
}

// An empty word is what Words::Next returns past the end, so a missing value reads as "not
// nothing" in messages.
QString Shown(const QString& word) {
    return word.isEmpty() ? QStringLiteral("nothing") : "\"" + word + "\"";
}

QString EffectList() {
    QStringList words;
    for (int i = 0; i < kEffectCount; ++i) words << EffectWord(i);
    return words.join(", ");
}

// Takes the next word as a number in range, or says what the setting takes.
class Words {
public:
    // Keeps references to the word list and the error string, so a Words must not outlive either;
    // at_ is the index of the next word.
    Words(const QStringList& words, QString& error) : words_(words), error_(error) {}
    bool AtEnd() const { return at_ >= words_.size(); }
    QString Next() { return at_ < words_.size() ? words_[at_++] : QString(); }
    // The word is consumed even when it is rejected, so "brightness x" fails with a message naming
    // the range and "x".
    bool Number(const QString& setting, int minimum, int maximum, std::optional<int>& out) {
        const QString word = Next();
        int n = 0;
        if (!ParseNumber(word, minimum, maximum, &n))
            return Fail(QStringLiteral("%1 takes %2 to %3, not %4")
                            .arg(setting)
                            .arg(minimum)
                            .arg(maximum)
                            .arg(Shown(word)));
        out = n;
        return true;
    }
    // Returns false so a caller can write return words.Fail(...) and stop with the message in
    // place.
    bool Fail(const QString& message) {
        error_ = message;
        return false;
    }

private:
    const QStringList& words_;
    QString& error_;
    int at_ = 0;
};

// True when the setting has not appeared yet; a second "brightness 3" in one call fails with
// "brightness is given twice".
template <typename T>
bool Once(const std::optional<T>& field, const QString& setting, Words& words) {
    return !field || words.Fail(setting + " is given twice");
}

}  // namespace

// Entries outside 0 to kEffectCount - 1 give an empty string.
QString EffectWord(int entry) {
    if (entry < 0 || entry >= kEffectCount) return QString();
    const int text = kBacklightEffects[static_cast<size_t>(entry)].text;
    return QString::fromUtf16(kEnglishTable.texts[text]).toLower().replace(' ', '-');
}

// A plain number is taken directly as an effect code, bounded by kEffectCount - 1. Any other word
// is trimmed, lowercased and hyphenated before matching, so "Trial of Light" finds the entry whose
// word is "trial-of-light" and returns that entry's code rather than its index.
int EffectCodeOfWord(const QString& word) {
    int code = -1;
    if (ParseNumber(word, 0, kEffectCount - 1, &code)) return code;
    const QString wanted = word.trimmed().toLower().replace(' ', '-');
    for (int i = 0; i < kEffectCount; ++i)
        if (EffectWord(i) == wanted) return kBacklightEffects[static_cast<size_t>(i)].code;
    return -1;
}

// Reads setting-value pairs until the words run out. Each setting may appear once, and the first
// error stops parsing, leaving the change partly filled.
bool ParseSettingsWords(const QStringList& list, SettingsChange& c, QString& error) {
    Words words(list, error);
    if (words.AtEnd()) return words.Fail("set needs at least one setting and its value");
    while (!words.AtEnd()) {
        const QString setting = words.Next();
        if (setting == "effect") {
            if (!Once(c.effectCode, setting, words)) return false;
            const QString word = words.Next();
            const int code = EffectCodeOfWord(word);
            if (code < 0)
                return words.Fail(QStringLiteral("effect takes a code 0 to %1 or one of %2; not %3")
                                      .arg(kEffectCount - 1)
                                      .arg(EffectList(), Shown(word)));
            c.effectCode = code;
        } else if (setting == "colour" || setting == "color") {
            // Swatches are given 1-based and stored 0-based, so "colour 3" stores 2.
            std::optional<int> swatch;
            if (!Once(c.swatch, setting, words) ||
                !words.Number(setting, 1, kBasicColourCount, swatch))
                return false;
            c.swatch = *swatch - 1;
        } else if (setting == "brightness") {
            if (!Once(c.brightness, setting, words) ||
                !words.Number(setting, 0, kMaxBrightness, c.brightness))
                return false;
        } else if (setting == "speed") {
            if (!Once(c.speed, setting, words) ||
                !words.Number(setting, 0, kMaxEffectSpeed, c.speed))
                return false;
        } else if (setting == "rollover") {
            if (!Once(c.fullRollover, setting, words)) return false;
            const QString word = words.Next();
            if (word != "16" && word != "full")
                return words.Fail("rollover takes 16 or full, not " + Shown(word));
            c.fullRollover = word == "full";
        } else if (setting == "game-mode") {
            if (!Once(c.gameMode, setting, words)) return false;
            const QString word = words.Next();
            if (word != "on" && word != "off")
                return words.Fail("game-mode takes on or off, not " + Shown(word));
            c.gameMode = word == "on";
        } else if (setting == "repeat") {
            // repeat takes two numbers, delay then speed. Only repeatDelay is checked for a second
            // use, because this branch always sets both together.
            if (!Once(c.repeatDelay, setting, words) ||
                !words.Number("repeat delay", 0, kMaxRepeatDelay, c.repeatDelay) ||
                !words.Number("repeat speed", 0, kMaxRepeatSpeed, c.repeatSpeed))
                return false;
        } else {
            return words.Fail("unknown setting " + Shown(setting) +
                              "; set takes effect, colour, brightness, speed, rollover, "
                              "game-mode and repeat");
        }
    }
    return true;
}

// Only settings present in the change are written. The effect is chosen first through
// ChooseEffect, and an explicit colour, brightness or speed is written after it.
void ApplySettingsChange(const SettingsChange& c, ProfileRecord& record) {
    auto& s = record.settingsBlock;
    if (c.effectCode) ChooseEffect(record, *c.effectCode);
    if (c.swatch) s[sb::kBasicColour] = static_cast<uint8_t>(*c.swatch);
    // The pages flag every brightness or speed change for the keyboard.
    if (c.brightness) {
        // The flag is set once whichever of brightness or speed changes, and it is never cleared
        // here.
        s[sb::kLevelChanged] = 1;
        s[sb::kBrightness] = static_cast<uint8_t>(*c.brightness);
    }
    if (c.speed) {
        s[sb::kLevelChanged] = 1;
        s[sb::kEffectSpeed] = static_cast<uint8_t>(*c.speed);
    }
    if (c.fullRollover) s[sb::kRollover] = *c.fullRollover ? 1 : 0;
    if (c.gameMode) s[sb::kGameMode] = *c.gameMode ? 1 : 0;
    if (c.repeatDelay) record.SetRepeatDelay(*c.repeatDelay);
    if (c.repeatSpeed) record.SetRepeatSpeed(*c.repeatSpeed);
}

bool ParseKeyWords(const QStringList& list, KeyChange& c, QString& error) {
    Words words(list, error);
    const QString usage = QStringLiteral("key N launch PATH | key N text TEXT | key N disable");
    // An empty list fails with the usage line. A missing action after the number reads as an empty
    // word and fails the same way.
    if (list.isEmpty()) return words.Fail(usage);
    int key = 0;
    const QString number = words.Next();
    if (!ParseNumber(number, 1, kMacroKeyCount, &key))
        return words.Fail(QStringLiteral("key numbers are 1 to %1, not %2")
                              .arg(kMacroKeyCount)
                              .arg(Shown(number)));
    // Key numbers are 1-based on the command line and 0-based in the change.
    c.key = key - 1;
    const QString action = words.Next();
    if (action == "disable") {
        c.kind = KeyChange::Kind::Disable;
    } else if (action == "launch" || action == "text") {
        c.kind = action == "launch" ? KeyChange::Kind::Launch : KeyChange::Kind::Text;
        if (words.AtEnd())
            return words.Fail(action + " needs a " + (action == "launch" ? "path" : "text"));
        c.value = words.Next();
        if (c.value.isEmpty()) return words.Fail(action + " takes no empty value");
        // QString::size counts UTF-16 units, and the limit is one unit short of the field so the
        // terminator still fits.
        if (c.value.size() > kMaxFieldChars)
            return words.Fail(QStringLiteral("%1 takes at most %2 characters, not %3")
                                  .arg(action)
                                  .arg(kMaxFieldChars)
                                  .arg(c.value.size()));
    } else {
        return words.Fail(usage);
    }
    // A text with blanks reaches here as several words unless the shell quotes it, so extra words
    // fail instead of being dropped.
    if (!words.AtEnd())
        return words.Fail("too many words after " + action + " (quote a text with blanks)");
    if (c.kind == KeyChange::Kind::Text) {
        std::vector<unsigned long> keysyms;
        // The keysyms only test that every character can be typed; they are not kept.
        if (!KeysymsOfText(c.value, &keysyms))
            return words.Fail("the text holds a character no key can type (a control character)");
    }
    if (c.kind == KeyChange::Kind::Launch) {
        // The windowed program starts the key's program later and from elsewhere: a path
        // relative to this terminal's folder is made whole now. Bare names stay for PATH,
        // addresses with a scheme for the desktop.
        const bool address = QUrl(c.value).scheme().size() > 1;
        // A one-letter scheme does not count as an address, so "c:/tool" is not taken for one.
        // "bin/tool" becomes absolute against the current folder, while "tool" and "/usr/bin/tool"
        // stay as given.
        if (!address && c.value.contains('/') && QDir::isRelativePath(c.value))
            c.value = QFileInfo(c.value).absoluteFilePath();
        // Making the path absolute can lengthen it past the field, so the length is checked again.
        if (c.value.size() > kMaxFieldChars)
            return words.Fail(
                QStringLiteral("the whole path is longer than %1 characters").arg(kMaxFieldChars));
    }
    return true;
}

}  // namespace z310::ctl
