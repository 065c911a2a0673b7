// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "sim/control_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sim/keyboard_firmware.h"
#include "sim/virtual_keyboard.h"

namespace z310::sim {

namespace {

// Prefix of every message this file writes to stderr.
constexpr const char* kWho = "virtual keyboard control";
constexpr int kMaxByte = 0xFF;

// Splits on spaces and tabs only, so runs of blanks give no empty words, and a blank line gives no
// words at all. Example: " key\t 3 " gives "key" and "3".
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    constexpr std::string_view kBlanks = " \t";
    size_t at = line.find_first_not_of(kBlanks);
    while (at != std::string_view::npos) {
        const size_t end = line.find_first_of(kBlanks, at);
        words.push_back(line.substr(at, end - at));
        at = end == std::string_view::npos ? end : line.find_first_not_of(kBlanks, end);
    }
    return words;
}

// A decimal or 0x-hexadecimal number without sign, at most max.
bool ParseNumber(std::string_view word, int max, int& value) {
    // Hex needs at least one digit after the prefix. "0x" on its own stays decimal and fails at
    // the 'x', because the whole word must be consumed.
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    // Signs are refused here, before from_chars, which would accept a leading minus.
    if (word.empty() || word[0] == '+' || word[0] == '-') return false;
    long v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, base);
    // Overflow of long, trailing characters and values above max all fail. Example: "0x100" with
    // max 255 parses as 256 and is refused.
    if (ec != std::errc() || end != word.data() + word.size() || v > max) return false;
    value = static_cast<int>(v);
    return true;
}

// Built by appending: GCC 12 at -O3 warns -Wrestrict on "\"" + std::string(...).
std::string Quoted(std::string_view word) {
    std::string quoted;
    quoted.reserve(word.size() + 2);
    quoted.append(1, '"').append(word).append(1, '"');
    return quoted;
}

// The line as it can be shown on a terminal: control characters become '?'.
std::string Printable(std::string_view line) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Trailing carriage returns are dropped first, so a line that ended in CRLF shows no stray
    // '?'.
    std::string out(line);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

// With err 0 the system error text and its separator are left out.
void Complain(const QString& path, const char* what, int err = 0) {
    std::fprintf(stderr, "%s: %s: %s%s%s\n", kWho, QFile::encodeName(path).constData(), what,
                 err ? ": " : "", err ? std::strerror(err) : "");
}

// A regular file that a test's "echo key 1 > path" left when no pipe was there: empty, or
// nothing but control lines. Opened without blocking and without following links.
bool HoldsOnlyControlLines(const QByteArray& name, qint64 maxBytes) {
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // The buffer is one byte longer than maxBytes, so a file over the limit shows itself without
    // being read in full.
    std::string text(static_cast<size_t>(maxBytes) + 1, '\0');
    size_t got = 0;
    bool readOk = true;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // End of file ends the loop successfully, and a read error that is not EINTR makes the
            // whole check fail.
            readOk = n == 0;
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!readOk || got > static_cast<size_t>(maxBytes)) return false;
    text.resize(got);
    std::string_view rest(text);
    // Every newline-separated piece must parse. Blank pieces parse as empty commands, so an empty
    // file also passes.
    while (!rest.empty()) {
        const size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        ControlCommand command;
        std::string error;
        if (!ParseControlLine(line, command, error)) return false;
    }
    return true;
}

}  // namespace

bool ParseControlLine(std::string_view line, ControlCommand& command, std::string& error) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    // command is reset before parsing, so a blank line succeeds with the default command, and a
    // failed line leaves no half-filled fields.
    command = ControlCommand();
    if (words.empty()) return true;
    const std::string_view verb = words[0];
    const size_t arguments = words.size() - 1;
    using Kind = ControlCommand::Kind;
    // These three verbs take no arguments, and any extra word is an error rather than being
    // ignored.
    if (verb == "reload" || verb == "unplug" || verb == "plug") {
        if (arguments != 0) {
            error = std::string(verb) + " takes no arguments";
            return false;
        }
        command.kind = verb == "reload"   ? Kind::Reload
                       : verb == "unplug" ? Kind::Unplug
                                          : Kind::Plug;
        return true;
    }
    if (verb == "key") {
        if (arguments != 1) {
            error = "key takes one key number 0.." + std::to_string(kMacroKeyCount - 1);
            return false;
        }
        // The key number may be decimal or hex, so "key 0x03" gives key 3. A value past
        // kMacroKeyCount - 1 is refused with the allowed range.
        if (!ParseNumber(words[1], kMacroKeyCount - 1, command.key)) {
            error = "key number " + Quoted(words[1]) + " is not 0.." +
                    std::to_string(kMacroKeyCount - 1);
            return false;
        }
        command.kind = Kind::Key;
        return true;
    }
    if (verb == "settings") {
        // The word count must match the block size exactly before any byte is parsed, so a short
        // line reports the count, not a bad byte.
        if (arguments != settings_block::kBytes) {
            error = "settings takes " + std::to_string(settings_block::kBytes) + " bytes, not " +
                    std::to_string(arguments);
            return false;
        }
        for (size_t i = 0; i < command.settings.size(); ++i) {
            int value = 0;
            if (!ParseNumber(words[i + 1], kMaxByte, value)) {
                error = "settings byte " + std::to_string(i) + " " + Quoted(words[i + 1]) +
                        " is not a byte value 0..255";
                return false;
            }
            // ParseNumber capped the value at 0xFF, so the narrowing cast keeps it unchanged.
            command.settings[i] = static_cast<uint8_t>(value);
        }
        command.kind = Kind::Settings;
        return true;
    }
    if (verb == "fault") {
        // no-return is the only fault name accepted.
        if (arguments != 1 || words[1] != "no-return") {
            error = "fault takes one fault name: no-return";
            return false;
        }
        command.kind = Kind::FaultNoReturn;
        return true;
    }
    // Errors go back through error and the caller prints them; nothing is printed here.
    error = "unknown command " + Quoted(verb) + " (key, settings, reload, unplug, plug, fault)";
    return false;
}

bool RunControlCommand(const ControlCommand& command, VirtualKeyboard& keyboard,
                       std::string& error) {
    using Kind = ControlCommand::Kind;
    // Plug, unplug and arming the fault take effect whether or not the keyboard has power.
    switch (command.kind) {
        case Kind::None: return true;
        case Kind::Unplug: keyboard.Unplug(); return true;
        case Kind::Plug: keyboard.Plug(); return true;
        // Armed whatever the keyboard is doing: it acts at the next boot-loader restart.
        case Kind::FaultNoReturn: keyboard.Boot().Faults().neverReturn = true; return true;
        default: break;
    }
    // What is left is the firmware's doing; it needs power and must be running.
    auto* firmware = dynamic_cast<KeyboardFirmware*>(&keyboard.Firmware());
    // The checks run in this order, so a command gets one error: unplugged first, then the boot
    // loader, then a missing firmware model.
    if (!keyboard.IsPlugged()) {
        error = "the keyboard is unplugged";
        return false;
    }
    if (keyboard.Boot().Running()) {
        error = "the keyboard runs its boot loader";
        return false;
    }
    if (!firmware) {
        error = "the keyboard runs no firmware model";
        return false;
    }
    if (command.kind == Kind::Key) firmware->PressKey(command.key);
    if (command.kind == Kind::Settings) firmware->ChangeSettings(command.settings);
    if (command.kind == Kind::Reload) firmware->SendReloadRequest();
    return true;
}

// An unset variable gives an empty path, and StartTransport then opens no pipe.
QString ControlPipe::PathFromEnvironment() {
    return qEnvironmentVariable("Z310_SIM_CONTROL");
}

std::unique_ptr<ControlPipe> ControlPipe::Open(VirtualKeyboard& keyboard, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat is used instead of stat, so a symbolic link at the path is examined and refused rather
    // than followed.
    if (::lstat(name.constData(), &st) == 0) {
        const char* refusal = nullptr;
        if (S_ISLNK(st.st_mode))
            refusal = "is a symbolic link; not replaced";
        else if (S_ISDIR(st.st_mode))
            refusal = "is a directory; not replaced";
        else if (!S_ISFIFO(st.st_mode) && !S_ISREG(st.st_mode))
            refusal = "is neither a named pipe nor a regular file; not replaced";
        else if (st.st_uid != ::geteuid())
            refusal = "belongs to another user; not replaced";
        else if (S_ISREG(st.st_mode) && !HoldsOnlyControlLines(name, kMaxLeftoverBytes))
            refusal = "is a regular file that holds more than control lines; not replaced";
        if (refusal) {
            Complain(path, refusal);
            return nullptr;
        }
        // Only an existing pipe, or a leftover control-line file of this user, gets past the
        // checks above to be removed and made afresh.
        if (::unlink(name.constData()) != 0) {
            Complain(path, "cannot remove the stale file", errno);
            return nullptr;
        }
    } else if (errno != ENOENT) {
        Complain(path, "cannot look at the path", errno);
        return nullptr;
    }
    // mkfifo fails if anything has appeared at the path since the unlink, so such a file is not
    // taken over.
    if (::mkfifo(name.constData(), 0600) != 0) {
        Complain(path, "cannot create the named pipe", errno);
        return nullptr;
    }
    // Non-blocking, so that opening does not wait for a writer, and reads never block.
    const int readFd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    struct stat opened {};
    // fstat confirms that the opened descriptor really is a pipe.
    if (readFd < 0 || ::fstat(readFd, &opened) != 0 || !S_ISFIFO(opened.st_mode)) {
        Complain(path, "cannot open the named pipe", readFd < 0 ? errno : 0);
        if (readFd >= 0) ::close(readFd);
        return nullptr;
    }
    // Holding its own write end keeps the pipe from reaching end of file between writers. The
    // device and inode check makes sure both ends belong to the same pipe.
    const int writeFd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    struct stat written {};
    if (writeFd < 0 || ::fstat(writeFd, &written) != 0 || written.st_dev != opened.st_dev ||
        written.st_ino != opened.st_ino) {
        Complain(path, "cannot open the named pipe for writing", writeFd < 0 ? errno : 0);
        if (writeFd >= 0) ::close(writeFd);
        ::close(readFd);
        ::unlink(name.constData());
        // On this failure the pipe this call created is unlinked before nullptr is returned.
        return nullptr;
    }
    // Device and inode are kept so the destructor removes the path only while it still names this
    // pipe.
    return std::unique_ptr<ControlPipe>(
        new ControlPipe(keyboard, path, readFd, writeFd, opened.st_dev, opened.st_ino));
}

ControlPipe::ControlPipe(VirtualKeyboard& keyboard, QString path, int readFd, int writeFd,
                         dev_t device, ino_t inode)
    : keyboard_(keyboard),
      path_(std::move(path)),
      readFd_(readFd),
      writeFd_(writeFd),
      device_(device),
      inode_(inode),
      notifier_(std::make_unique<QSocketNotifier>(readFd, QSocketNotifier::Read)) {
    // The notifier is also the connection's context object, so destroying it also ends the
    // connection.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { ReadAvailable(); });
}

ControlPipe::~ControlPipe() {
    // The notifier goes first, so no activation reaches descriptors that are already closed.
    notifier_.reset();
    ::close(writeFd_);
    ::close(readFd_);
    const QByteArray name = QFile::encodeName(path_);
    struct stat st {};
    // The path is unlinked only while it still names the same pipe; anything put there since is
    // left alone.
    if (::lstat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode) && st.st_dev == device_ &&
        st.st_ino == inode_)
        ::unlink(name.constData());
}

void ControlPipe::ReadAvailable() {
    char chunk[512];
    for (;;) {
        // Reads repeat until the pipe is empty, because one activation may bring more than one
        // chunk.
        const ssize_t n = ::read(readFd_, chunk, sizeof chunk);
        if (n > 0) {
            Consume(chunk, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n == 0) {
            // Cannot happen while the pipe holds its own write end; never spin on it.
            notifier_->setEnabled(false);
            Complain(path_, "the named pipe ended; no more commands are read");
            return;
        } else {
            return;  // drained
        }
    }
}

// Bytes collect in pending_ until a newline comes; each complete line is handled in order and then
// removed, and a partial tail waits for the next read.
void ControlPipe::Consume(const char* bytes, size_t n) {
    pending_.append(bytes, n);
    size_t newline;
    while ((newline = pending_.find('\n')) != std::string::npos) {
        const bool dropped = discarding_;  // its start was dropped and reported already
        discarding_ = false;
        // newline is also the line's length; a line longer than kMaxLineBytes is reported once and
        // dropped.
        if (!dropped && newline > kMaxLineBytes) ReportTooLong();
        const std::string line =
            dropped || newline > kMaxLineBytes ? std::string() : pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        // Empty lines, and dropped ones, are skipped without being parsed.
        if (!line.empty()) HandleLine(line);
    }
    // An unterminated tail past the limit is cleared now, and discarding_ drops the rest of it up
    // to the next newline, so it is reported only once.
    if (pending_.size() > kMaxLineBytes) {
        if (!discarding_) ReportTooLong();
        pending_.clear();
        discarding_ = true;
    }
}

void ControlPipe::ReportTooLong() const {
    std::fprintf(stderr, "%s: line longer than %zu bytes ignored\n", kWho, kMaxLineBytes);
}

void ControlPipe::HandleLine(std::string_view line) {
    ControlCommand command;
    std::string error;
    // Parse and run errors fill the same error text, and either one is printed with the line made
    // printable.
    if (ParseControlLine(line, command, error) && RunControlCommand(command, keyboard_, error))
        return;
    std::fprintf(stderr, "%s: line \"%s\" ignored: %s\n", kWho, Printable(line).c_str(),
                 error.c_str());
}

}  // namespace z310::sim
