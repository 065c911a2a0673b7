// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The main window's popup menus, its "Help" and "Web" elements and its file dialogs, used
// through the real program under the test command's X server and judged on the screen and
// on the files written.
#include <QDir>
#include <QUrl>

#include "window_fixture.h"

namespace z310 {
namespace {

using test::SkinLayout;

// The skinned menus' colours.
constexpr QRgb kFrame = qRgb(0x80, 0x80, 0x80);
constexpr QRgb kBack = qRgb(0x32, 0x32, 0x32);
constexpr QRgb kSelectionFill = qRgb(0x64, 0x64, 0x64);
constexpr QRgb kDefaultText = qRgb(0xFF, 0xFF, 0xFF);
constexpr int kBorder = 3;

QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000u;
}

int CountIn(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& match) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && match(At(image, x, y))) ++n;
    return n;
}

// Pixels of the window's area that differ from its skin's picture of hidden elements.
int PixelsUnlikeHidden(const QImage& window, const QRect& area) {
    const QImage hidden(test::BuiltProgramFolder() + "skins/skin_main_hide.bmp");
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (At(window, x, y) != At(hidden, x, y)) ++n;
    return n;
}

bool IsRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
}

class WindowMenusTest : public test::WindowTest {
protected:
    // Each test starts the program once it has set the scene.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
    }
    QPoint PageAt() const { return main_.Rect("Page Pos").topLeft(); }
    QString OpenMenu(const QString& window, QPoint at) {
        Click(window, at);
        return OtherWindow(window);
    }
    void CloseMenu() {
        test::Output("xdotool", {"key", "Escape"});
        EXPECT_TRUE(test::WaitFor([&] { return Windows().size() == 1; }, 5000));
    }
    // An opener in place of the desktop's: it notes what it was asked to open.
    void UseFakeOpener() {
        const QString log = opener_.path() + "/opened.txt";
        test::WriteAll(opener_.path() + "/xdg-open",
                       QString("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(log).toUtf8());
        QFile::setPermissions(opener_.path() + "/xdg-open",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        extraEnvironment_.insert("PATH", opener_.path() + ":" + qEnvironmentVariable("PATH"));
    }
    QStringList Opened() const {
        return QString::fromUtf8(test::ReadAll(opener_.path() + "/opened.txt"))
            .split('\n', Qt::SkipEmptyParts);
    }
    // A home of the test's own, with or without a documents folder.
    void UseOwnHome(bool withDocuments) {
        if (withDocuments) QDir().mkpath(Documents());
        extraEnvironment_.insert("HOME", home_.path());
        extraEnvironment_.insert("XDG_CONFIG_HOME", home_.path() + "/.config");
    }
    QString Documents() const { return home_.path() + "/Documents"; }
    // Exports the current profile through the dialog as it offers it.
    QString ExportAsOffered(const QString& window) {
        Click(window, main_.Centre("Export"));
        const QString dialog = OtherWindow(window);
        if (dialog.isEmpty()) return QString();
        test::Output("xdotool", {"key", "Return"});
        test::WaitFor([&] { return Windows().size() == 1; }, 5000);
        return dialog;
    }

    QTemporaryDir opener_;
    QTemporaryDir home_;
};

struct MenuCase {
    const char* page;  // the page button to show first, or none
    const char* skin;
    const char* element;
};

TEST_F(WindowMenusTest, EveryPopupMenuIsDrawnByTheSkinnedMenuRules) {
    Start({"Simulate"});
    const MenuCase cases[] = {
        {nullptr, "skin_main.ini", "Profile Select"},
        {nullptr, "skin_main.ini", "Language"},
        {"Page2", "Z310/skin_backlight.ini", "Backlight Effect"},
        {"Page3", "Z310/skin_assignment.ini", "Macro Button1"},
    };
    const QString window = MainWindow();
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.element);
        if (c.page) Click(window, main_.Centre(c.page));
        const SkinLayout layout(c.skin);
        ASSERT_TRUE(layout.Loaded());
        const QPoint at = layout.Centre(c.element) + (c.page ? PageAt() : QPoint());
        const QString menu = OpenMenu(window, at);
        ASSERT_FALSE(menu.isEmpty());
        const QImage shot = Shot(menu);
        const int w = shot.width(), h = shot.height();
        ASSERT_GT(h, 2 * kBorder + 10);
        // A frame-coloured line, inside it the background colour, as far as the items.
        for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, h - 1), QPoint(0, h / 2)})
            EXPECT_EQ(At(shot, p.x(), p.y()), kFrame) << p.x() << "," << p.y();
        for (const QPoint p : {QPoint(1, 1), QPoint(2, 2), QPoint(2, h / 2), QPoint(w - 3, h - 3)})
            EXPECT_EQ(At(shot, p.x(), p.y()), kBack) << p.x() << "," << p.y();
        // The first item selected: an outlined bar in the fill colour, its text red.
        test::Output("xdotool", {"key", "Down"});
        QImage selected;
        EXPECT_TRUE(test::WaitFor(
            [&] {
                selected = Shot(menu);
                return At(selected, 18, kBorder) == kFrame;
            },
            3000));
        EXPECT_EQ(At(selected, 18, kBorder + 5), kSelectionFill);
        EXPECT_GT(CountIn(selected, QRect(22, kBorder, w - 34, 16), IsRed), 10);
        CloseMenu();
    }
}

TEST_F(WindowMenusTest, TheCurrentProfileIsTheBoldDefaultItemOfTheProfileMenu) {
    Start({"Simulate"});
    const QString window = MainWindow();
    // Rows in the default text colour, of the five items.
    auto defaultRows = [&] {
        const QString menu = OpenMenu(window, main_.Centre("Profile Select"));
        const QImage shot = Shot(menu);
        const int item = (shot.height() - 2 * kBorder) / 5;
        QList<int> rows;
        for (int r = 0; r < 5; ++r) {
            const QRect row(kBorder, kBorder + r * item, shot.width() - 2 * kBorder, item);
            if (CountIn(shot, row, [](QRgb p) { return p == kDefaultText; }) > 0) rows << r;
        }
        return std::make_pair(menu, rows);
    };
    auto [menu, rows] = defaultRows();
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_EQ(rows, QList<int>{0});
    // Choosing the third profile makes it the default item.
    test::Output("xdotool", {"key", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(test::WaitFor([&] { return Windows().size() == 1; }, 5000));
    ASSERT_TRUE(WaitForQuietTrace());
    std::tie(menu, rows) = defaultRows();
    EXPECT_EQ(rows, QList<int>{2});
    CloseMenu();
}

TEST_F(WindowMenusTest, WithoutAWebAddressNoneIsShownAndHelpOpensTheReadme) {
    UseFakeOpener();
    // The README as a build puts it beside the program.
    ASSERT_TRUE(
        QFile::link(test::BuiltProgramFolder() + "README.md", folder_.path() + "/README.md"));
    Start({"Simulate"});
    const QString window = MainWindow();
    const QRect web = main_.Rect("Web");
    EXPECT_EQ(PixelsUnlikeHidden(Shot(window), web), 0);

    Click(window, main_.Centre("Help"));
    ASSERT_TRUE(test::WaitFor([&] { return !Opened().isEmpty(); }, 5000));
    const QUrl opened = QUrl::fromEncoded(Opened().front().toUtf8());
    ASSERT_TRUE(opened.isLocalFile()) << Opened().front().toStdString();
    EXPECT_EQ(test::ReadAll(opened.toLocalFile()), test::ReadAll(Z310_SOURCE_DIR "/README.md"));
    // The hidden element answers no click.
    Click(window, main_.Centre("Web"));
    EXPECT_EQ(Opened().size(), 1);
    EXPECT_FALSE(test::ReadAll(Config() + "config_main.ini").contains("WebAddress"));
}

TEST_F(WindowMenusTest, AConfiguredWebAddressIsShownAndOpenedByHelpAndWeb) {
    const QString address = "https://support.corvanta.test/z310";
    UseFakeOpener();
    settings_ += ("WebAddress=" + address + "\r\n").toUtf8();
    Start({"Simulate"});
    const QString window = MainWindow();
    const QRect web = main_.Rect("Web");
    EXPECT_GT(PixelsUnlikeHidden(Shot(window), web), 100);
    Click(window, main_.Centre("Help"));
    Click(window, main_.Centre("Web"));
    ASSERT_TRUE(test::WaitFor([&] { return Opened().size() == 2; }, 5000));
    EXPECT_EQ(Opened(), QStringList({address, address}));
}

TEST_F(WindowMenusTest, FileDialogsStartInTheDocumentsThenInTheFolderLastUsed) {
    UseOwnHome(true);
    Start({"Simulate"});
    const QString window = MainWindow();
    Click(window, main_.Centre("Export"));
    const QString dialog = OtherWindow(window);
    ASSERT_FALSE(dialog.isEmpty());
    // Qt's own dialog here, in the skins' dark colours and big enough for its columns.
    const QImage shot = Shot(dialog);
    EXPECT_LT(qGray(At(shot, 4, 4)), 80);
    EXPECT_GE(shot.width(), 800);
    test::Output("xdotool", {"key", "Return"});
    ASSERT_TRUE(test::WaitFor([&] { return QFile::exists(Documents() + "/PROFILE1.Z310"); }));
    EXPECT_FALSE(QFile::exists(Config() + "PROFILE1.Z310"));
    EXPECT_TRUE(test::WaitFor([&] {
        return test::ReadAll(Config() + "config_main.ini")
            .contains("FileDialogFolder=" + Documents().toUtf8());
    }));

    // A file saved elsewhere makes that folder the next start.
    const QString saved = home_.path() + "/Saved";
    ASSERT_TRUE(QDir().mkpath(saved));
    ASSERT_TRUE(test::WaitFor([&] { return Windows().size() == 1; }, 5000));
    Click(window, main_.Centre("Export"));
    ASSERT_FALSE(OtherWindow(window).isEmpty());
    test::Output("xdotool", {"key", "ctrl+a"});
    test::Output("xdotool", {"type", saved + "/mine.Z310"});
    test::Output("xdotool", {"key", "Return"});
    ASSERT_TRUE(test::WaitFor([&] { return QFile::exists(saved + "/mine.Z310"); }));
    ASSERT_TRUE(test::WaitFor([&] { return Windows().size() == 1; }, 5000));
    ExportAsOffered(window);
    EXPECT_TRUE(test::WaitFor([&] { return QFile::exists(saved + "/PROFILE1.Z310"); }));
}

TEST_F(WindowMenusTest, TheProgramsSettingsFolderIsNeverWhereAFileDialogStarts) {
    UseOwnHome(true);
    settings_ += ("FileDialogFolder=" + folder_.path() + "/config\r\n").toUtf8();
    Start({"Simulate"});
    ASSERT_FALSE(ExportAsOffered(MainWindow()).isEmpty());
    EXPECT_TRUE(test::WaitFor([&] { return QFile::exists(Documents() + "/PROFILE1.Z310"); }));
    EXPECT_FALSE(QFile::exists(Config() + "PROFILE1.Z310"));
}

}  // namespace
}  // namespace z310
