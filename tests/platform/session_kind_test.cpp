// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/session_kind.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <optional>

#include "base/clock.h"

namespace z310 {
namespace {

// Tests how the program picks its display platform at start-up. ChooseSession decides from three
// environment strings and whether the X display opens; XDisplayOpens retries the display on a
// clock while XWayland may still be starting; PrepareSessionPlatform runs both against the real
// environment and sets QT_QPA_PLATFORM. EnvironmentScope lets those tests change variables and
// puts them back.
TEST(SessionKind, ChoosesXWaylandWhereItCan) {
    struct Case {
        const char* name;
        SessionEnvironment environment;
        bool displayOpens;
        bool forceXcb;
        bool withoutX11;
    };
    const Case cases[] = {
        {"X11 session", {"", ":0", ""}, true, false, false},
        {"no desktop", {"", "", ""}, false, false, false},
        {"Wayland with XWayland", {"wayland-0", ":0", ""}, true, true, false},
        {"Wayland, platform named by the user", {"wayland-0", ":0", "wayland"}, true, false, false},
        {"Wayland, DISPLAY set but dead", {"wayland-0", ":0", ""}, false, false, true},
        {"Wayland without X11", {"wayland-0", "", ""}, false, false, true},
        {"Wayland without X11, platform named", {"wayland-0", "", "wayland"}, false, false, true},
    };
    // X11 is forced only with a Wayland display, a working X display and no platform named by the
    // user. The mode without X11 follows whenever a Wayland display is set and the X display does
    // not open, whether or not a platform was named.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionChoice choice = ChooseSession(c.environment, c.displayOpens);
        EXPECT_EQ(choice.forceXcb, c.forceXcb);
        EXPECT_EQ(choice.withoutX11, c.withoutX11);
    }
}

TEST(SessionKind, NoticeNamesWhatIsMissing) {
    const QString notice = WithoutX11Notice();
    for (const char* feature : {"typing the text", "switching profiles", "key repeat"})
        EXPECT_TRUE(notice.contains(QLatin1String(feature))) << feature;
}

// XWayland started on demand: the display opens after a number of refused tries.
TEST(SessionKind, TriesTheDisplayWhileXWaylandStarts) {
    struct Case {
        const char* name;
        const char* display;
        int refusals;  // tries refused before it opens; -1: never opens
        bool opens;
        int tries;
        double waitedMs;
    };
    // Tries are kXWaylandRetryMs apart with no wait after the last, so the whole budget allows
    // this many tries and waits kXWaylandStartMs in total; three tries wait two intervals.
    constexpr int kAllTries = kXWaylandStartMs / kXWaylandRetryMs + 1;
    const Case cases[] = {
        {"opens at once", ":0", 0, true, 1, 0},
        {"opens at the third try", ":0", 2, true, 3, 2 * kXWaylandRetryMs},
        {"opens at the last try", ":0", kAllTries - 1, true, kAllTries, kXWaylandStartMs},
        {"never opens", ":0", -1, false, kAllTries, kXWaylandStartMs},
        {"too late", ":0", kAllTries, false, kAllTries, kXWaylandStartMs},
        {"no name", "", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        const double start = clock.NowMs();
        int tries = 0;
        const bool opens = XDisplayOpens(
            c.display,
            [&](const QString& name) {
                EXPECT_EQ(name, QString(c.display));
                // Counts every call first, then opens once more calls than refusals have been
                // made; -1 never opens.
                return ++tries > c.refusals && c.refusals >= 0;
            },
            clock);
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(tries, c.tries);
        // The waits are measured on the fake clock passed in, so they take no real time.
        EXPECT_DOUBLE_EQ(clock.NowMs() - start, c.waitedMs);
    }
}

// Sets environment variables for one test and puts the old values back.
class EnvironmentScope {
public:
    // Saves the value or its absence before each change, so a variable set twice still returns to
    // what it was before the first Set; a null value unsets it.
    void Set(const char* name, const QByteArray& value) {
        saved_.push_back({name, qEnvironmentVariableIsSet(name)
                                    ? std::optional<QByteArray>(qgetenv(name))
                                    : std::nullopt});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentScope() {
        // Restoring in reverse order lets the earliest save of a name win.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    // Names are kept as pointers and must outlive the scope, as the literals here do.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// The X server of the test command stands in for XWayland.
TEST(SessionKind, PreparesTheEnvironment) {
    // The first case needs a live X display to stand in for XWayland.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the test command's X server";
    {
        EnvironmentScope env;
        env.Set("WAYLAND_DISPLAY", "wayland-test");
        env.Set("QT_QPA_PLATFORM", QByteArray());
        const SessionChoice choice = PrepareSessionPlatform();
        EXPECT_TRUE(choice.forceXcb);
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
    }
    {
        EnvironmentScope env;
        env.Set("WAYLAND_DISPLAY", "wayland-test");
        // A display with no server makes every try fail until the retries run out.
        env.Set("DISPLAY", ":59999");  // no server there
        env.Set("QT_QPA_PLATFORM", QByteArray());
        FakeClock clock;
        const SessionChoice choice = PrepareSessionPlatform(XDisplayOpensOnce, clock);
        EXPECT_TRUE(choice.withoutX11);
        // Without X11 the platform variable is left unset.
        EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    }
}

}  // namespace
}  // namespace z310
