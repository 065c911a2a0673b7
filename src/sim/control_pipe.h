// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/profile_record.h"

class QSocketNotifier;

namespace z310::sim {

class VirtualKeyboard;

// One line of the control pipe.
struct ControlCommand {
    enum class Kind { None, Key, Settings, Reload, Unplug, Plug, FaultNoReturn };
    Kind kind = Kind::None;                                  // None: a blank line
    int key = 0;                                             // Key: the programmable key 0..3
    std::array<uint8_t, settings_block::kBytes> settings{};  // Settings
    friend bool operator==(const ControlCommand&, const ControlCommand&) = default;
};

// Parses one line without its newline: "key N", "settings B0 .. B21" (decimal or 0x-hex),
// "reload", "unplug" or "plug"; words separated by blanks, a trailing carriage return
// tolerated. False with the reason in error for an unknown or malformed line.
bool ParseControlLine(std::string_view line, ControlCommand& command, std::string& error);

// Does what the command asks of the keyboard. False with the reason when the keyboard
// cannot do it now (unplugged, in its boot loader, no firmware model behind it).
bool RunControlCommand(const ControlCommand& command, VirtualKeyboard& keyboard,
                       std::string& error);

// A named pipe through which a program outside this one drives the virtual keyboard, one
// command per line, read on the event loop. Bad lines are reported on standard error.
class ControlPipe {
public:
    // Longer lines are dropped whole, so a writer without newlines cannot grow memory.
    static constexpr size_t kMaxLineBytes = 4096;
    // A regular file at the path is taken for a leftover only up to this size.
    static constexpr qint64 kMaxLeftoverBytes = 64 * 1024;

    // $Z310_SIM_CONTROL; empty when not set.
    static QString PathFromEnvironment();
    // Creates the pipe at path (replacing a stale pipe or leftover file) for keyboard,
    // which must outlive it; null, with the reason on standard error, when it cannot.
    static std::unique_ptr<ControlPipe> Open(VirtualKeyboard& keyboard, const QString& path);
    // Removes the pipe, unless something else has taken its place.
    ~ControlPipe();
    ControlPipe(const ControlPipe&) = delete;
    ControlPipe& operator=(const ControlPipe&) = delete;

    const QString& Path() const { return path_; }

private:
    ControlPipe(VirtualKeyboard& keyboard, QString path, int readFd, int writeFd, dev_t device,
                ino_t inode);
    void ReadAvailable();
    void Consume(const char* bytes, size_t n);
    void HandleLine(std::string_view line);
    void ReportTooLong() const;

    VirtualKeyboard& keyboard_;
    QString path_;
    int readFd_;
    int writeFd_;  // held so that writers closing theirs never make the pipe read as ended
    dev_t device_;
    ino_t inode_;
    std::string pending_;
    bool discarding_ = false;  // inside a line that grew too long
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace z310::sim
