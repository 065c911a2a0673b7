// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/x11/window_watch.h"

// Qt first: the X headers define names (Status, Bool) that Qt's headers use.
// clang-format off
#include <QSocketNotifier>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
// clang-format on

namespace z310 {

namespace {

constexpr long kMaxListItems = 1L << 16;

}  // namespace

std::unique_ptr<X11WindowWatch> X11WindowWatch::Open(const QString& displayName) {
    const QByteArray name = displayName.toLocal8Bit();
    _XDisplay* display = XOpenDisplay(displayName.isEmpty() ? nullptr : name.constData());
    if (!display) return nullptr;
    return std::unique_ptr<X11WindowWatch>(new X11WindowWatch(display));
}

X11WindowWatch::X11WindowWatch(_XDisplay* display) : display_(display) {
    root_ = DefaultRootWindow(display_);
    clientListAtom_ = XInternAtom(display_, "_NET_CLIENT_LIST", False);
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Client ids with process ids came with version 1.2 of the extension.
    hasXRes_ = XResQueryExtension(display_, &eventBase, &errorBase) &&
               XResQueryVersion(display_, &major, &minor) &&
               (major > 1 || (major == 1 && minor >= 2));
}

X11WindowWatch::~X11WindowWatch() {
    notifier_.reset();
    XCloseDisplay(display_);
}

void X11WindowWatch::Start(Created created, Destroyed destroyed) {
    created_ = std::move(created);
    destroyed_ = std::move(destroyed);
    XSelectInput(display_, root_, PropertyChangeMask | SubstructureNotifyMask);
    known_.clear();
    if (!ReadClientList(&known_)) ReadMappedChildren(&known_);
    XFlush(display_);
    notifier_ =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Dispatch(); });
}

bool X11WindowWatch::ReadClientList(std::set<unsigned long>* windows) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, root_, clientListAtom_, 0, kMaxListItems, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) != Success ||
        type != XA_WINDOW || format != 32) {
        if (data) XFree(data);
        return false;
    }
    const auto* list = reinterpret_cast<const unsigned long*>(data);
    windows->insert(list, list + count);
    XFree(data);
    return true;
}

void X11WindowWatch::ReadMappedChildren(std::set<unsigned long>* windows) const {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
            !a.override_redirect)
            windows->insert(children[i]);
    }
    if (children) XFree(children);
}

void X11WindowWatch::Dispatch() {
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        std::set<unsigned long> clients;
        switch (e.type) {
            case PropertyNotify:
                if (e.xproperty.window != root_ || e.xproperty.atom != clientListAtom_) break;
                if (!ReadClientList(&clients)) clients.clear();
                for (unsigned long w : std::vector<unsigned long>(known_.begin(), known_.end()))
                    if (!clients.count(w)) Vanished(w);
                for (unsigned long w : clients)
                    if (!known_.count(w)) Appeared(w);
                break;
            case MapNotify:
                // With a window manager its client list tells; the frames it maps do not.
                if (e.xmap.event == root_ && !e.xmap.override_redirect && !ReadClientList(&clients))
                    Appeared(e.xmap.window);
                break;
            case UnmapNotify:
                if (e.xunmap.event == root_ && !ReadClientList(&clients)) Vanished(e.xunmap.window);
                break;
            case DestroyNotify:
                if (e.xdestroywindow.event == root_ && !ReadClientList(&clients))
                    Vanished(e.xdestroywindow.window);
                break;
            default: break;
        }
    }
}

void X11WindowWatch::Appeared(unsigned long window) {
    if (!known_.insert(window).second) return;
    if (created_) created_(window, ProcessOf(window));
}

void X11WindowWatch::Vanished(unsigned long window) {
    if (known_.erase(window) == 0) return;
    if (destroyed_) destroyed_(window);
}

pid_t X11WindowWatch::ProcessOf(unsigned long window) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
    if (data) XFree(data);
    if (pid > 0 || !hasXRes_) return pid;
    // A program that does not name its process: ask the server which client made the window.
    XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
    long idCount = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display_, 1, &spec, &idCount, &ids) == Success) {
        for (long i = 0; i < idCount && pid <= 0; ++i) pid = XResGetClientPid(&ids[i]);
        XResClientIdsDestroy(idCount, ids);
    }
    return pid > 0 ? pid : 0;
}

}  // namespace z310
