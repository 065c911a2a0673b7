// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A toplevel window of another program for the Wayland tests: wayland_window APP_ID maps a
// small window with that application id, writes "mapped" on its standard output, and ends
// when its standard input ends.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace {

// Side of the square window in pixels: the buffer holds 64 × 64 pixels of 4 bytes, 16384 bytes
// with a 256-byte stride.
constexpr int kSide = 64;

// Globals bound from the registry, the window's surface and its one buffer; mapped turns true in
// the first surface configure.
struct Window {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    bool mapped = false;
};

// Binds version 1 of each of the three interfaces it needs and ignores every other global. A
// second announcement of the same interface would replace the earlier binding.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto& w = *static_cast<Window*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        w.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        w.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        w.wmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

// Each ping must be answered with its serial, or the compositor may treat the window as
// unresponsive.
void OnPing(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBase = {OnPing};

// Fills a shared-memory file with pixels and wraps it in a wl_buffer. The pool is destroyed and
// the descriptor closed right after the buffer is made; the buffer keeps the memory, and the
// request already carried its own copy of the descriptor. Returns null if the file cannot be made,
// sized or mapped.
wl_buffer* MakeBuffer(wl_shm* shm) {
    const int size = kSide * kSide * 4;
    const int fd = memfd_create("wayland_window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    // Setting every byte to 0x80 gives a mid-grey in XRGB8888; the mapping is only needed for this
    // fill.
    std::memset(pixels, 0x80, size);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, kSide, kSide, kSide * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// The buffer is attached only here, after the configure is acknowledged, because xdg-shell
// requires the first commit to carry no buffer. A later configure attaches and commits the same
// buffer again.
void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto& w = *static_cast<Window*>(data);
    xdg_surface_ack_configure(surface, serial);
    wl_surface_attach(w.surface, w.buffer, 0, 0);
    wl_surface_commit(w.surface);
    w.mapped = true;
}
const xdg_surface_listener kSurface = {OnSurfaceConfigure};

// The listener needs a handler in each of its four slots, even the empty ones, because libwayland
// calls whatever slot the arriving event has.
void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
void OnBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevel = {OnToplevelConfigure, OnToplevelClose, OnBounds,
                                         OnCapabilities};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wayland_window APP_ID\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_window: no Wayland display\n");
        return 1;
    }
    Window w;
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, &w);
    // The roundtrip waits until the compositor has announced all its globals, so the check below
    // sees every interface it offers.
    wl_display_roundtrip(display);
    // Short-circuiting means MakeBuffer runs only after all three globals are bound, and the
    // buffer is stored inside the condition.
    if (!w.compositor || !w.shm || !w.wmBase || !(w.buffer = MakeBuffer(w.shm))) {
        std::fprintf(stderr, "wayland_window: the compositor lacks what a window needs\n");
        return 1;
    }
    xdg_wm_base_add_listener(w.wmBase, &kWmBase, &w);
    w.surface = wl_compositor_create_surface(w.compositor);
    xdg_surface* surface = xdg_wm_base_get_xdg_surface(w.wmBase, w.surface);
    xdg_surface_add_listener(surface, &kSurface, &w);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &kToplevel, &w);
    xdg_toplevel_set_title(toplevel, "wayland window");
    xdg_toplevel_set_app_id(toplevel, argv[1]);
    // This first commit, with no buffer, asks the compositor for the initial configure that
    // OnSurfaceConfigure answers.
    wl_surface_commit(w.surface);
    wl_display_flush(display);

    // Mapped once the compositor has taken the first buffer.
    while (!w.mapped)
        if (wl_display_dispatch(display) < 0) return 1;
    // A further roundtrip makes sure the compositor has processed the commit with the buffer
    // before "mapped" is reported.
    wl_display_roundtrip(display);
    std::printf("mapped\n");
    std::fflush(stdout);

    // Waits on both the compositor connection and standard input with no timeout. Dispatching
    // keeps pings answered while the window stays open.
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) return 1;
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && wl_display_dispatch(display) < 0)
            return 1;
        char c = 0;
        // End of input, or a failed read, ends the program with status 0. POLLHUP is included so
        // that a closed pipe also ends it; any byte that is read is thrown away.
        if ((fds[1].revents & (POLLIN | POLLHUP)) && read(STDIN_FILENO, &c, 1) != 1) return 0;
        // Sends whatever the dispatch queued, such as pongs.
        wl_display_flush(display);
    }
}
