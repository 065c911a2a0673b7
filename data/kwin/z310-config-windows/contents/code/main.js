// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Reports new and closed windows with their processes to z310-config on the session bus,
// for its automatic profile switching: KWin on Wayland shows no program another's windows.
const SERVICE = "com.corvanta.z310config";
const PATH = "/com/corvanta/z310config/Windows";
const INTERFACE = "com.corvanta.z310config.Windows";

function opened(window) {
    if (window && window.pid > 0)
        callDBus(SERVICE, PATH, INTERFACE, "WindowOpened", String(window.internalId), window.pid);
}

function closed(window) {
    if (window)
        callDBus(SERVICE, PATH, INTERFACE, "WindowClosed", String(window.internalId));
}

// Plasma 6 calls windows what Plasma 5 called clients.
(workspace.windowAdded || workspace.clientAdded).connect(opened);
(workspace.windowRemoved || workspace.clientRemoved).connect(closed);
