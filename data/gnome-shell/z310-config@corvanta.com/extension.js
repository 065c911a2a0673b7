// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Reports new and closed windows with their processes to z310-config on the session bus,
// for its automatic profile switching: GNOME on Wayland shows no program another's windows.
'use strict';

const { Gio, GLib } = imports.gi;

const SERVICE = 'com.corvanta.z310config';
const PATH = '/com/corvanta/z310config/Windows';
const INTERFACE = 'com.corvanta.z310config.Windows';

class Extension {
    enable() {
        this._windows = new Map();  // window -> its 'unmanaged' handler
        this._created = global.display.connect('window-created',
            (display, window) => this._opened(window));
    }

    disable() {
        global.display.disconnect(this._created);
        for (const [window, handler] of this._windows)
            window.disconnect(handler);
        this._windows.clear();
    }

    _opened(window) {
        const pid = window.get_pid();
        if (pid <= 0 || window.is_override_redirect())
            return;
        const name = String(window.get_id());
        this._windows.set(window, window.connect('unmanaged', () => {
            window.disconnect(this._windows.get(window));
            this._windows.delete(window);
            this._call('WindowClosed', new GLib.Variant('(s)', [name]));
        }));
        this._call('WindowOpened', new GLib.Variant('(su)', [name, pid]));
    }

    _call(method, parameters) {
        // While z310-config does not run nobody owns the name, and the call goes nowhere.
        Gio.DBus.session.call(SERVICE, PATH, INTERFACE, method, parameters, null,
            Gio.DBusCallFlags.NO_AUTO_START, -1, null, null);
    }
}

function init() {
    return new Extension();
}
