// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QProcess>

#include "../support/test_env.h"
#include "skin_fixture.h"

namespace z310 {
namespace {

using namespace test;

// exitCode stays -1 unless the process ends by a normal exit, so a crash never counts as success.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun RenderTool(const QStringList& args) {
    QProcess p;
    // The tool is run from the build output folder. Its output and error text are read after the
    // wait of at most 30 seconds.
    p.start(BuiltProgramFolder() + "skin-render", args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class RenderToolTest : public ::testing::Test {
protected:
    RenderToolTest() {
        // The picture is 120x60. The four element lines are an outlined once-key, a short "Bad"
        // line, a label with a second rectangle, and "Cut", which reaches past the picture's edge.
        dir.Picture("Z310/n.bmp", 120, 60, kNormalRgb);
        dir.Ini("Z310/k.ini", {"Normal=n.bmp"},
                {"KEY_ESC,ONCE, 10,10,20,20", "Bad,5,5,5,5", "Label, 40,10,70,30,50,15,40,10",
                 "Cut, 100,50,40,40"});
    }
    SkinDir dir;
};

// Columns are the name, the first rectangle as left, top, right and bottom, the second rectangle,
// and "once" or "-". Width and height become edges (10+20 = 30), and Cut's 100+40 by 50+40 is held
// to 119 by 59 inside the picture. The Bad line is not listed.
TEST_F(RenderToolTest, ListsTheElementsInFileOrder) {
    const ToolRun r = RenderTool({"--list", dir.Folder() + "Z310/k.ini"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "KEY_ESC\t10\t10\t30\t30\t10\t10\t30\t30\tonce\n"
              "Label\t40\t10\t110\t40\t50\t15\t90\t25\t-\n"
              "Cut\t100\t50\t119\t59\t100\t50\t119\t59\t-\n");
}

TEST_F(RenderToolTest, WritesTheComposedPictureWithOrWithoutOutlines) {
    const QString plain = dir.Folder() + "plain.png", outlined = dir.Folder() + "outlined.png";
    ASSERT_EQ(RenderTool({dir.Folder() + "Z310/k.ini", plain}).exitCode, 0);
    ASSERT_EQ(RenderTool({"--outline", dir.Folder() + "Z310/k.ini", outlined}).exitCode, 0);
    const QImage a(plain), b(outlined);
    ASSERT_EQ(a.size(), QSize(120, 60));
    EXPECT_EQ(PixelAt(a, 10, 10), kNormalRgb);
    // The outline is drawn in magenta on the element's edge pixels, 10 and 29 for the body from 10
    // to 29. Pixel 30 just outside it, and 5,5 away from every element, keep the normal colour.
    EXPECT_EQ(PixelAt(b, 10, 10), qRgb(255, 0, 255));  // the body's outline
    EXPECT_EQ(PixelAt(b, 29, 29), qRgb(255, 0, 255));
    EXPECT_EQ(PixelAt(b, 30, 30), kNormalRgb);
    EXPECT_EQ(PixelAt(b, 5, 5), kNormalRgb);
}

TEST_F(RenderToolTest, ReportsBadInputWithANonZeroExit) {
    // This ini names a picture that does not exist. absent.ini itself is never written, which
    // covers a missing ini.
    dir.Ini("nopic.ini", {"Normal=absent.bmp"}, {});
    const ToolRun missing = RenderTool({dir.Folder() + "absent.ini", dir.Folder() + "x.png"});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.err.contains("cannot read")) << missing.err.toStdString();
    const ToolRun bad = RenderTool({dir.Folder() + "nopic.ini", dir.Folder() + "x.png"});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains("Normal picture")) << bad.err.toStdString();
    EXPECT_NE(RenderTool({dir.Folder() + "Z310/k.ini"}).exitCode, 0);  // no output named
    EXPECT_NE(RenderTool({"--bogus", dir.Folder() + "Z310/k.ini", "x.png"}).exitCode, 0);
    const ToolRun unwritable =
        RenderTool({dir.Folder() + "Z310/k.ini", dir.Folder() + "no/such/dir/x.png"});
    EXPECT_NE(unwritable.exitCode, 0);
    EXPECT_TRUE(unwritable.err.contains("cannot write"));
}

}  // namespace
}  // namespace z310
