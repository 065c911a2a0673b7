// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ctl/ctl_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>

#include "base/folders.h"
#include "base/paths.h"
#include "base/text.h"
#include "ctl/ctl_access.h"
#include "ctl/ctl_info.h"
#include "ctl/diagnose.h"
#include "device/class_device5294.h"
#include "device/firmware_carried.h"
#include "device/firmware_flasher.h"
#include "device/firmware_image.h"
#include "device/hid_link.h"
#include "device/status_target.h"
#include "lang/language.h"
#include "macro/macro_store.h"
#include "model/backlight.h"
#include "model/device_image.h"
#include "model/key_assignment.h"
#include "model/profile_store.h"
#include "platform/hid_transport.h"
#include "platform/instance_channel.h"
#include "platform/x11/repeat_rate.h"
#include "shell/profile_transfer.h"
#include "shell/registry.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

namespace z310::ctl {

namespace {

// Commands that talk to the keyboard: only these take the single-instance lock, and only these get
// the warning that the keyboard and the settings folder now differ.
const QStringList kDeviceCommands = {"info",  "apply", "import", "reset",
                                     "flash", "set",   "key",    "diagnose"};

// Turns a 1-based number into a 0-based index, so "3" gives 2; zero, a number above kProfileCount
// or a non-number returns false and leaves *profile untouched.
bool ParseProfile(const QString& text, int* profile) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > kProfileCount) return false;
    *profile = n - 1;
    return true;
}

// After a write the shadow holds what the keyboard stored; it matches the edited profile
// only when every block went through.
bool KeyboardHolds(const TClassDevice& keyboard) {
    if (!keyboard.IsOpen()) return false;
    // Builds what the keyboard should hold from the stored record of the edited profile, to
    // compare against the shadow part by part.
    DeviceImage expected;
    expected.SetFrom(TheProfileStore()[static_cast<size_t>(keyboard.editProfile)]);
    const DeviceImage& shadow = TheDeviceImage();
    return expected.settingsBlock == shadow.settingsBlock &&
           expected.colourMap == shadow.colourMap &&
           expected.keyBlockImages == shadow.keyBlockImages;
}

QString SupportText(const TClassDevice& d) {
    return d.supported ? QStringLiteral("supported") : QStringLiteral("not supported");
}

// Progress of a firmware update on the terminal.
class TerminalStatus final : public StatusTarget {
public:
    // Keeps only a reference to the stream, which must outlive this object.
    explicit TerminalStatus(QTextStream& out) : out_(out) {}
    // Ends an open progress bar first, so the text starts on a line of its own.
    void ShowStatusText(int textIndex) override {
        EndLine();
        out_ << LanguageText(textIndex) << "\n";
        out_.flush();
    }
    void SetProgressRange(int minimum, int maximum, int value) override {
        min_ = minimum;
        max_ = maximum;
        SetProgressPosition(value);
    }
    // With min 0, max 200 and value 50 the percent is 25, giving 10 '#' and 30 '.'; a range of
    // zero or less counts as 1, so there is no division by zero.
    void SetProgressPosition(int value) override {
        const int span = max_ > min_ ? max_ - min_ : 1;
        const int percent = std::clamp((value - min_) * 100 / span, 0, 100);
        // Redraws only when the percent changes; '\r' brings the cursor back so the bar is drawn
        // over itself on one line.
        if (percent == shown_) return;
        shown_ = percent;
        const int filled = percent * kWidth / 100;
        out_ << "\r[" << QString(filled, '#') << QString(kWidth - filled, '.') << "] " << percent
             << "%";
        out_.flush();
        open_ = true;
    }
    // Draws the bar at the top of its range, which is 100 percent.
    void EndProgress() override { SetProgressPosition(max_); }
    // Resetting shown_ to -1 makes the next bar draw even at the same percent as the last.
    void EndLine() {
        if (open_) out_ << "\n";
        open_ = false;
        shown_ = -1;
    }

private:
    static constexpr int kWidth = 40;
    QTextStream& out_;
    // shown_ is -1 while no bar has been drawn.
    int min_ = 0, max_ = 100, shown_ = -1;
    bool open_ = false;
};

// One command run: it holds the options and streams by reference, the single-instance channel, and
// the keyboard object that RunCommand fills in.
class Session {
public:
    Session(const Options& options, QTextStream& out, QTextStream& err)
        : options_(options), out_(out), err_(err), channel_(QLatin1String(kInstanceName)) {}
    // Tears down in reverse order of setup: the device objects first, then the transport they use,
    // and the channel last, which releases the lock.
    ~Session() {
        Registry().DestroyDevices();
        StopTransport();
        channel_.Close();
    }

    // Runs the command; a settings file that could not be saved makes it fail, whatever
    // reached the keyboard.
    int Run();

private:
    int RunCommand();
    int ReportUnsaved(int code);
    // Every error line is prefixed with the program name; the caller returns the code as its exit
    // status.
    int Fail(int code, const QString& message) {
        err_ << "z310ctl: " << message << "\n";
        return code;
    }
    // Usage mistakes all exit with kExitUsage and point to --help.
    int Usage(const QString& message) { return Fail(kExitUsage, message + " (see --help)"); }
    // Which program holds the keyboard, for the refusal.
    QString HolderText() const;
    // Connects and synchronises as the windowed program does; 0 when the keyboard is usable.
    int Connect();
    bool PermissionDenied();

    int List();
    int Info();
    int Apply();
    int Export();
    int Import();
    int Reset();
    int Flash();
    int Macros();
    int Set();
    int Key();
    // Makes the profile of --profile the edited one without a preview of its own: the change
    // is previewed once it is made.
    bool EditChosenProfile();
    // Writes the edited profile and makes it active, as a change on the pages followed by
    // Apply does; true when the keyboard holds the profile.
    bool PreviewAndApply();
    int WriteEdited(const QString& done);

    const Options& options_;
    QTextStream& out_;
    QTextStream& err_;
    InstanceChannel channel_;
    // Null until RunCommand has created the devices; each command that uses it runs only after
    // that.
    TClassDevice5294* keyboard_ = nullptr;
    // Each settings file that could not be saved, with the reason, in the order they failed.
    QList<QPair<QString, QString>> unsaved_;
};

// The observer is installed for the whole command and removed afterwards, so the lambda's captured
// this never outlives the session.
int Session::Run() {
    SetSaveFailureObserver([this](const QString& path, const QString& reason) {
        // A file that fails twice is listed once, with its first reason.
        for (const auto& [file, _] : unsaved_)
            if (file == path) return;
        unsaved_.append({path, reason});
    });
    const int code = ReportUnsaved(RunCommand());
    SetSaveFailureObserver({});
    return code;
}

// For example, apply succeeds but a profile file cannot be saved: the reason is printed, then the
// warning for device commands, and the exit code becomes kExitFailed; a code that already shows a
// failure is kept.
int Session::ReportUnsaved(int code) {
    if (unsaved_.isEmpty()) return code;
    for (const auto& [file, reason] : unsaved_)
        err_ << "z310ctl: cannot save " << file << ": " << reason << "\n";
    if (code == kExitOk && kDeviceCommands.contains(options_.command))
        err_ << "z310ctl: what was written to the keyboard stays there, but the settings "
                "folder does not hold it: a key's program or text lives only there, and "
                "the next start reads the old files\n";
    return code == kExitOk ? kExitFailed : code;
}

// The lock holder's first command word is its program path; the file name alone decides which
// message fits.
QString Session::HolderText() const {
    const InstanceChannel::Holder holder = channel_.LockHolder();
    const QString program =
        holder.command.isEmpty() ? QString() : QFileInfo(holder.command.front()).fileName();
    if (program == QLatin1String("z310ctl")) {
        // Shows the holder's command line with the program's bare name in place of its full path.
        QStringList words = holder.command.mid(1);
        words.prepend(program);
        return QStringLiteral(
                   "another z310ctl is using the keyboard (process %1: %2); wait "
                   "until it has finished, so that only one program drives it")
            .arg(holder.pid)
            .arg(words.join(' '));
    }
    return "z310-config is running for this user; end it (tray menu Exit or "
           "\"z310-config Destroy\") first, so that only one program drives the keyboard";
}

// The order matters: the lock comes first, diagnose leaves before any state is set up, and the
// settings folder, the language, the transport and the devices follow in turn.
int Session::RunCommand() {
    const QString& c = options_.command;
    const bool talks = kDeviceCommands.contains(c);
    // A device command whose lock is taken stops with kExitGuiRunning before anything touches the
    // keyboard.
    if (talks && !channel_.Acquire()) return Fail(kExitGuiRunning, HolderText());
    // Reads only, with a connection of its own: nothing of the program's state is set up.
    if (c == "diagnose") return RunDiagnose(options_, out_, err_);
    // Makes the settings folder before anything can save into it.
    QDir().mkpath(ConfigFolder());
    ChooseStartLanguage();
    StartTransport(options_.simulate);
    if (!Registry().CreateDevices()) return Fail(kExitFailed, "cannot create the device objects");
    keyboard_ = TheKeyboard();
    Shell().DevicesStarted = true;

    // list, export and macros run without a connection; each other command connects first.
    if (c == "list") return List();
    if (c == "export") return Export();
    if (c == "macros") return Macros();
    if (const int rc = Connect()) return rc;
    if (c == "info") return Info();
    if (c == "apply") return Apply();
    if (c == "import") return Import();
    if (c == "reset") return Reset();
    if (c == "set") return Set();
    if (c == "key") return Key();
    // ParseOptions lets only known commands through, and each one but flash is matched above, so
    // only flash reaches this line.
    return Flash();
}

// True when any HID device that matches the keyboard failed to open for lack of permission.
bool Session::PermissionDenied() {
    for (HidDevice* hid : TheHidTransport()->Devices())
        if (keyboard_->MatchHidDevice(*hid) && hid->OpenError() == HidOpenError::PermissionDenied)
            return true;
    return false;
}

// Opening happens in HandleDeviceChange; when it fails, a permission failure (exit 4) is told
// apart from no keyboard at all (exit 3).
int Session::Connect() {
    Registry().HandleDeviceChange();
    if (keyboard_->IsOpen()) return kExitOk;
    if (PermissionDenied())
        return Fail(kExitPermission, "the keyboard cannot be opened: " + PermissionDeniedText());
    return Fail(kExitNoKeyboard, "no keyboard found");
}

// One tab-separated line per matching device: path, vendor:product as zero-padded lowercase hex,
// product name, firmware version and support; firmware 0x0105 inside the keyboard's bounds prints
// "1.05" and "supported".
int Session::List() {
    Registry().HandleDeviceChange();  // opening tells which keyboards lack permission
    int listed = 0;
    for (HidDevice* hid : TheHidTransport()->Devices()) {
        if (!keyboard_->MatchHidDevice(*hid)) continue;
        const HidIdentity& id = hid->Identity();
        const bool inBounds = id.version >= keyboard_->MinFirmwareVersion() &&
                              id.version <= keyboard_->MaxFirmwareVersion();
        out_ << id.path << "\t" << FormatText("%04x:%04x", id.vendorId, id.productId) << "\t"
             << id.productName << "\t" << VersionText(id.version) << "\t"
             << (inBounds ? "supported" : "not supported");
        // The permission hint is appended to the line, so the device is still listed and counted.
        if (hid->OpenError() == HidOpenError::PermissionDenied)
            out_ << "\t" << PermissionDeniedText();
        out_ << "\n";
        ++listed;
    }
    return listed > 0 ? kExitOk : Fail(kExitNoKeyboard, "no keyboard found");
}

// --json prints the same object that the text form is written from.
int Session::Info() {
    const QJsonObject info = InfoObject(*keyboard_);
    if (options_.json)
        out_ << QJsonDocument(info).toJson(QJsonDocument::Indented);
    else
        WriteInfoText(info, out_);
    return kExitOk;
}

// Without --profile the active profile is used; when it is already the edited one, nothing is
// sent.
bool Session::EditChosenProfile() {
    TClassDevice5294& k = *keyboard_;
    const int profile = options_.profile >= 0 ? options_.profile : k.activeProfile;
    if (profile == k.editProfile) return true;
    k.selectingProfile = true;
    k.SelectProfile(profile);
    k.selectingProfile = false;
    // Success is judged by whether the edited profile actually moved, not by the call.
    return k.editProfile == profile;
}

bool Session::PreviewAndApply() {
    TClassDevice5294& k = *keyboard_;
    const auto& edited = TheProfileStore()[static_cast<size_t>(k.editProfile)].settingsBlock;
    // A copy: edited refers into the store, which the write can overwrite, so only the copy keeps
    // what was asked for.
    const auto wanted = edited;
    // A write opens with a state request, whose answer (the keyboard's live settings)
    // replaces the edited settings of the active profile. The pages preview every change, so
    // the answer carries the change; without the same preview it would be lost here.
    k.PreviewUpdate(0);
    k.ApplyProfile(true);
    // The keyboard must hold the profile and the stored settings must still equal the wanted ones
    // over the settings block's bytes.
    return KeyboardHolds(k) &&
           std::equal(wanted.begin(), wanted.begin() + settings_block::kBytes, edited.begin());
}

int Session::WriteEdited(const QString& done) {
    if (!PreviewAndApply()) return Fail(kExitFailed, "writing the profile failed");
    // editProfile is 0-based, so one is added for the user.
    out_ << done << " in profile " << keyboard_->editProfile + 1
         << ", written to the keyboard and active\n";
    return kExitOk;
}

// Refuses unsupported firmware before anything is changed, then edits the chosen profile's record
// and writes it in one go.
int Session::Set() {
    if (!keyboard_->supported) return Fail(kExitFailed, "the keyboard's firmware is not supported");
    if (!EditChosenProfile()) return Fail(kExitFailed, "cannot choose that profile");
    const SettingsChange& change = options_.settings;
    ProfileRecord& record = TheProfileStore()[static_cast<size_t>(keyboard_->editProfile)];
    ApplySettingsChange(change, record);
    // Kept for effects that take them, but worth a word when the chosen one does not.
    const int code = kBacklightEffects[static_cast<size_t>(CurrentEffectEntry(record))].code;
    if (change.swatch && !EffectHasColour(code))
        err_ << "z310ctl: note: the effect takes no colour; the colour is kept for others\n";
    if (change.speed && !SpeedApplies(record))
        err_ << "z310ctl: note: the effect takes no speed; the speed is kept for others\n";
    if (change.repeatDelay && !TheRepeatRate().Available())
        err_ << "z310ctl: note: no X11 display, so the desktop's key repeat is not changed now; "
                "the profile keeps the values\n";
    return WriteEdited("settings changed");
}

// The command's kind picks the same menu item the key-function menu would, and disable stays
// KeyDisabled.
int Session::Key() {
    if (!keyboard_->supported) return Fail(kExitFailed, "the keyboard's firmware is not supported");
    if (!EditChosenProfile()) return Fail(kExitFailed, "cannot choose that profile");
    const KeyChange& change = options_.key;
    // As the key-function menu stores a choice, the command line giving what its entry
    // dialog would ask for.
    KeyFunctionItem item = KeyFunctionItem::KeyDisabled;
    if (change.kind == KeyChange::Kind::Launch) item = KeyFunctionItem::AssignLaunch;
    if (change.kind == KeyChange::Kind::Text) item = KeyFunctionItem::AssignString;
    const KeySlot slot = keyboard_->EditedKey(change.key);
    // Items that open an entry dialog get the path or text as the entry; others get only their
    // default block.
    const bool assigned = KindOfChoice(item) == KeyChoiceKind::Entry
                              ? AssignEntry(slot, item, DefaultBlock(item), change.value)
                              : AssignBlock(slot, DefaultBlock(item));
    if (!assigned) return Fail(kExitFailed, "cannot change the key's function");
    // change.key is 0-based, so key 1 is the first programmable key.
    return WriteEdited(QStringLiteral("key %1 changed").arg(change.key + 1));
}

// Argument checks come before the support check, so a usage error gets exit 2 even on unsupported
// firmware.
int Session::Apply() {
    int profile = keyboard_->activeProfile;
    if (options_.args.size() > 1) return Usage("apply takes at most one profile number");
    if (options_.args.size() == 1 && !ParseProfile(options_.args[0], &profile))
        return Usage("profile numbers are 1 to 5");
    if (!keyboard_->supported) return Fail(kExitFailed, "the keyboard's firmware is not supported");
    // Switches to the profile first, so ApplyProfile writes that one and makes it active.
    Registry().SwitchProfile(profile, Registry().currentDevice);
    keyboard_->ApplyProfile(true);
    if (!KeyboardHolds(*keyboard_)) return Fail(kExitFailed, "writing the profile failed");
    out_ << "profile " << profile + 1 << " written to the keyboard and active\n";
    return kExitOk;
}

// Needs no connection and no support check: only the stored profile is written to the file.
int Session::Export() {
    int profile = 0;
    if (options_.args.size() != 2 || !ParseProfile(options_.args[0], &profile))
        return Usage("export takes a profile number 1 to 5 and a file");
    if (!ExportProfileFile(Registry(), profile, options_.args[1]))
        return Fail(kExitFailed, "cannot export to " + options_.args[1]);
    out_ << "profile " << profile + 1 << " exported to " << options_.args[1] << "\n";
    return kExitOk;
}

int Session::Import() {
    int profile = 0;
    if (options_.args.size() != 2 || !ParseProfile(options_.args[0], &profile))
        return Usage("import takes a profile number 1 to 5 and a file");
    if (!keyboard_->supported) return Fail(kExitFailed, "the keyboard's firmware is not supported");
    // Checked before the profile is switched to: a refused file sends nothing.
    if (!ProfileFileImportable(Registry(), options_.args[1]))
        return Fail(kExitFailed, options_.args[1] + " is not a profile file that can be imported");
    // Switching before importing makes the imported profile the one that ApplyProfile then writes.
    Registry().SwitchProfile(profile, Registry().currentDevice);
    if (!ImportProfileFile(Registry(), profile, options_.args[1]))
        return Fail(kExitFailed, "cannot import " + options_.args[1]);
    keyboard_->ApplyProfile(true);
    if (!KeyboardHolds(*keyboard_)) return Fail(kExitFailed, "writing the profile failed");
    out_ << "profile " << profile + 1 << " imported from " << options_.args[1]
         << " and written to the keyboard\n";
    return kExitOk;
}

int Session::Reset() {
    if (!options_.args.isEmpty()) return Usage("reset takes no arguments");
    if (!keyboard_->supported) return Fail(kExitFailed, "the keyboard's firmware is not supported");
    // Acts on the active profile; KeyboardHolds then checks that the keyboard holds the restored
    // profile.
    keyboard_->RestoreFactoryProfile();
    if (!KeyboardHolds(*keyboard_)) return Fail(kExitFailed, "resetting the profile failed");
    out_ << "profile " << keyboard_->activeProfile + 1 << " reset to factory settings\n";
    return kExitOk;
}

int Session::Flash() {
    if (!options_.args.isEmpty()) return Usage("flash takes no arguments but --yes");
    TClassDevice5294& k = *keyboard_;
    FirmwareBuffer buffer;
    int version = -1;
    // Fills the buffer and the carried image's version, or fails with the language's text for that
    // case.
    if (!CheckFirmwareUpdate(k, buffer, &version)) return Fail(kExitFailed, LanguageText(220));
    out_ << "keyboard firmware " << VersionText(k.firmwareVersion) << " (" << SupportText(k)
         << "), carried image " << k.firmwareName << " (" << VersionText(version) << ")\n";
    if (!options_.yes) {
        out_ << LanguageText(221) << " [y/N] ";
        out_.flush();
        // Only the first character of the answer counts, so "yes" proceeds and an empty line or
        // end of input means no.
        char answer[16] = {};
        if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y'))
            return Fail(kExitFailed, "not flashed");
    }
    TerminalStatus status(out_);
    bool ok = false;
    {
        FirmwareUpdateScope scope(k);
        FirmwareFlasher flasher(k, buffer, &status);
        ok = flasher.FlashFirmware();
    }
    status.EndLine();
    if (!ok) return Fail(kExitFailed, "the firmware update failed");
    // Looks the keyboard up again so firmwareVersion reports the newly flashed image.
    Registry().HandleDeviceChange();
    out_ << "keyboard firmware now " << VersionText(k.firmwareVersion) << "\n";
    return kExitOk;
}

// Each subcommand checks its own word count; anything else falls to the usage line at the end.
int Session::Macros() {
    const QStringList& a = options_.args;
    if (a.isEmpty()) return Usage("macros needs list, export or import");
    LoadMacroStore(false);
    if (a[0] == "list" && a.size() == 1) {
        const MacroStoreImage& store = TheMacroStore();
        // Macros are numbered from 1 in the listing.
        for (int i = 0; i < store.Count(); ++i) {
            const MacroRecord& r = store.records[static_cast<size_t>(i)];
            out_ << i + 1 << "\t" << MacroName(r) << "\t" << r.block.EventCount() << " events\n";
        }
        return kExitOk;
    }
    if (a[0] == "export" && a.size() == 3) {
        const int index = FindMacroByName(a[1]);
        if (index < 0) return Fail(kExitFailed, "no macro named " + a[1]);
        // The stored record whole, editor settings included: the manager's working copy
        // keeps its own settings, but here nothing is being edited.
        WorkingMacro() = TheMacroStore().records[static_cast<size_t>(index)];
        if (!ExportMacro(a[2])) return Fail(kExitFailed, "cannot export to " + a[2]);
        out_ << "macro " << a[1] << " exported to " << a[2] << "\n";
        return kExitOk;
    }
    if (a[0] == "import" && a.size() == 2) {
        const int before = TheMacroStore().Count();
        if (before >= MacroStoreImage::kCapacity)
            return Fail(kExitFailed, QStringLiteral("the macro store is full (%1 macros); "
                                                    "delete one in the macro manager first")
                                         .arg(MacroStoreImage::kCapacity));
        if (!ImportMacro(a[1]))
            return Fail(kExitFailed, a[1] + " is not a macro file that can be imported");
        // No message here: the save failure reaches unsaved_ through the observer, and
        // ReportUnsaved prints the file and reason.
        if (!SaveMacroStore()) return kExitFailed;  // the file and the reason follow
        const MacroStoreImage& store = TheMacroStore();
        // When the count grew, the last record is the new one; otherwise only "a macro" is named.
        out_ << "imported as "
             << (store.Count() > before
                     ? MacroName(store.records[static_cast<size_t>(store.Count() - 1)])
                     : QStringLiteral("a macro"))
             << "\n";
        return kExitOk;
    }
    return Usage("macros list | macros export NAME FILE | macros import FILE");
}

}  // namespace

QString UsageText() {
    return QStringLiteral(
        "usage: z310ctl [--simulate] [--program-folder DIR] [--config-folder DIR] COMMAND "
        "[ARGS]\n"
        "\n"
        "commands:\n"
        "  list                     keyboards found: path, vendor:product, product, firmware\n"
        "  info [--json]            connect and show the active profile, LED layout, settings\n"
        "                           and key functions (--json: one JSON object for scripts)\n"
        "  apply [N]                write profile N (1..5, default the active one) and make it "
        "active\n"
        "  export N FILE            save profile N as a profile file\n"
        "  import N FILE            read profile N from a profile file and write it to the "
        "keyboard\n"
        "  reset                    restore the active profile to factory settings\n"
        "  set [--profile N] SETTING VALUE ...\n"
        "                           change settings of the active profile (or of N, which\n"
        "                           becomes active) and write them in one go:\n"
        "                             effect NAME|CODE  e.g. starry, \"trial of light\", 9\n"
        "                             colour 1..9       the basic colour swatches\n"
        "                             brightness 0..5   speed 0..5\n"
        "                             rollover 16|full  game-mode on|off\n"
        "                             repeat DELAY SPEED  key repeat 0..3 and 0..31\n"
        "  key [--profile N] K launch PATH | K text TEXT | K disable\n"
        "                           programmable key K (1..4, as info numbers them)\n"
        "  flash [--yes]            flash the carried firmware image (asks unless --yes)\n"
        "  macros list              the stored macros\n"
        "  macros export NAME FILE  save a macro as a .macro file\n"
        "  macros import FILE       add a .macro file to the store\n"
        "  diagnose [--json] [--out FILE] [--record DIR]\n"
        "                           read what the keyboard tells about itself (interfaces,\n"
        "                           descriptors, firmware, feature reports, memory) without\n"
        "                           changing anything, for a bug report; --out writes it to\n"
        "                           FILE, --record also keeps every exchange in DIR for a replay\n"
        "\n"
        "options:\n"
        "  --simulate               use the virtual keyboard (Z310_SIM_VERSION, Z310_SIM_TRACE,\n"
        "                           Z310_SIM_STATE, Z310_SIM_CONTROL as for\n"
        "                           \"z310-config Simulate\")\n"
        "  --program-folder DIR     act as the program in DIR (default: the folder of z310ctl)\n"
        "  --config-folder DIR      keep settings, profiles and macros in DIR (default: config/\n"
        "                           in the program folder when it is writable, else\n"
        "                           $XDG_CONFIG_HOME/z310, ~/.config/z310 when unset)\n"
        "\n"
        "exit codes: 0 success, 1 the operation failed, 2 usage error, 3 no keyboard,\n"
        "            4 permission denied, 5 z310-config (or another\n"
        "            z310ctl) is running\n");
}

// Options may appear anywhere; the first remaining word is the command and the rest are its
// arguments, so "key 1 text -- --go" leaves key, 1, text and --go.
bool ParseOptions(const QStringList& arguments, Options& o, QString& error) {
    QStringList rest;
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (optionsEnded) {
            rest << a;
        } else if (a == "--") {
            optionsEnded = true;  // a key's text may start with dashes
        } else if (a == "--simulate") {
            o.simulate = true;
        } else if (a == "--yes") {
            o.yes = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--profile") {
            // Stored 0-based, so --profile 0 or a missing number is refused.
            if (++i >= arguments.size() || !ParseProfile(arguments[i], &o.profile)) {
                error = "--profile takes a profile number 1 to 5";
                return false;
            }
        } else if (a == "--out" || a == "--record") {
            if (++i >= arguments.size()) {
                error = a + (a == "--out" ? " needs a file" : " needs a folder");
                return false;
            }
            (a == "--out" ? o.outFile : o.recordDir) = arguments[i];
        } else if (a == "--program-folder") {
            if (++i >= arguments.size()) {
                error = "--program-folder needs a folder";
                return false;
            }
            o.programFolder = arguments[i];
        } else if (a == "--config-folder") {
            if (++i >= arguments.size()) {
                error = "--config-folder needs a folder";
                return false;
            }
            o.configFolder = arguments[i];
        } else if (a.startsWith("--")) {
            error = "unknown option " + a;
            return false;
        } else {
            rest << a;
        }
    }
    if (rest.isEmpty()) {
        error = "no command given";
        return false;
    }
    o.command = rest.takeFirst();
    o.args = rest;
    static const QStringList kCommands = {"list",  "info",  "apply",  "export", "import",
                                          "reset", "flash", "macros", "set",    "key",
                                          "diagnose"};
    if (!kCommands.contains(o.command)) {
        error = "unknown command " + o.command;
        return false;
    }
    // Each option is refused unless the command uses it, so a stray option fails instead of being
    // ignored.
    if (o.yes && o.command != "flash") {
        error = "--yes belongs to flash";
        return false;
    }
    if (o.json && o.command != "info" && o.command != "diagnose") {
        error = "--json belongs to info and diagnose";
        return false;
    }
    if ((!o.outFile.isEmpty() || !o.recordDir.isEmpty()) && o.command != "diagnose") {
        error = "--out and --record belong to diagnose";
        return false;
    }
    if (o.command == "diagnose" && !o.args.isEmpty()) {
        error = "diagnose takes no arguments but --json, --out and --record";
        return false;
    }
    if (!o.recordDir.isEmpty() && o.simulate) {
        error = "--record needs a real keyboard: the virtual one has no sysfs devices to record";
        return false;
    }
    if (o.profile >= 0 && o.command != "set" && o.command != "key") {
        error = "--profile belongs to set and key";
        return false;
    }
    if (o.command == "list" && !o.args.isEmpty()) {
        error = "list takes no arguments";
        return false;
    }
    if (o.command == "info" && !o.args.isEmpty()) {
        error = "info takes no arguments but --json";
        return false;
    }
    // The settings and key words are parsed here, so a bad value fails before anything touches the
    // keyboard.
    if (o.command == "set" && !ParseSettingsWords(o.args, o.settings, error)) return false;
    if (o.command == "key" && !ParseKeyWords(o.args, o.key, error)) return false;
    // The program folder must already exist; the settings folder may be missing and is made on
    // first use.
    if (!o.programFolder.isEmpty() && !QFileInfo(o.programFolder).isDir()) {
        error = "no such folder: " + o.programFolder;
        return false;
    }
    // A missing settings folder is made on first use, but a file in its place is a mistake.
    if (!o.configFolder.isEmpty() && QFileInfo::exists(o.configFolder) &&
        !QFileInfo(o.configFolder).isDir()) {
        error = "not a folder: " + o.configFolder;
        return false;
    }
    return true;
}

// The folders are set before the session is built, so the channel and every later path use them.
int RunCommand(const Options& options, QTextStream& out, QTextStream& err) {
    if (!options.programFolder.isEmpty()) SetProgramFolder(options.programFolder);
    if (!options.configFolder.isEmpty()) SetSettingsFolder(options.configFolder);
    Session session(options, out, err);
    return session.Run();
}

}  // namespace z310::ctl
