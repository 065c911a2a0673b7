// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

struct _XDisplay;

namespace z310 {

class Timer;

// Types a text into the window that has the keyboard focus, as key strokes.
class TextTyper {
public:
    virtual ~TextTyper() = default;
    virtual bool Available() const = 0;
    // True when the whole text was sent. False, with nothing typed, when the service is not
    // available, no window has the focus, or the text holds a character no key can give
    // (an unpaired surrogate, a control character other than tab and line breaks).
    virtual bool Type(const QString& text) = 0;
};

// The X key symbols that type text, one per character: Latin-1 as it is, other code points
// as Unicode key symbols, a line break (LF, CR or CR LF) as Return, a tab as Tab. False for
// an unpaired surrogate or another control character.
bool KeysymsOfText(const QString& text, std::vector<unsigned long>* keysyms);

// XTest key events on one X display. A character the current layout gives at its first two
// levels is typed with its key (and Shift); any other is bound for a while to a spare
// keycode, one that the layout leaves empty. Caps Lock is released while a text is typed.
// Used on the thread of the program's windows: the spare keycodes go back on its timer.
class X11TextTyper final : public TextTyper {
public:
    // A spare keycode keeps its character this long after the last text, so that a target
    // that reads the keyboard mapping only when it handles the key event still finds it.
    static constexpr int kRestoreDelayMs = 1000;
    // A text with more missing characters than there are spare keycodes rebinds them; a
    // keycode is rebound only this long after its last key event, for the same reason.
    static constexpr int kRebindWaitMs = 100;

    // displayName as XOpenDisplay takes it; nullptr means $DISPLAY. maxSpareKeys limits the
    // spare keycodes used (0: as many as the layout leaves empty).
    explicit X11TextTyper(const char* displayName = nullptr, int maxSpareKeys = 0);
    ~X11TextTyper() override;
    X11TextTyper(const X11TextTyper&) = delete;
    X11TextTyper& operator=(const X11TextTyper&) = delete;

    bool Available() const override { return display_ != nullptr; }
    bool Type(const QString& text) override;

private:
    struct Binding {
        unsigned char keycode;
        unsigned long lower, upper;
        double lastUseMs;
    };
    class Session;

    bool TypeKeysyms(const std::vector<unsigned long>& keysyms);
    // A spare keycode bound to the symbol and its case partner; nullptr when none is left.
    Binding* Bind(Session& session, unsigned long keysym);
    // Gives the spare keycodes back their empty mapping, those nobody else changed since.
    void RestoreMapping();

    _XDisplay* display_ = nullptr;
    size_t maxSpareKeys_;
    std::vector<Binding> bound_;
    std::unique_ptr<Timer> restoreTimer_;
};

// The session the program's windows are in: XTest on an X11 display, else a service that is
// not available. A test may install its own (nullptr goes back to the session's).
TextTyper& TheTextTyper();
void SetTextTyper(TextTyper* service);

}  // namespace z310
