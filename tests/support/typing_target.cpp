// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A window of another program for the tests: it takes the input focus and appends what is
// typed into it, as UTF-8, to the file named on its command line.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: typing_target FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "typing_target: no X display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 60, 0,
                                              0, WhitePixel(display, DefaultScreen(display)));
    XSelectInput(display, window, KeyPressMask | ExposureMask | StructureNotifyMask);
    XStoreName(display, window, "typing target");
    XMapRaised(display, window);
    bool focused = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !focused) {
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XFlush(display);
            focused = true;
            if (FILE* f = std::fopen(argv[1], "ab")) std::fclose(f);  // ready
        } else if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        } else if (event.type == KeyPress) {
            char text[64];
            KeySym sym;
            const int n = XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
            if (n > 0)
                if (FILE* f = std::fopen(argv[1], "ab")) {
                    std::fwrite(text, 1, static_cast<size_t>(n), f);
                    std::fclose(f);
                }
        }
    }
}
