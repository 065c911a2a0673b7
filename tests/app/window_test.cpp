// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The real program under the test command's X server, driven by real pointer clicks at the
// coordinates its skin files give, checked by its pixels, its trace and its files.
#include "window_fixture.h"

namespace z310 {
namespace {

using test::SkinLayout;
using test::WindowTest;

TEST_F(WindowTest, TheWindowIsTheSkinPictureWithCaptionsAndTheActivePage) {
    ASSERT_TRUE(main_.Loaded());
    const QString window = MainWindow();
    EXPECT_EQ(Geometry(window).size(), main_.Normal().size());
    const QImage shot = Grab(window);
    ASSERT_EQ(shot.size(), main_.Normal().size());
    // Between the title line's elements the window is the picture itself.
    const QPoint bare(850, 15);
    EXPECT_EQ(shot.pixel(bare), main_.Normal().pixel(bare) | 0xFF000000u);
    // Captions are drawn over the picture.
    const QRect ok = main_.Rect("Ok");
    EXPECT_NE(shot.copy(ok), main_.Normal().copy(ok).convertToFormat(QImage::Format_RGB32));
    // The page area shows the performance page, the active one.
    SkinLayout performance("Z310/skin_performance.ini");
    ASSERT_TRUE(performance.Loaded());
    const QPoint pageAt = main_.Rect("Page Pos").topLeft();
    for (const QPoint p : {QPoint(4, 4), QPoint(20, 300)})
        EXPECT_EQ(shot.pixel(pageAt + p), performance.Normal().pixel(p) | 0xFF000000u) << p.y();
}

TEST_F(WindowTest, PageButtonsSwitchThePageAndItsPicture) {
    const QString window = MainWindow();
    SkinLayout backlight("Z310/skin_backlight.ini");
    SkinLayout keyboard("Z310/skin_keyboard.ini");
    ASSERT_TRUE(backlight.Loaded() && keyboard.Loaded());
    const QPoint keyboardAt =
        main_.Rect("Page Pos").topLeft() + backlight.Rect("Keyboard Pos").topLeft();
    const QRect caption = main_.Rect("Page Caption");
    const QImage before = Grab(window);
    Click(window, main_.Centre("Page2"));
    EXPECT_TRUE(
        test::WaitFor([&] { return Grab(window).copy(caption) != before.copy(caption); }, 5000));
    // The keyboard's case, outside any key, is the picture's own.
    const QPoint caseAt(4, 4);
    EXPECT_EQ(Grab(window).pixel(keyboardAt + caseAt),
              keyboard.Normal().pixel(caseAt) | 0xFF000000u);
    Click(window, main_.Centre("Page1"));
    EXPECT_TRUE(
        test::WaitFor([&] { return Grab(window).copy(caption) == before.copy(caption); }, 5000));
}

TEST_F(WindowTest, ApplyAndOkSendTheUnchangedWriteAndOkHides) {
    const QString window = MainWindow();
    int lines = TraceLines();
    Click(window, main_.Centre("Apply"));
    EXPECT_TRUE(WaitForQuietTrace());
    EXPECT_EQ(CommandsSince(lines), (QStringList{"01", "02", "07", "01"}));
    EXPECT_FALSE(MainWindow().isEmpty());
    lines = TraceLines();
    Click(window, main_.Centre("Ok"));
    EXPECT_TRUE(WaitForQuietTrace());
    EXPECT_EQ(CommandsSince(lines), (QStringList{"01", "02", "07", "01"}));
    EXPECT_TRUE(test::WaitFor([&] { return Windows().isEmpty(); }, 5000));
    EXPECT_EQ(program_.state(), QProcess::Running);
}

TEST_F(WindowTest, ResetDefaultAsksAndCancelSendsNothing) {
    const QString window = MainWindow();
    const int lines = TraceLines();
    Click(window, main_.Centre("RESET DEFAULT"));
    QString dialog;
    ASSERT_TRUE(test::WaitFor(
        [&] {
            for (const QString& w : Windows())
                if (w != window) dialog = w;
            return !dialog.isEmpty();
        },
        5000));
    SkinLayout question("skin_message.ini");
    ASSERT_TRUE(question.Loaded());
    EXPECT_EQ(Geometry(dialog).size(), question.Normal().size());
    Click(dialog, question.Centre("Cancel"));
    EXPECT_TRUE(test::WaitFor([&] { return Windows().size() == 1; }, 5000));
    QThread::msleep(300);
    EXPECT_EQ(CommandsSince(lines), QStringList());
}

TEST_F(WindowTest, ChoosingALanguageRedrawsTheCaptions) {
    const QString window = MainWindow();
    const QRect management = main_.Rect("Profile Management");
    const QImage before = Grab(window);
    Click(window, main_.Centre("Language"));
    // The menu is a window of its own; keys go to it once it is up.
    ASSERT_TRUE(test::WaitFor([&] { return Windows().size() > 1; }, 5000));
    // It lists Brazilian Portuguese, English, Simplified and Traditional Chinese.
    test::Output("xdotool", {"key", "Down", "Down", "Down", "Return"});
    EXPECT_TRUE(test::WaitFor(
        [&] { return test::ReadAll(Config() + "config_main.ini").contains("Language=1"); }, 5000));
    EXPECT_TRUE(test::WaitFor(
        [&] { return Grab(window).copy(management) != before.copy(management); }, 5000));
}

}  // namespace
}  // namespace z310
