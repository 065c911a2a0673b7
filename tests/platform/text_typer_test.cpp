// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/x11/text_typer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <string>

#include "../support/test_env.h"
#include "base/clock.h"

// Xlib after gtest and Qt: its macros (None, Bool, Status) clash with their names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace z310 {
namespace {

TEST(KeysymsOfText, OnePerCharacter) {
    const struct {
        QString text;
        std::vector<unsigned long> keysyms;
    } cases[] = {
        {"aZ ~", {'a', 'Z', ' ', '~'}},
        {QString::fromUtf8("\u00a0\u00e9\u00ff"), {0xa0, 0xe9, 0xff}},
        {QString::fromUtf8("\u20ac\u03a9\u4e2d"), {0x10020ac, 0x10003a9, 0x1004e2d}},
        {QString::fromUtf8("\U0001F600\U0010FFFD"), {0x101f600, 0x110fffd}},
        {"a\r\nb\rc\nd\te", {'a', XK_Return, 'b', XK_Return, 'c', XK_Return, 'd', XK_Tab, 'e'}},
        {"\n\n", {XK_Return, XK_Return}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // The vector starts non-empty, so each case also checks that the call replaces the
        // contents rather than appending; the empty text must leave it empty.
        std::vector<unsigned long> keysyms{1, 2, 3};
        EXPECT_TRUE(KeysymsOfText(c.text, &keysyms)) << c.text.toStdString();
        EXPECT_EQ(keysyms, c.keysyms) << c.text.toStdString();
    }
}

// Refused cases: a lone high surrogate, a low surrogate with no high one before it, two high
// surrogates in a row, and control characters other than tab, CR and LF (0x01, ESC, DEL, and the
// C1 character 0x85).
TEST(KeysymsOfText, RefusesWhatNoKeyTypes) {
    const QString cases[] = {
        QString(QChar(0xD83D)),
        QString("a") + QChar(0xDE00) + "b",
        QString(QChar(0xDE00)) + "a",
        QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00),
        QString("a\x01"),
        QString("\x1b"),
        QString("\x7f"),
        QString(QChar(0x85)),
    };
    for (const QString& text : cases) {
        std::vector<unsigned long> keysyms;
        // Only the size is printed, since these texts may not print readably.
        EXPECT_FALSE(KeysymsOfText(text, &keysyms)) << text.size();
    }
}

// The default typer is available exactly when Qt runs on the xcb platform.
TEST(TextTyperSession, AvailableOnlyWhereTheWindowsAreOnX11) {
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    EXPECT_EQ(TheTextTyper().Available(), onX11);
    // A display name that cannot be opened gives a typer that reports unavailable and refuses to
    // type.
    X11TextTyper none(":no-such-display");
    EXPECT_FALSE(none.Available());
    EXPECT_FALSE(none.Type("a"));
    SetTextTyper(&none);
    EXPECT_EQ(&TheTextTyper(), &none);
    // Done before `none` is destroyed at the end of this test.
    SetTextTyper(nullptr);
}

// A window of the test's own, with the keyboard focus, that reads back what is typed into it
// the way an Xlib client does.
class TypingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipped both when DISPLAY is unset and when it is set but empty.
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
            GTEST_SKIP() << "DISPLAY is not set: no X server to type into";
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "cannot open the X display " << std::getenv("DISPLAY");
        window_ =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
        // StructureNotifyMask is selected only so the loop below can wait for MapNotify.
        XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XMapWindow(display_, window_);
        XEvent event;
        // The window must be viewable before XSetInputFocus can give it the focus, so this waits
        // for the server to confirm the map.
        do XWindowEvent(display_, window_, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        // The typer sends keys to whichever window has the focus, so this window has to hold it.
        XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        // xkbEvent_ receives the base event type shared by all XKB events; Read tells them apart
        // by xkb_type.
        ASSERT_TRUE(XkbQueryExtension(display_, &opcode, &xkbEvent_, &error, &major, &minor));
        // XkbMapNotify is selected so that mapping changes arrive in the same stream as the key
        // presses, in order.
        XkbSelectEvents(display_, XkbUseCoreKbd, XkbMapNotifyMask, XkbMapNotifyMask);
        // With no input method server, Xutf8LookupString translates presses through the local
        // keymap only.
        XSetLocaleModifiers("@im=none");
        im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
        ASSERT_NE(im_, nullptr);
        ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                        window_, XNFocusWindow, window_, nullptr);
        ASSERT_NE(ic_, nullptr);
        // Events from the setup are drained and typed_ is cleared, so every test starts with
        // nothing typed and no mapping changes counted.
        XSync(display_, False);
        Read();
        typed_ = {};
    }

    void TearDown() override {
        if (!display_) return;
        // Caps Lock lives in the server's keyboard state and would outlast this fixture, so it is
        // unlocked for the next test.
        XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, 0);
        if (ic_) XDestroyIC(ic_);
        if (im_) XCloseIM(im_);
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    // utf8 holds the text the presses decode to, mappingChanges counts XKB map notices, and
    // keycodes holds one entry per key press.
    struct Typed {
        std::string utf8;
        int mappingChanges = 0;
        std::vector<unsigned> keycodes;
    };

    // Handles what the server sent so far: the keymap is refreshed on a mapping change, and
    // a key press is looked up in the keymap as it is now.
    void Read() {
        // The sync brings in everything the server has sent in reply to requests made so far,
        // including the typer's, before the queue is drained.
        XSync(display_, False);
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
            } else if (event.type == xkbEvent_) {
                // Xlib's own core notices come late; the XKB ones come in order.
                XRefreshKeyboardMapping(&event.xmapping);
                // Only XkbMapNotify counts as a mapping change; other XKB events just refresh the
                // keymap.
                if (reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbMapNotify)
                    ++typed_.mappingChanges;
            } else if (event.type == KeyPress && event.xkey.window == window_) {
                char text[32];
                KeySym sym = NoSymbol;
                Status status = 0;
                // The keymap is read at this moment, so a key that is rebound later is still
                // decoded as it was bound when pressed.
                const int n = Xutf8LookupString(ic_, &event.xkey, text, sizeof text, &sym, &status);
                // A press that yields no text, such as a modifier, adds nothing but still records
                // its keycode.
                typed_.utf8.append(text, static_cast<size_t>(std::max(n, 0)));
                typed_.keycodes.push_back(event.xkey.keycode);
            }
        }
    }

    // Snapshot of every keysym for every keycode from low to high, with perKeycode entries each,
    // used to tell whether the typer put the layout back.
    std::vector<KeySym> Mapping() const {
        int low = 0, high = 0, perKeycode = 0;
        XDisplayKeycodes(display_, &low, &high);
        KeySym* syms =
            XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &perKeycode);
        std::vector<KeySym> mapping(syms, syms + (high - low + 1) * perKeycode);
        XFree(syms);
        return mapping;
    }

    // XQueryKeymap fills 256 bits, one per keycode. Locked modifiers are ignored, so a Caps Lock
    // left on does not count as a key held down.
    bool NoKeyDown() const {
        char keys[32];
        XQueryKeymap(display_, keys);
        XkbStateRec state;
        XkbGetState(display_, XkbUseCoreKbd, &state);
        return std::all_of(std::begin(keys), std::end(keys), [](char k) { return k == 0; }) &&
               (state.base_mods | state.latched_mods) == 0;
    }

    // The typer's delays run on this fake clock, so the tests pass time by advancing it.
    test::FakeClockScope clock_;
    Display* display_ = nullptr;
    Window window_ = 0;
    XIM im_ = nullptr;
    XIC ic_ = nullptr;
    int xkbEvent_ = 0;
    Typed typed_;
};

TEST_F(TypingTest, TypesWhatTheLayoutHasWithoutTouchingTheMapping) {
    X11TextTyper typer;
    ASSERT_TRUE(typer.Available());
    const std::vector<KeySym> before = Mapping();
    const struct {
        QString text;
        std::string typed;
    } cases[] = {
        {"ab", "ab"},
        {"Hello, World! ~|_+{}", "Hello, World! ~|_+{}"},
        {"x\ty\n", "x\ty\r"},
        {"a\r\nB", "a\rB"},
    };
    for (const auto& c : cases) {
        typed_ = {};
        EXPECT_TRUE(typer.Type(c.text)) << c.typed;
        Read();
        EXPECT_EQ(typed_.utf8, c.typed);
        // Every character here is already on the layout, so no key may be rebound.
        EXPECT_EQ(typed_.mappingChanges, 0) << c.typed;
        EXPECT_TRUE(NoKeyDown()) << c.typed;
    }
    EXPECT_EQ(Mapping(), before);
}

TEST_F(TypingTest, BindsSpareKeysForWhatTheLayoutLacks) {
    X11TextTyper typer;
    const std::vector<KeySym> before = Mapping();
    // Mixes characters the layout lacks, including one outside the BMP, with plain ones and a
    // repeated é.
    const std::string text = "\u00e9\u20ac\u03a9\u4e2d\U0001F600 ok \u00c9\u00e9";
    ASSERT_TRUE(typer.Type(QString::fromStdString(text)));
    Read();
    EXPECT_EQ(typed_.utf8, text);
    EXPECT_GT(typed_.mappingChanges, 0);
    EXPECT_TRUE(NoKeyDown());
    // The keys stay bound for a while, for targets that read the mapping late.
    clock_.clock().Advance(X11TextTyper::kRestoreDelayMs - 1);
    EXPECT_NE(Mapping(), before);
    clock_.clock().Advance(1);
    EXPECT_EQ(Mapping(), before);

    typed_ = {};
    // Typing still works after the restore, binding keys again where needed.
    ASSERT_TRUE(typer.Type(QString::fromStdString("ab\u00e9")));
    Read();
    EXPECT_EQ(typed_.utf8, "ab\u00e9");
}

TEST_F(TypingTest, CapsLockDoesNotChangeTheText) {
    X11TextTyper typer;
    // Caps Lock is locked before typing; the decoded text must keep the requested case, and the
    // lock must be back on afterwards.
    XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, LockMask);
    XSync(display_, False);
    const std::string text = "aB\u00e9\u00c9\u03c9!";
    ASSERT_TRUE(typer.Type(QString::fromStdString(text)));
    Read();
    EXPECT_EQ(typed_.utf8, text);
    XkbStateRec state;
    XkbGetState(display_, XkbUseCoreKbd, &state);
    EXPECT_EQ(state.locked_mods & LockMask, LockMask) << "Caps Lock is given back";
}

// With one spare key and three missing characters, the key is rebound twice; a target that
// handles its events while the typer waits gets every character.
TEST_F(TypingTest, RebindsASpareKeyOnlyAfterAWait) {
    // The second argument allows a single spare key.
    X11TextTyper typer(nullptr, 1);
    const std::vector<KeySym> before = Mapping();
    // Type blocks while it waits; this timer keeps reading events on the fake clock, playing a
    // target that handles its presses during the wait.
    Timer reader([this] { Read(); });
    reader.Start(X11TextTyper::kRebindWaitMs / 4);
    const double start = clock_.clock().NowMs();
    const std::string text = "\u00e9\u20ac\u00e9";
    ASSERT_TRUE(typer.Type(QString::fromStdString(text)));
    // é, € and é again each need the one key: two rebinds, each after a wait of kRebindWaitMs, so
    // at least twice that much time passes.
    EXPECT_GE(clock_.clock().NowMs() - start, 2 * X11TextTyper::kRebindWaitMs);
    reader.Stop();
    Read();
    EXPECT_EQ(typed_.utf8, text);
    ASSERT_EQ(typed_.keycodes.size(), 3u);
    EXPECT_EQ(typed_.keycodes[0], typed_.keycodes[1]);
    EXPECT_EQ(typed_.keycodes[1], typed_.keycodes[2]);
    clock_.clock().Advance(X11TextTyper::kRestoreDelayMs);
    EXPECT_EQ(Mapping(), before);
}

TEST_F(TypingTest, NothingTypedWithoutAFocusOrForABadText) {
    X11TextTyper typer;
    // With no window focused, Type fails rather than typing into nothing.
    XSetInputFocus(display_, None, RevertToNone, CurrentTime);
    XSync(display_, False);
    EXPECT_FALSE(typer.Type("ab"));
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    // A text that KeysymsOfText refuses is rejected as a whole, before any key is pressed or
    // bound.
    EXPECT_FALSE(typer.Type(QString("a") + QChar(0xD83D)));
    EXPECT_FALSE(typer.Type("a\x01"));
    Read();
    EXPECT_EQ(typed_.utf8, "");
    EXPECT_EQ(typed_.mappingChanges, 0);
}

}  // namespace
}  // namespace z310
