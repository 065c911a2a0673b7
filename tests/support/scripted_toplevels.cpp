// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A compositor for the tests that offers nothing but the wlroots foreign toplevel list, its
// toplevels played from the standard input, one command a line:
//   open ID [APP_ID]   a toplevel appears, with its application id if one is given
//   app-id ID APP_ID   it takes another application id
//   close ID           it is closed
//   finish             the list ends
// scripted_toplevels SOCKET listens on the socket path, writes "ready", and "ok" after each
// command once its events are sent.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "wlr-foreign-toplevel-management-unstable-v1-server-protocol.h"

namespace {

// One scripted toplevel; handles holds one handle resource for each bound manager it was announced
// to, so an app-id change or a close reaches every client that bound the list.
struct Toplevel {
    std::string appId;
    std::vector<wl_resource*> handles;  // one per bound list
};

wl_display* g_display = nullptr;
// Live manager resources: Bind adds one, ManagerGone removes it when the resource is destroyed.
std::vector<wl_resource*> g_managers;
// Keyed by the script's ID; a manager bound later is told of the toplevels in ascending ID order.
std::map<int, Toplevel> g_toplevels;

void Erase(std::vector<wl_resource*>& list, wl_resource* r) {
    list.erase(std::remove(list.begin(), list.end(), r), list.end());
}

// Destructor of a handle resource, run whether the client destroys it or disconnects: dropping it
// from every toplevel keeps later commands from sending on a freed resource.
void HandleGone(wl_resource* r) {
    for (auto& [id, t] : g_toplevels) Erase(t.handles, r);
}
// Requests that the table below does not act on are accepted and dropped.
void Ignore(wl_client*, wl_resource*) {}
void IgnoreSeat(wl_client*, wl_resource*, wl_resource*) {}
void IgnoreRectangle(wl_client*, wl_resource*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
// Destroying the resource runs HandleGone, which unlinks it from its toplevel.
void DestroyHandle(wl_client*, wl_resource* r) {
    wl_resource_destroy(r);
}
// "struct": the requests' table shares its name with the interface object.
const struct zwlr_foreign_toplevel_handle_v1_interface kHandle = {
    Ignore, Ignore,          Ignore,        Ignore,     IgnoreSeat,
    Ignore, IgnoreRectangle, DestroyHandle, IgnoreSeat, Ignore,
};

// The handle is made for the manager's client at the manager's version with id 0, as the server
// creates it; the toplevel event goes first so that the client knows the handle before app_id and
// done describe it, and an empty appId sends no app_id at all.
void Announce(wl_resource* manager, Toplevel& t) {
    wl_resource* handle = wl_resource_create(wl_resource_get_client(manager),
                                             &zwlr_foreign_toplevel_handle_v1_interface,
                                             wl_resource_get_version(manager), 0);
    wl_resource_set_implementation(handle, &kHandle, nullptr, HandleGone);
    t.handles.push_back(handle);
    zwlr_foreign_toplevel_manager_v1_send_toplevel(manager, handle);
    if (!t.appId.empty()) zwlr_foreign_toplevel_handle_v1_send_app_id(handle, t.appId.c_str());
    zwlr_foreign_toplevel_handle_v1_send_done(handle);
}

void ManagerGone(wl_resource* r) {
    Erase(g_managers, r);
}
// The client's stop request: finished is answered before the resource goes, and ManagerGone then
// removes it from g_managers.
void Stop(wl_client*, wl_resource* r) {
    zwlr_foreign_toplevel_manager_v1_send_finished(r);
    wl_resource_destroy(r);
}
const struct zwlr_foreign_toplevel_manager_v1_interface kManager = {Stop};

// version is what the client asked for, which the global created in main caps at 3; each toplevel
// that already exists is announced to the new binder at once.
void Bind(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* manager = wl_resource_create(client, &zwlr_foreign_toplevel_manager_v1_interface,
                                              static_cast<int>(version), id);
    wl_resource_set_implementation(manager, &kManager, nullptr, ManagerGone);
    g_managers.push_back(manager);
    for (auto& [n, t] : g_toplevels) Announce(manager, t);
}

// Words that are missing leave id at 0 and appId empty, so "open 5" opens toplevel 5 with no
// application id. An "open" of an ID that already exists keeps its handles and announces it again,
// adding one more handle per manager. An "app-id" or "close" of an unknown ID creates its entry
// through operator[]; close then erases it.
void Run(const std::string& line) {
    std::istringstream words(line);
    std::string command, appId;
    int id = 0;
    words >> command >> id >> appId;
    if (command == "open") {
        Toplevel& t = g_toplevels[id];
        t.appId = appId;
        for (wl_resource* m : g_managers) Announce(m, t);
    } else if (command == "app-id") {
        Toplevel& t = g_toplevels[id];
        t.appId = appId;
        for (wl_resource* h : t.handles) {
            zwlr_foreign_toplevel_handle_v1_send_app_id(h, appId.c_str());
            zwlr_foreign_toplevel_handle_v1_send_done(h);
        }
    } else if (command == "close") {
        for (wl_resource* h : g_toplevels[id].handles)
            zwlr_foreign_toplevel_handle_v1_send_closed(h);
        g_toplevels.erase(id);
    } else if (command == "finish") {
        // A copy is walked because wl_resource_destroy runs ManagerGone, which erases from
        // g_managers while the loop runs.
        for (wl_resource* m : std::vector<wl_resource*>(g_managers)) {
            zwlr_foreign_toplevel_manager_v1_send_finished(m);
            wl_resource_destroy(m);
        }
    }
    // Flushing before "ok" is what lets the test rely on the events having been sent when it reads
    // that reply.
    wl_display_flush_clients(g_display);
    std::printf("ok\n");
    std::fflush(stdout);
}

std::string g_input;

// Bytes are gathered in g_input until a newline ends a command, so a command split across reads
// waits for its rest; end of input or a read error stops wl_display_run.
int OnInput(int fd, uint32_t, void*) {
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        wl_display_terminate(g_display);
        return 0;
    }
    g_input.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = g_input.find('\n')) != std::string::npos;) {
        Run(g_input.substr(0, end));
        g_input.erase(0, end + 1);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    sockaddr_un address{};
    // The address is zeroed, so a path shorter than sun_path keeps its terminating zero; a longer
    // one is refused.
    if (argc != 2 || std::strlen(argv[1]) >= sizeof address.sun_path) {
        std::fprintf(stderr, "usage: scripted_toplevels SOCKET\n");
        return 2;
    }
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, argv[1]);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        std::perror("scripted_toplevels");
        return 1;
    }
    g_display = wl_display_create();
    // The display serves the socket that was bound and put to listen above.
    if (wl_display_add_socket_fd(g_display, fd) != 0 ||
        !wl_global_create(g_display, &zwlr_foreign_toplevel_manager_v1_interface, 3, nullptr, Bind))
        return 1;
    wl_event_loop_add_fd(wl_display_get_event_loop(g_display), STDIN_FILENO, WL_EVENT_READABLE,
                         OnInput, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    wl_display_run(g_display);
    wl_display_destroy(g_display);
    // bind made the socket file on the path, which stays until it is unlinked.
    unlink(argv[1]);
    return 0;
}
