// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <map>
#include <memory>

#include "platform/window_watch.h"

struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
class QSocketNotifier;

namespace z310 {

// The toplevel windows a wlroots compositor lists (sway and the others that offer the
// foreign toplevel protocol), known by their application ids; it names no processes.
class WaylandToplevelWatch final : public WindowWatch {
public:
    // Nothing when the display cannot be reached or its compositor offers no such list.
    // displayName: a socket name or path as WAYLAND_DISPLAY takes it (empty: WAYLAND_DISPLAY).
    static std::unique_ptr<WaylandToplevelWatch> Open(const QString& displayName);
    ~WaylandToplevelWatch() override;
    WaylandToplevelWatch(const WaylandToplevelWatch&) = delete;
    WaylandToplevelWatch& operator=(const WaylandToplevelWatch&) = delete;

    void Start(Created created, Destroyed destroyed) override;
    QString Kind() const override { return QStringLiteral("the compositor's toplevel list"); }
    // Handles what the compositor has sent (the socket notifier calls it too).
    void Dispatch();

    // What the compositor's events do; called from its listeners.
    struct Toplevel {
        WaylandToplevelWatch* watch = nullptr;
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        WindowId id = 0;
        QString appId;     // as the latest events have it
        QString reported;  // as the last "done" left it
    };
    void OnToplevel(zwlr_foreign_toplevel_handle_v1* handle);
    void OnDone(Toplevel& toplevel);
    void OnClosed(Toplevel& toplevel);
    void OnFinished();
    void OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);

private:
    explicit WaylandToplevelWatch(wl_display* display);
    void Lost();

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    WindowId nextId_ = 1;
    std::map<WindowId, std::unique_ptr<Toplevel>> toplevels_;
    bool started_ = false;
    Created created_;
    Destroyed destroyed_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace z310
