// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/x11/window_watch.h"

// Qt first: the X headers define names (Status, Bool) that Qt's headers use.
// clang-format off
#include <QSocketNotifier>
#include <vector>

#include "platform/x11/error_trap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
// clang-format on

namespace z310 {

namespace {

// Upper bound, in 32-bit items, on how much of _NET_CLIENT_LIST one read asks for; the read does
// not check the bytes left after, so any entries beyond 65536 windows would be left out.
constexpr long kMaxListItems = 1L << 16;
// Frames inside frames: deep enough for every window manager's decoration windows.
constexpr int kFrameDepth = 4;
// Values of the first WM_STATE item that count as a present client; every other value, withdrawn
// included, counts as not present.
constexpr long kNormalState = 1;
constexpr long kIconicState = 3;

// Returns the direct children of window in the order XQueryTree lists them. A failed query, for
// example on a window already destroyed, gives an empty list, and the root and parent it reports
// are not used.
std::vector<Window> ChildrenOf(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> list;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return list;
    list.assign(children, children + count);
    // The children array can be null when count is zero, so it is freed only when one was
    // returned.
    if (children) XFree(children);
    return list;
}

}  // namespace

// An empty name passes null, so XOpenDisplay falls back to the DISPLAY environment variable. The
// byte array is kept in a local so its data lives through the call. The result is null when no
// display opens.
std::unique_ptr<X11WindowWatch> X11WindowWatch::Open(const QString& displayName) {
    const QByteArray name = displayName.toLocal8Bit();
    _XDisplay* display = XOpenDisplay(displayName.isEmpty() ? nullptr : name.constData());
    if (!display) return nullptr;
    return std::unique_ptr<X11WindowWatch>(new X11WindowWatch(display));
}

// The atoms are interned with only_if_exists False, so they have ids even before any client sets
// those properties. hasXRes_ needs both the extension and a version of at least 1.2: 1.1 fails,
// while 1.2 and 2.0 pass.
X11WindowWatch::X11WindowWatch(_XDisplay* display) : display_(display) {
    root_ = DefaultRootWindow(display_);
    clientListAtom_ = XInternAtom(display_, "_NET_CLIENT_LIST", False);
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
    wmStateAtom_ = XInternAtom(display_, "WM_STATE", False);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Client ids with process ids came with version 1.2 of the extension.
    hasXRes_ = XResQueryExtension(display_, &eventBase, &errorBase) &&
               XResQueryVersion(display_, &major, &minor) &&
               (major > 1 || (major == 1 && minor >= 2));
}

// The notifier is removed before the connection closes, so it is never left watching a closed
// socket descriptor.
X11WindowWatch::~X11WindowWatch() {
    notifier_.reset();
    XCloseDisplay(display_);
}

// Events on the root are selected before the first client list is read, so a change between
// reading and listening is not lost. Clients() also selects events on frames when it has to
// search. The flush sends these requests, and the notifier then calls Dispatch whenever the
// connection's socket has data.
void X11WindowWatch::Start(Created created, Destroyed destroyed) {
    created_ = std::move(created);
    destroyed_ = std::move(destroyed);
    XSelectInput(display_, root_, PropertyChangeMask | SubstructureNotifyMask);
    known_ = Clients();
    XFlush(display_);
    notifier_ =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Dispatch(); });
}

// The window manager's _NET_CLIENT_LIST is used when the root carries it with the right type and
// format. Only otherwise does the tree search run.
std::set<unsigned long> X11WindowWatch::Clients() {
    std::set<unsigned long> windows;
    if (!ReadClientList(&windows)) FindClients(&windows);
    return windows;
}

// The list is read as 32-bit window ids, which Xlib returns as longs, hence the cast to unsigned
// long. A missing property comes back with type None and fails the check, and duplicate ids
// collapse in the set.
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

// Rebuilds frames_, overrideRedirect_ and followed_ on every search. The previous followed_ moves
// to followedBefore_ so that Follow does not select input again on windows it already asked for.
// Override-redirect top-levels are recorded but never searched below.
void X11WindowWatch::FindClients(std::set<unsigned long>* windows) {
    // Windows go away while they are read; their errors are no reason to end.
    XErrorTrap trap(display_);
    frames_.clear();
    overrideRedirect_.clear();
    followedBefore_.swap(followed_);
    followed_.clear();
    for (Window top : ChildrenOf(display_, root_)) {
        XWindowAttributes a;
        // A top-level whose attributes cannot be read, for example one that is already gone, is
        // skipped. The trap keeps its error from ending the program.
        if (!XGetWindowAttributes(display_, top, &a)) continue;
        if (a.override_redirect) {
            overrideRedirect_.insert(top);
            continue;
        }
        bool present = false;
        // present starts false and is set only when a WM_STATE window is found, so a client in a
        // withdrawn state is found but not inserted.
        if (const Window client = ClientIn(top, kFrameDepth, &present)) {
            if (present) windows->insert(client);
        } else if (a.map_state == IsViewable) {
            windows->insert(top);  // no window manager: the window is its own client
        }
    }
}

// Depth-first: the window itself is checked first, then each child with one less depth. At depth 0
// the window is checked but nothing below it. Every window passed without WM_STATE is recorded as
// a frame, so Concerns sees map, unmap and reparent events under it. Returns 0 when nothing is
// found.
unsigned long X11WindowWatch::ClientIn(unsigned long window, int depth, bool* present) {
    // Asked for before reading, so that no change between the two goes unseen.
    Follow(window, PropertyChangeMask | SubstructureNotifyMask);
    if (ReadWmState(window, present)) return window;
    frames_.insert(window);
    if (depth == 0) return 0;
    for (Window child : ChildrenOf(display_, window))
        if (const Window client = ClientIn(child, depth - 1, present)) return client;
    return 0;
}

// Input is selected at most once per window: on its first insertion in this search, and only if
// the previous search had not already asked for it.
void X11WindowWatch::Follow(unsigned long window, long mask) {
    if (followed_.insert(window).second && !followedBefore_.count(window))
        XSelectInput(display_, window, mask);
}

// Asks for at most 2 items of WM_STATE, typed as WM_STATE itself. found needs the property with at
// least one 32-bit item, whatever its value, and *present is written only when found.
bool X11WindowWatch::ReadWmState(unsigned long window, bool* present) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display_, window, wmStateAtom_, 0, 2, False, wmStateAtom_,
                                          &type, &format, &count, &after, &data) == Success &&
                       type == wmStateAtom_ && format == 32 && count >= 1;
    if (found) {
        const long state = *reinterpret_cast<const long*>(data);
        // A withdrawn client is gone; an iconified one is still there.
        *present = state == kNormalState || state == kIconicState;
    }
    if (data) XFree(data);
    return found;
}

// Tells whether an event can change the client set. Structural events count when the window they
// were reported on is the root or a known frame and the window concerned is not one of the
// recorded override-redirect windows. Map and reparent events also carry the window's own
// override-redirect flag.
bool X11WindowWatch::Concerns(const XEvent& e) const {
    const auto structural = [&](Window parent, Window window) {
        return (parent == root_ || frames_.count(parent)) && !overrideRedirect_.count(window);
    };
    switch (e.type) {
        case PropertyNotify:
            return e.xproperty.atom == wmStateAtom_ ||
                   (e.xproperty.window == root_ && e.xproperty.atom == clientListAtom_);
        case MapNotify: return !e.xmap.override_redirect && structural(e.xmap.event, e.xmap.window);
        case UnmapNotify: return structural(e.xunmap.event, e.xunmap.window);
        case DestroyNotify: return structural(e.xdestroywindow.event, e.xdestroywindow.window);
        case ReparentNotify:
            return !e.xreparent.override_redirect &&
                   structural(e.xreparent.event, e.xreparent.window);
        default: return false;
    }
}

// Drains every queued event before calling Update at most once, so a burst of events leads to a
// single rescan.
void X11WindowWatch::Dispatch() {
    bool changed = false;
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        changed = Concerns(e) || changed;
    }
    if (changed) Update();
}

// Diffs a fresh scan against known_, which is replaced before any callback runs; destroyed
// callbacks fire before created ones. For example, known {A,B} and now {B,C} calls destroyed(A),
// then created(C, pid of C) with an empty app id.
void X11WindowWatch::Update() {
    const std::set<unsigned long> now = Clients();
    std::vector<unsigned long> gone;
    std::vector<std::pair<unsigned long, pid_t>> come;
    for (unsigned long w : known_)
        if (!now.count(w)) gone.push_back(w);
    for (unsigned long w : now)
        if (!known_.count(w)) come.emplace_back(w, ProcessOf(w));
    known_ = now;
    for (unsigned long w : gone)
        if (destroyed_) destroyed_(w);
    for (const auto& [w, pid] : come)
        if (created_) created_(w, WindowOwner{pid, QString()});
}

// The trap covers windows that vanish before their property is read. A property value that casts
// to a pid of zero or less falls through to the resource extension.
pid_t X11WindowWatch::ProcessOf(unsigned long window) const {
    XErrorTrap trap(display_);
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
    // The resource extension is asked only when _NET_WM_PID gave no positive pid and the server
    // has version 1.2 or later.
    if (pid > 0 || !hasXRes_) return pid;
    // A program that does not name its process: ask the server which client made the window.
    XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
    long idCount = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display_, 1, &spec, &idCount, &ids) == Success) {
        // Takes the first positive pid among the returned ids and skips the others.
        for (long i = 0; i < idCount && pid <= 0; ++i) pid = XResGetClientPid(&ids[i]);
        XResClientIdsDestroy(idCount, ids);
    }
    // Any result that is not positive becomes 0, the value for "unknown".
    return pid > 0 ? pid : 0;
}

}  // namespace z310
