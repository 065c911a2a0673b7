// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/x11/text_typer.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "base/clock.h"
#include "base/service_slot.h"
#include "platform/x11/error_trap.h"

// After Qt: the X11 headers define macros (Bool, Status) that Qt's headers use as names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace z310 {

namespace {

constexpr unsigned long kUnicodeKeysymBase = 0x01000000;
constexpr char32_t kLastLatin1 = 0xFF;

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

class NoTextTyper final : public TextTyper {
public:
    bool Available() const override { return false; }
    bool Type(const QString&) override { return false; }
};

// Caps Lock released while a text is typed and locked again after it: clients capitalise
// with it even on keys whose type has no use for Lock (all Unicode key symbols).
class CapsLockReleased {
public:
    explicit CapsLockReleased(Display* display) : display_(display) {
        XkbStateRec state;
        locked_ = XkbGetState(display_, XkbUseCoreKbd, &state) == Success &&
                  (state.locked_mods & LockMask);
        if (locked_) XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, 0);
    }
    ~CapsLockReleased() {
        if (locked_) XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, LockMask);
    }
    CapsLockReleased(const CapsLockReleased&) = delete;
    CapsLockReleased& operator=(const CapsLockReleased&) = delete;

private:
    Display* display_;
    bool locked_ = false;
};

// Nothing reads this connection's events; they would pile up in Xlib's queue.
void DrainEvents(Display* display) {
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// Whether the keycode's mapping holds exactly the given case pair (and nothing else).
bool HoldsOnly(Display* display, KeyCode keycode, KeySym lower, KeySym upper) {
    int perKeycode = 0;
    KeySym* syms = XGetKeyboardMapping(display, keycode, 1, &perKeycode);
    if (!syms) return false;
    bool any = false, other = false;
    for (int i = 0; i < perKeycode; ++i) {
        if (syms[i] == NoSymbol) continue;
        any = true;
        if (syms[i] != lower && syms[i] != upper) other = true;
    }
    XFree(syms);
    return any && !other;
}

struct Stroke {
    KeyCode keycode = 0;
    bool shift = false;
};

}  // namespace

bool KeysymsOfText(const QString& text, std::vector<unsigned long>* keysyms) {
    std::vector<unsigned long> out;
    out.reserve(static_cast<size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !text[i + 1].isLowSurrogate()) return false;
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            out.push_back(XK_Return);
        } else if (c == '\t') {
            out.push_back(XK_Tab);
        } else if (IsControl(c)) {
            return false;
        } else {
            out.push_back(c <= kLastLatin1 ? c : kUnicodeKeysymBase + c);
        }
    }
    *keysyms = std::move(out);
    return true;
}

// The keyboard as it stands while one text is typed: the layout, the lock and group state,
// and which key (with or without Shift) gives each key symbol.
class X11TextTyper::Session {
public:
    explicit Session(Display* display) : display_(display) {}
    ~Session() {
        if (xkb_) XkbFreeKeyboard(xkb_, 0, True);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Load(const std::vector<Binding>& bound) {
        xkb_ = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
        XkbStateRec state;
        if (!xkb_ || XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return false;
        state_ = XkbBuildCoreState(state.mods, state.group);
        for (int kc = xkb_->min_key_code; kc <= xkb_->max_key_code; ++kc) {
            const KeySym base = XkbKeySymEntry(xkb_, kc, 0, 0);
            if (base == XK_Shift_L || (base == XK_Shift_R && !shiftKey_)) shiftKey_ = kc;
        }
        auto isBound = [&](int kc) {
            return std::any_of(bound.begin(), bound.end(),
                               [&](const Binding& b) { return b.keycode == kc; });
        };
        // Unshifted keys first: a symbol on two keys is typed without Shift where it can be.
        for (bool shift : {false, true}) {
            if (shift && !shiftKey_) break;
            for (int kc = xkb_->min_key_code; kc <= xkb_->max_key_code; ++kc) {
                if (isBound(kc)) continue;
                const KeySym sym = Produces(static_cast<KeyCode>(kc), shift);
                if (sym != NoSymbol) layout_.emplace(sym, Stroke{static_cast<KeyCode>(kc), shift});
            }
        }
        for (int kc = xkb_->max_key_code; kc >= xkb_->min_key_code; --kc)
            if (XkbKeyNumSyms(xkb_, kc) == 0 && !isBound(kc))
                spares_.push_back(static_cast<KeyCode>(kc));
        return true;
    }

    bool FromLayout(KeySym sym, Stroke* stroke) const {
        const auto it = layout_.find(sym);
        if (it == layout_.end()) return false;
        *stroke = it->second;
        return true;
    }

    // The stroke on a keycode bound here: with Shift when that is what gives the symbol.
    Stroke On(KeyCode keycode, KeySym sym) const {
        const bool shift =
            shiftKey_ && Produces(keycode, false) != sym && Produces(keycode, true) == sym;
        return Stroke{keycode, shift};
    }

    // An empty keycode not yet taken, or 0.
    KeyCode TakeSpare() {
        if (spares_.empty()) return 0;
        const KeyCode kc = spares_.front();
        spares_.erase(spares_.begin());
        return kc;
    }
    size_t SpareCount() const { return spares_.size(); }

    // Reads the layout back after a keycode was bound, with the key type the server chose
    // for it (XkbGetKeySyms alone leaves the key's groups as they were).
    void Reload() {
        if (XkbDescPtr fresh =
                XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd)) {
            XkbFreeKeyboard(xkb_, 0, True);
            xkb_ = fresh;
        }
    }

    void Press(const Stroke& s) const {
        if (s.shift) XTestFakeKeyEvent(display_, shiftKey_, True, CurrentTime);
        XTestFakeKeyEvent(display_, s.keycode, True, CurrentTime);
        XTestFakeKeyEvent(display_, s.keycode, False, CurrentTime);
        if (s.shift) XTestFakeKeyEvent(display_, shiftKey_, False, CurrentTime);
        XSync(display_, False);
    }

private:
    // The symbol a client reads from the key in the present group and modifier state.
    KeySym Produces(KeyCode keycode, bool shift) const {
        unsigned consumed = 0;
        KeySym sym = NoSymbol;
        if (!XkbTranslateKeyCode(xkb_, keycode, state_ | (shift ? ShiftMask : 0), &consumed, &sym))
            return NoSymbol;
        return sym;
    }

    Display* display_;
    XkbDescPtr xkb_ = nullptr;
    unsigned state_ = 0;
    KeyCode shiftKey_ = 0;
    std::unordered_map<KeySym, Stroke> layout_;
    std::vector<KeyCode> spares_;  // highest first: tools that borrow one tend to take the lowest
};

X11TextTyper::X11TextTyper(const char* displayName, int maxSpareKeys)
    : maxSpareKeys_(maxSpareKeys > 0 ? static_cast<size_t>(maxSpareKeys) : SIZE_MAX) {
    restoreTimer_ = std::make_unique<Timer>([this] {
        restoreTimer_->Stop();
        RestoreMapping();
    });
    int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    display_ =
        XkbOpenDisplay(const_cast<char*>(displayName), nullptr, nullptr, &major, &minor, &reason);
    int event = 0, error = 0;
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

X11TextTyper::~X11TextTyper() {
    restoreTimer_->Stop();
    if (!display_) return;
    RestoreMapping();
    XCloseDisplay(display_);
}

bool X11TextTyper::Type(const QString& text) {
    std::vector<unsigned long> keysyms;
    if (!display_ || !KeysymsOfText(text, &keysyms)) return false;
    // Stopped while typing: a wait for a rebinding must not give the keycodes back midway.
    restoreTimer_->Stop();
    const bool ok = TypeKeysyms(keysyms);
    if (!bound_.empty()) restoreTimer_->Start(kRestoreDelayMs);
    return ok;
}

bool X11TextTyper::TypeKeysyms(const std::vector<unsigned long>& keysyms) {
    DrainEvents(display_);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == None) return false;

    XErrorTrap trap(display_);
    // A new layout may have replaced a binding; that keycode is no longer ours to restore.
    std::erase_if(bound_, [&](const Binding& b) {
        return !HoldsOnly(display_, b.keycode, b.lower, b.upper);
    });
    const CapsLockReleased capsLock(display_);
    Session session(display_);
    if (!session.Load(bound_)) return false;

    auto boundTo = [&](KeySym sym) -> Binding* {
        for (Binding& b : bound_)
            if (b.lower == sym || b.upper == sym) return &b;
        return nullptr;
    };
    const size_t room =
        std::min(session.SpareCount(), maxSpareKeys_ - std::min(bound_.size(), maxSpareKeys_));
    Stroke stroke;
    for (KeySym sym : keysyms)
        if (!session.FromLayout(sym, &stroke) && !boundTo(sym) && bound_.empty() && room == 0)
            return false;

    for (KeySym sym : keysyms) {
        Binding* binding = nullptr;
        if (!session.FromLayout(sym, &stroke)) {
            binding = boundTo(sym);
            if (!binding) binding = Bind(session, sym);
            if (!binding || trap.Failed()) return false;
            stroke = session.On(binding->keycode, sym);
        }
        session.Press(stroke);
        if (binding) binding->lastUseMs = TheClock().NowMs();
    }
    return !trap.Failed();
}

X11TextTyper::Binding* X11TextTyper::Bind(Session& session, KeySym sym) {
    KeySym lower = NoSymbol, upper = NoSymbol;
    XConvertCase(sym, &lower, &upper);
    Binding* binding = nullptr;
    if (bound_.size() < maxSpareKeys_) {
        if (const KeyCode kc = session.TakeSpare()) {
            bound_.push_back(Binding{kc, lower, upper, 0});
            binding = &bound_.back();
        }
    }
    if (!binding) {
        if (bound_.empty()) return nullptr;
        binding = &*std::min_element(
            bound_.begin(), bound_.end(),
            [](const Binding& a, const Binding& b) { return a.lastUseMs < b.lastUseMs; });
        const double due = binding->lastUseMs + kRebindWaitMs;
        if (TheClock().NowMs() < due) TheClock().BlockUntil(due);
        binding->lower = lower;
        binding->upper = upper;
    }
    // Both cases on one key, as on a letter key, so that Caps Lock and Shift act on it alike.
    KeySym syms[2] = {lower, upper};
    XChangeKeyboardMapping(display_, binding->keycode, lower == upper ? 1 : 2, syms, 1);
    XSync(display_, False);
    session.Reload();
    return binding;
}

void X11TextTyper::RestoreMapping() {
    if (!display_ || bound_.empty()) return;
    {
        XErrorTrap trap(display_);
        for (const Binding& b : bound_) {
            if (!HoldsOnly(display_, b.keycode, b.lower, b.upper)) continue;
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display_, b.keycode, 1, &none, 1);
        }
    }
    bound_.clear();
    DrainEvents(display_);
}

namespace {

std::unique_ptr<TextTyper> g_session;
bool g_sessionEnded = false;

// Before the application goes: the typer's timer lives on its event loop.
void EndSession() {
    g_session.reset();
    g_sessionEnded = true;
}

TextTyper& SessionTextTyper() {
    static NoTextTyper none;
    // Decided once the program's windows have a platform; asked earlier, there is none.
    if (g_sessionEnded || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return none;
    if (!g_session) {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            g_session = std::make_unique<X11TextTyper>();
        else
            g_session = std::make_unique<NoTextTyper>();
        qAddPostRoutine(EndSession);
    }
    return *g_session;
}

constinit ServiceSlot<TextTyper, SessionTextTyper> g_typer;

}  // namespace

TextTyper& TheTextTyper() {
    return g_typer.Get();
}

void SetTextTyper(TextTyper* service) {
    g_typer.Install(service);
}

}  // namespace z310
