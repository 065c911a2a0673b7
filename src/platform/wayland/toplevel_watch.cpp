// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/wayland/toplevel_watch.h"

#include <poll.h>
#include <wayland-client.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cstring>
#include <vector>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace z310 {

namespace {

// The newest version whose events this watcher knows.
constexpr uint32_t kManagerVersion = 3;

using Toplevel = WaylandToplevelWatch::Toplevel;

// Each handle's listener data is its Toplevel, owned by toplevels_. It stays valid until OnClosed
// erases it.
Toplevel& Of(void* data) {
    return *static_cast<Toplevel*>(data);
}

// Every listener slot must be filled in the protocol's order, so the events ignored here get empty
// functions.
void OnTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    Of(data).appId = QString::fromUtf8(appId);
}
void OnOutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void OnOutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void OnState(void*, zwlr_foreign_toplevel_handle_v1*, wl_array*) {}
void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
    Of(data).watch->OnDone(Of(data));
}
void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1*) {
    Of(data).watch->OnClosed(Of(data));
}
void OnParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

// The order must match the header's listener struct: title, app_id, output_enter, output_leave,
// state, done, closed, parent.
const zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
    OnTitle, OnAppId, OnOutputEnter, OnOutputLeave, OnState, OnDone, OnClosed, OnParent,
};

void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                zwlr_foreign_toplevel_handle_v1* handle) {
    static_cast<WaylandToplevelWatch*>(data)->OnToplevel(handle);
}
void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    static_cast<WaylandToplevelWatch*>(data)->OnFinished();
}

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {OnToplevel, OnFinished};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    static_cast<WaylandToplevelWatch*>(data)->OnGlobal(registry, name, interface, version);
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

std::unique_ptr<WaylandToplevelWatch> WaylandToplevelWatch::Open(const QString& displayName) {
    const QByteArray name = displayName.toLocal8Bit();
    wl_display* display = wl_display_connect(displayName.isEmpty() ? nullptr : name.constData());
    if (!display) return nullptr;
    // The watch must exist before the first roundtrip, since the registry listener set in its
    // constructor calls it. Returning null afterwards destroys it and disconnects.
    std::unique_ptr<WaylandToplevelWatch> watch(new WaylandToplevelWatch(display));
    // The globals, then the toplevels already there with their first details.
    if (wl_display_roundtrip(display) < 0 || !watch->manager_ || wl_display_roundtrip(display) < 0)
        return nullptr;
    // The toplevels known by now are never reported: started_ is still false, so their "done"
    // events only set reported.
    return watch;
}

WaylandToplevelWatch::WaylandToplevelWatch(wl_display* display) : display_(display) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
}

WaylandToplevelWatch::~WaylandToplevelWatch() {
    // The notifier goes first so no Dispatch runs during teardown. The handles and manager are
    // destroyed before the registry and connection they belong to.
    notifier_.reset();
    for (auto& [id, t] : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
    if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

void WaylandToplevelWatch::OnGlobal(wl_registry* registry, uint32_t name, const char* interface,
                                    uint32_t version) {
    // Only the first manager global is bound while one is held.
    if (manager_ || std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0)
        return;
    manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                         std::min(version, kManagerVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &kManagerListener, this);
}

void WaylandToplevelWatch::OnToplevel(zwlr_foreign_toplevel_handle_v1* handle) {
    auto t = std::make_unique<Toplevel>();
    t->watch = this;
    t->handle = handle;
    // Ids start at 1 and only grow, so a closed window's id is not reused while the watch lives.
    t->id = nextId_++;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, t.get());
    // The unique_ptr moves but the Toplevel does not, so the listener data set above stays valid.
    toplevels_[t->id] = std::move(t);
}

void WaylandToplevelWatch::OnDone(Toplevel& t) {
    // A "done" that leaves the app id as reported, after a title change say, reports nothing.
    if (t.appId == t.reported) return;
    // A window that changes its application id is another program's from now on.
    if (started_ && !t.reported.isEmpty() && destroyed_) destroyed_(t.id);
    t.reported = t.appId;
    // Example: "firefox" becoming "foot" reports destroyed and then created for the same id, with
    // pid 0. A window without an app id is reported only once it gets one.
    if (started_ && !t.reported.isEmpty() && created_) created_(t.id, WindowOwner{0, t.reported});
}

void WaylandToplevelWatch::OnClosed(Toplevel& t) {
    // Erasing the entry frees t, so its id is copied first.
    const WindowId id = t.id;  // t goes with its entry
    if (started_ && !t.reported.isEmpty() && destroyed_) destroyed_(id);
    // The handle must be destroyed before the erase frees the Toplevel that is its listener data.
    zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
    toplevels_.erase(id);
}

void WaylandToplevelWatch::OnFinished() {
    // The toplevels already known stay in the map and keep their handles.
    zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    manager_ = nullptr;
}

void WaylandToplevelWatch::Start(Created created, Destroyed destroyed) {
    created_ = std::move(created);
    destroyed_ = std::move(destroyed);
    started_ = true;
    // Sends the requests queued since Open before the notifier starts waiting on the socket.
    wl_display_flush(display_);
    notifier_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Dispatch(); });
}

void WaylandToplevelWatch::Dispatch() {
    // After Lost the notifier is disabled, so an activation already queued does nothing.
    if (!notifier_ || !notifier_->isEnabled()) return;
    // prepare_read fails while events are already queued. Then only dispatch_pending below runs,
    // which handles them.
    if (wl_display_prepare_read(display_) == 0) {
        // Only what is there: a wake-up without data must not block the interface.
        pollfd ready{wl_display_get_fd(display_), POLLIN, 0};
        // A zero timeout: with nothing readable the read is cancelled, and dispatching continues
        // with what is queued.
        if (poll(&ready, 1, 0) <= 0) {
            wl_display_cancel_read(display_);
        } else if (wl_display_read_events(display_) < 0) {
            Lost();
            return;
        }
    }
    // A protocol error on the connection counts as a loss too.
    if (wl_display_dispatch_pending(display_) < 0 || wl_display_get_error(display_) != 0) {
        Lost();
        return;
    }
    // Sends the destroy requests made by the handlers that just ran.
    wl_display_flush(display_);
}

// The compositor is gone, and every window with it.
void WaylandToplevelWatch::Lost() {
    notifier_->setEnabled(false);
    // Only windows that were reported created are reported gone. The ids are gathered first, and
    // the map keeps its entries until the destructor.
    std::vector<WindowId> reported;
    for (const auto& [id, t] : toplevels_)
        if (!t->reported.isEmpty()) reported.push_back(id);
    for (WindowId id : reported)
        if (destroyed_) destroyed_(id);
}

}  // namespace z310
