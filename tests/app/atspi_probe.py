#!/usr/bin/python3
# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

"""What a screen reader sees of a running program, through AT-SPI (pyatspi).

    atspi_probe.py PID tree            every object of the program's windows, one a line:
                                       depth, role, localized role, name, states, description,
                                       screen rectangle x,y,w,h (tab-separated)
    atspi_probe.py PID do NAME ACTION [ROLE]
                                       runs the action of the first showing object so named
                                       (and of that role), in the active window first
    atspi_probe.py PID keys focus|value KEY...
                                       presses the keys one by one (xdotool) and prints, after
                                       each, the name of the object of the last focus event
                                       (or value change), or -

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


def find(obj, name, role=None):
    if (obj.name == name and obj.getState().contains(pyatspi.STATE_SHOWING)
            and role in (None, obj.getRoleName())):
        return obj
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        found = find(child, name, role) if child is not None else None
        if found is not None:
            return found
    return None


def do_action(app, name, action, role):
    # The active window first: a dialog's buttons before the same captions behind it.
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    windows.sort(key=lambda w: not w.getState().contains(pyatspi.STATE_ACTIVE))
    obj = next((o for o in (find(w, name, role) for w in windows) if o is not None), None)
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


# What "keys" listens for: the focus arriving, a value changing.
EVENTS = {
    "focus": ("object:state-changed:focused", lambda e: e.detail1 == 1),
    "value": ("object:property-change:accessible-value", lambda e: True),
}


def keys(pid, kind, presses):
    event_type, wanted = EVENTS[kind]
    named = []
    seen = []

    def on_event(event):
        try:
            if wanted(event) and event.source.get_process_id() == pid:
                named.append(event.source.name)
        except GLib.Error:
            pass

    def press():
        named.clear()
        subprocess.run(["xdotool", "key", presses[len(seen)]], check=True)
        GLib.timeout_add(600, look)
        return False

    def look():
        seen.append(named[-1] if named else "-")
        if len(seen) >= len(presses):
            pyatspi.Registry.stop()
        else:
            press()
        return False

    pyatspi.Registry.registerEventListener(on_event, event_type)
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
        return do_action(app, sys.argv[3], sys.argv[4], sys.argv[5] if len(sys.argv) > 5 else None)
    if command == "keys":
        return keys(pid, sys.argv[3], sys.argv[4:])
    print("unknown command %r" % command, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
