// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <QString>
#include <memory>
#include <set>

#include "platform/window_watch.h"

struct _XDisplay;
union _XEvent;
class QSocketNotifier;

namespace z310 {

// The client windows of an X display: the window manager's client list where it keeps one;
// else the windows that carry WM_STATE, at the top or inside the frames a reparenting window
// manager puts them in, followed when they move from frame to frame; with no window manager
// at all, the mapped children of the root.
class X11WindowWatch final : public WindowWatch {
public:
    // Nothing when no X display can be opened (a Wayland session without X11).
    static std::unique_ptr<X11WindowWatch> Open(const QString& displayName = QString());
    ~X11WindowWatch() override;
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    void Start(Created created, Destroyed destroyed) override;
    QString Kind() const override { return QStringLiteral("X11"); }
    // The window's process: _NET_WM_PID, else the X resource extension's client id; 0 when
    // neither tells.
    pid_t ProcessOf(unsigned long window) const;
    bool HasResourceExtension() const { return hasXRes_; }
    // Handles what the server has sent (the socket notifier calls it too).
    void Dispatch();

private:
    explicit X11WindowWatch(_XDisplay* display);
    bool Concerns(const _XEvent& e) const;
    std::set<unsigned long> Clients();
    bool ReadClientList(std::set<unsigned long>* windows) const;
    void FindClients(std::set<unsigned long>* windows);
    unsigned long ClientIn(unsigned long window, int depth, bool* present);
    bool ReadWmState(unsigned long window, bool* present) const;
    void Follow(unsigned long window, long mask);
    void Update();

    _XDisplay* display_;
    unsigned long root_ = 0;
    unsigned long clientListAtom_ = 0;
    unsigned long pidAtom_ = 0;
    unsigned long wmStateAtom_ = 0;
    bool hasXRes_ = false;
    std::set<unsigned long> known_;
    // Windows of the last search whose changes can add or remove a client: the root's
    // children and the frames below them, and the override-redirect windows left out.
    std::set<unsigned long> frames_;
    std::set<unsigned long> overrideRedirect_;
    // Windows whose events this connection has asked for, as far as the last search saw
    // them, and during a search those of the one before.
    std::set<unsigned long> followed_;
    std::set<unsigned long> followedBefore_;
    Created created_;
    Destroyed destroyed_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace z310
