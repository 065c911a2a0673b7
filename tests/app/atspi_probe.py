#!/usr/bin/python3
# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

"""What a screen reader sees of a running program, through AT-SPI (pyatspi).

    atspi_probe.py PID tree            every object of the program's windows, one a line:
                                       depth, role, localized role, name, states, description,
                                       screen rectangle x,y,w,h (tab-separated)
    atspi_probe.py PID do NAME ACTION  runs the action of the first showing object so named,
                                       in the active window first
    atspi_probe.py PID tab N           presses Tab N times (xdotool) and prints, after each,
                                       the name of the object the last focus event named, or -

The bus addresses come from the environment (DBUS_SESSION_BUS_ADDRESS, AT_SPI_BUS_ADDRESS).
Exit status 1 when the program or the object is not found.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def application(pid, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except GLib.Error:
                pass
        time.sleep(0.2)
    return None


def states(obj):
    return ",".join(sorted(pyatspi.stateToString(s) for s in obj.getState().getStates()))


def extents(obj):
    try:
        e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return "%d,%d,%d,%d" % (e.x, e.y, e.width, e.height)
    except NotImplementedError:
        return ""


def walk(obj, depth, out):
    out.append("\t".join([str(depth), obj.getRoleName(), obj.getLocalizedRoleName(),
                          obj.name.replace("\n", " "), states(obj),
                          (obj.description or "").replace("\n", " "), extents(obj)]))
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)


def find(obj, name):
    if obj.name == name and obj.getState().contains(pyatspi.STATE_SHOWING):
        return obj
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        found = find(child, name) if child is not None else None
        if found is not None:
            return found
    return None


def do_action(app, name, action):
    # The active window first: a dialog's buttons before the same captions behind it.
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    windows.sort(key=lambda w: not w.getState().contains(pyatspi.STATE_ACTIVE))
    obj = next((o for o in (find(w, name) for w in windows) if o is not None), None)
    if obj is None:
        print("no showing object named %r" % name, file=sys.stderr)
        return 1
    actions = obj.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action:
            actions.doAction(i)
            return 0
    print("%r has no action %r" % (name, action), file=sys.stderr)
    return 1


def tabs(pid, count):
    focused = []
    seen = []

    def on_focus(event):
        try:
            if event.detail1 == 1 and event.source.get_process_id() == pid:
                focused.append(event.source.name)
        except GLib.Error:
            pass

    def press():
        focused.clear()
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        GLib.timeout_add(600, look)
        return False

    def look():
        seen.append(focused[-1] if focused else "-")
        if len(seen) >= count:
            pyatspi.Registry.stop()
        else:
            press()
        return False

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # The listener is in place before the first key.
    GLib.timeout_add(500, press)
    pyatspi.Registry.start()
    for name in seen:
        print(name)
    return 0


def main():
    pid = int(sys.argv[1])
    command = sys.argv[2]
    app = application(pid)
    if app is None:
        print("no accessible application with process id %d" % pid, file=sys.stderr)
        return 1
    if command == "tree":
        out = []
        walk(app, 0, out)
        print("\n".join(out))
        return 0
    if command == "do":
        return do_action(app, sys.argv[3], sys.argv[4])
    if command == "tab":
        return tabs(pid, int(sys.argv[3]))
    print("unknown command %r" % command, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
