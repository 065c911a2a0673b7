// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

struct _XDisplay;

namespace z310 {

// Xlib's default handler ends the process on an error. Requests made while a trap lives
// record their errors instead: a refused mapping change, a window that went away meanwhile.
class XErrorTrap {
public:
    explicit XErrorTrap(_XDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    // Whether a request so far has failed.
    bool Failed();

private:
    _XDisplay* display_;
    // The handler before, its type erased: XErrorEvent cannot be declared ahead.
    void (*previous_)();
};

}  // namespace z310
