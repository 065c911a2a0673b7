// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A window manager for the tests in the old manner: it puts every window it manages into a
// frame of its own and marks it with WM_STATE, and keeps no _NET_CLIENT_LIST. It writes
// "ready" on its standard output once it manages the screen.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kTitleHeight = 20;
constexpr long kNormalState = 1;

bool g_refused = false;

int OnError(Display*, XErrorEvent* e) {
    // Another window manager has the root's redirection; anything else is a window gone.
    if (e->error_code == BadAccess) g_refused = true;
    return 0;
}

class FrameWm {
public:
    explicit FrameWm(Display* display)
        : display_(display),
          root_(DefaultRootWindow(display)),
          wmState_(XInternAtom(display, "WM_STATE", False)) {}

    void Manage(Window client) {
        if (frames_.count(client)) {
            XMapWindow(display_, client);
            return;
        }
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, client, &a) || a.override_redirect) return;
        const Window frame =
            XCreateSimpleWindow(display_, root_, a.x, a.y, static_cast<unsigned>(a.width),
                                static_cast<unsigned>(a.height + kTitleHeight), 0, 0,
                                BlackPixel(display_, DefaultScreen(display_)));
        XSelectInput(display_, frame, SubstructureNotifyMask | SubstructureRedirectMask);
        XAddToSaveSet(display_, client);
        XReparentWindow(display_, client, frame, 0, kTitleHeight);
        const long state[2] = {kNormalState, None};
        XChangeProperty(display_, client, wmState_, wmState_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state), 2);
        XMapWindow(display_, client);
        XMapWindow(display_, frame);
        frames_[client] = frame;
    }

    // The client withdrew or is gone: it leaves its frame, which goes.
    void Release(Window client, bool destroyed) {
        const auto it = frames_.find(client);
        if (it == frames_.end()) return;
        if (!destroyed) {
            XDeleteProperty(display_, client, wmState_);
            XReparentWindow(display_, client, root_, 0, 0);
            XRemoveFromSaveSet(display_, client);
        }
        XDestroyWindow(display_, it->second);
        frames_.erase(it);
    }

    void Run() {
        for (;;) {
            XEvent e;
            XNextEvent(display_, &e);
            switch (e.type) {
                case MapRequest: Manage(e.xmaprequest.window); break;
                case UnmapNotify:
                    if (e.xunmap.event != root_) Release(e.xunmap.window, false);
                    break;
                case DestroyNotify:
                    if (e.xdestroywindow.event != root_) Release(e.xdestroywindow.window, true);
                    break;
                case ConfigureRequest: {
                    XWindowChanges c{e.xconfigurerequest.x,
                                     e.xconfigurerequest.y,
                                     e.xconfigurerequest.width,
                                     e.xconfigurerequest.height,
                                     0,
                                     None,
                                     Above};
                    XConfigureWindow(
                        display_, e.xconfigurerequest.window,
                        e.xconfigurerequest.value_mask & (CWX | CWY | CWWidth | CWHeight), &c);
                    break;
                }
                default: break;
            }
            XFlush(display_);
        }
    }

private:
    Display* display_;
    Window root_;
    Atom wmState_;
    std::map<Window, Window> frames_;  // client -> its frame
};

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "frame_wm: no X display\n");
        return 1;
    }
    XSetErrorHandler(OnError);
    XSelectInput(display, DefaultRootWindow(display),
                 SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (g_refused) {
        std::fprintf(stderr, "frame_wm: another window manager runs\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    FrameWm(display).Run();
}
