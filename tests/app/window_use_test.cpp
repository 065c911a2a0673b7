// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Sequences of real actions on the real program under the test command's X server, with and
// without a window manager, judged on what the screen shows.
#include <QFontMetrics>
#include <QSet>
#include <functional>
#include <memory>

#include "window_fixture.h"

namespace z310 {
namespace {

using test::SkinLayout;

constexpr QRgb kTransparentKey = qRgb(255, 0, 254);

class WindowUseTest : public test::WindowManagersTest {
protected:
    void SetUp() override {
        test::WindowManagersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        below_ = test::Screen();
    }
    // Starts the program; with older firmware than it carries, an update is pending.
    void Begin(bool updatePending = false) {
        if (updatePending) extraEnvironment_.insert("Z310_SIM_VERSION", "5");
        Start({"Simulate"});
    }
    QPoint PageAt() const { return main_.Rect("Page Pos").topLeft(); }
    // The page area shows the page's picture, and a click on one of its elements is seen.
    void ExpectPageWhole(const QString& window, const SkinLayout& page, const char* element) {
        const QImage shot = Shot(window);
        for (const QPoint p : {QPoint(4, 4), QPoint(20, 300)})
            EXPECT_EQ(shot.pixel(PageAt() + p), page.Normal().pixel(p) | 0xFF000000u) << p.y();
        const QRect r = page.Rect(element).translated(PageAt());
        const QImage before = shot.copy(r);
        Click(window, r.center());
        EXPECT_TRUE(test::WaitFor([&] { return Shot(window).copy(r) != before; }, 5000));
    }
    // One click on the second page button switches the page caption.
    bool OneClickSwitchesThePage(const QString& window) {
        const QRect caption = main_.Rect("Page Caption");
        const QImage before = Shot(window).copy(caption);
        Click(window, main_.Centre("Page2"));
        return test::WaitFor([&] { return Shot(window).copy(caption) != before; }, 3000);
    }

    // The game-profile editor's window, opened from the main window.
    QString OpenProfileEditor() {
        const QString window = MainWindow();
        Click(window, main_.Centre("Profile Management"));
        return OtherWindow(window);
    }

    QImage below_;
    SkinLayout backlight_{"Z310/skin_backlight.ini"};
    SkinLayout profiles_{"skin_profile_manager.ini"};
};

TEST_P(WindowUseTest, TheMainWindowIsShapedAndItsCornersShowWhatLiesBelow) {
    Begin();
    const QString window = MainWindow();
    const QString shape = test::Output("xwininfo", {"-shape", "-id", window});
    EXPECT_FALSE(shape.contains("No window shape defined")) << shape.toStdString();
    const QRect g = Geometry(window);
    const QImage screen = test::Screen();
    for (const QPoint corner : {g.topLeft(), g.topRight(), g.bottomLeft(), g.bottomRight()}) {
        EXPECT_NE(screen.pixel(corner), kTransparentKey | 0xFF000000u) << corner.x() << corner.y();
        EXPECT_EQ(screen.pixel(corner), below_.pixel(corner)) << corner.x() << corner.y();
    }
    // Inside its outline the window is its picture.
    EXPECT_EQ(screen.pixel(g.topLeft() + QPoint(850, 15)),
              main_.Normal().pixel(850, 15) | 0xFF000000u);
}

struct DialogCase {
    const char* name;
    std::function<void()> open;
    const char* skin;
    const char* closer;
};

TEST_P(WindowUseTest, TheFirstClickAfterADialogClosesIsAClick) {
    Begin(true);
    const QString window = MainWindow();
    const DialogCase cases[] = {
        {"message", [&] { Click(window, main_.Centre("RESET DEFAULT")); }, "skin_message.ini",
         "Cancel"},
        {"update", [&] { Click(window, main_.Centre("Update Tool")); }, "skin_update_hint.ini",
         "Cancel"},
        {"macro manager",
         [&] {
             Click(window, main_.Centre("Page3"));
             SkinLayout assignment("Z310/skin_assignment.ini");
             Click(window, PageAt() + assignment.Centre("Macro Button1"));
             // The key's menu lists the macro manager first.
             test::Output("xdotool", {"key", "Down", "Return"});
         },
         "skin_macro_manager.ini", "Cancel"},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        const QString dialog = OtherWindow(window);
        ASSERT_FALSE(dialog.isEmpty());
        SkinLayout skin(c.skin);
        ASSERT_TRUE(skin.Loaded());
        Click(dialog, skin.Centre(c.closer));
        ASSERT_TRUE(test::WaitFor([&] { return Windows().size() == 1; }, 5000));
        EXPECT_TRUE(OneClickSwitchesThePage(window));
        Click(window, main_.Centre("Page1"));
    }
}

TEST_P(WindowUseTest, TheFirstClickOnTheProfileEditorAfterItsFileBrowserIsAClick) {
    Begin();
    const QString editor = OpenProfileEditor();
    ASSERT_FALSE(editor.isEmpty());
    Click(editor, profiles_.Centre("browser"));
    ASSERT_TRUE(test::WaitFor([&] { return Windows().size() == 3; }, 5000));
    test::Output("xdotool", {"key", "Escape"});
    ASSERT_TRUE(test::WaitFor([&] { return Windows().size() == 2; }, 5000));
    const QRect row = profiles_.Rect("Profile2");
    const QImage before = Shot(editor).copy(row);
    Click(editor, row.center());
    EXPECT_TRUE(test::WaitFor([&] { return Shot(editor).copy(row) != before; }, 3000));
}

TEST_P(WindowUseTest, AWindowShownAgainAfterMinimiseIsDrawnWhole) {
    Begin();
    const QString window = MainWindow();
    Click(window, main_.Centre("Page2"));
    Click(window, main_.Centre("Min"));
    // With a window manager the window goes; without one it stays where it was.
    if (GetParam()) {
        EXPECT_TRUE(test::WaitFor([&] { return Windows().isEmpty(); }, 5000));
    }
    StartAgain();
    ASSERT_TRUE(test::WaitFor([&] { return !MainWindow().isEmpty(); }, 5000));
    QThread::msleep(300);
    // The colour field over the page is drawn again too, not left black.
    const QImage field =
        Shot(MainWindow()).copy(backlight_.Rect("Color Select Panel").translated(PageAt()));
    QSet<QRgb> colours;
    for (int y = 0; y < field.height(); y += 4)
        for (int x = 0; x < field.width(); x += 4) colours.insert(field.pixel(x, y));
    EXPECT_GT(colours.size(), 50);
    ExpectPageWhole(MainWindow(), backlight_, "Basic Color3");
}

TEST_P(WindowUseTest, TheProfileEditorTakesTypingAfterTheWindowCameBackFromTheTray) {
    Begin();
    Click(MainWindow(), main_.Centre("Exit"));
    ASSERT_TRUE(test::WaitFor([&] { return Windows().isEmpty(); }, 5000));
    StartAgain();
    ASSERT_TRUE(test::WaitFor([&] { return !MainWindow().isEmpty(); }, 5000));
    const QString editor = OpenProfileEditor();
    ASSERT_FALSE(editor.isEmpty());
    Click(editor, profiles_.Centre("Profile2"));
    for (const char* box : {"Profile name", "Gaming path to executeable"}) {
        SCOPED_TRACE(box);
        const QRect r = profiles_.Rect(box);
        Click(editor, r.center());
        const QImage before = Shot(editor).copy(r);
        test::Output("xdotool", {"type", "--delay", "30", "xyz"});
        EXPECT_TRUE(test::WaitFor([&] { return Shot(editor).copy(r) != before; }, 3000));
    }
}

TEST_P(WindowUseTest, APendingUpdateShowsItsBadgeWithTheCountAndAWholeHint) {
    Begin(true);
    const QString window = MainWindow();
    const QRect tool = main_.Rect("Update Tool");
    const QImage shot = Shot(window).copy(tool);
    int badge = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90) ++badge;
        }
    EXPECT_GT(badge, 40);
    // The hint: "Version update" and a line per keyboard with an update.
    const QRect g = Geometry(window);
    test::Output("xdotool", {"mousemove", QString::number(g.x() + tool.center().x()),
                             QString::number(g.y() + tool.center().y())});
    const QString balloon = OtherWindow(window);
    ASSERT_FALSE(balloon.isEmpty());
    const QRect b = Geometry(balloon);
    EXPECT_GE(b.height(), 2 * QFontMetrics(QFont()).lineSpacing());
    EXPECT_GE(b.top(), 0);
}

// What task bars, window lists and screen readers name the windows by.
TEST_P(WindowUseTest, WindowTitlesAreTheirVisibleCaptions) {
    Begin(true);
    const QString window = MainWindow();
    auto title = [](const QString& w) {
        return test::Output("xdotool", {"getwindowname", w}).trimmed();
    };
    EXPECT_EQ(title(window), "Corvanta Z310-PVL MECHANICAL GAMING KEYBOARD");
    const struct {
        const char* opener;
        const char* title;
        const char* skin;
    } cases[] = {
        {"RESET DEFAULT", "Default", "skin_message.ini"},
        {"Profile Management", "GAME PROFILE MANAGEMENT", "skin_profile_manager.ini"},
        {"Update Tool", "UPDATE", "skin_update_hint.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        Click(window, main_.Centre(c.opener));
        const QString dialog = OtherWindow(window);
        ASSERT_FALSE(dialog.isEmpty());
        EXPECT_EQ(title(dialog), c.title);
        Click(dialog, SkinLayout(c.skin).Centre("Cancel"));
        ASSERT_TRUE(test::WaitFor([&] { return Windows().size() == 1; }, 5000));
    }
}

// Without the mouse: Ctrl+2 shows the backlight page; Shift+Tab goes back over the bottom row
// to "Default", which shows its focus mark in the skin's colour; its question opens with
// Enter and is cancelled by Escape, and by Enter too (its OK resets the profile), sending
// nothing; Ctrl+S saves as "SAVE" does.
TEST_P(WindowUseTest, TheMainWindowAndItsQuestionWorkFromTheKeyboard) {
    Begin();
    const QString window = MainWindow();
    ASSERT_TRUE(WaitForQuietTrace());
    const auto key = [](const char* k) {
        test::Output("xdotool", {"key", k});
        QThread::msleep(250);
    };
    const QRect caption = main_.Rect("Page Caption");
    const QImage before = Shot(window).copy(caption);
    key("ctrl+2");
    EXPECT_TRUE(test::WaitFor([&] { return Shot(window).copy(caption) != before; }, 3000));

    for (int i = 0; i < 4; ++i) key("shift+Tab");  // CANCEL, SAVE, OK, Default
    const QRect reset = main_.Rect("RESET DEFAULT");
    EXPECT_TRUE(test::WaitFor(
        [&] {
            return (Shot(window).pixel(reset.left() + 1, reset.center().y()) & 0xFFFFFF) ==
                   0xFF5A69u;
        },
        3000));
    const int lines = TraceLines();
    for (const char* answer : {"Escape", "Return"}) {
        SCOPED_TRACE(answer);
        key("Return");
        ASSERT_FALSE(OtherWindow(window).isEmpty());
        key(answer);
        EXPECT_TRUE(test::WaitFor([&] { return Windows().size() == 1; }, 5000));
    }
    ASSERT_TRUE(WaitForQuietTrace());
    EXPECT_EQ(CommandsSince(lines), QStringList());

    key("ctrl+s");
    ASSERT_TRUE(WaitForQuietTrace());
    EXPECT_EQ(CommandsSince(lines), QStringList({"01", "02", "07", "01"}));
}

Z310_BARE_AND_OPENBOX(WindowUseTest);

}  // namespace
}  // namespace z310
