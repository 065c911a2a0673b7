// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <QString>
#include <functional>
#include <memory>
#include <set>

struct _XDisplay;
class QSocketNotifier;

namespace z310 {

// New and vanished top-level windows of an X display: through the window manager's client
// list where one runs, through map notifications of the root's children where none does.
class X11WindowWatch {
public:
    using Created = std::function<void(unsigned long window, pid_t pid)>;
    using Destroyed = std::function<void(unsigned long window)>;

    // Nothing when no X display can be opened (a Wayland session without X11).
    static std::unique_ptr<X11WindowWatch> Open(const QString& displayName = QString());
    ~X11WindowWatch();
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    // Windows present now are known and not reported as created.
    void Start(Created created, Destroyed destroyed);
    // The window's process: _NET_WM_PID, else the X resource extension's client id; 0 when
    // neither tells.
    pid_t ProcessOf(unsigned long window) const;
    bool HasResourceExtension() const { return hasXRes_; }
    // Handles what the server has sent (the socket notifier calls it too).
    void Dispatch();

private:
    explicit X11WindowWatch(_XDisplay* display);
    bool ReadClientList(std::set<unsigned long>* windows) const;
    void ReadMappedChildren(std::set<unsigned long>* windows) const;
    void Appeared(unsigned long window);
    void Vanished(unsigned long window);

    _XDisplay* display_;
    unsigned long root_ = 0;
    unsigned long clientListAtom_ = 0;
    unsigned long pidAtom_ = 0;
    bool hasXRes_ = false;
    std::set<unsigned long> known_;
    Created created_;
    Destroyed destroyed_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace z310
