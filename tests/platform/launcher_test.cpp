// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/launcher.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "../support/test_env.h"

namespace z310 {
namespace {

// Tests LaunchPath, which either starts a program in its own folder or hands a document, folder or
// address to the desktop. Each test gets a temporary folder and an OpenedUrls that catches
// whatever is sent to the desktop for the file, https and mailto schemes; scripts written into the
// folder prove that a program ran by leaving the file started.
const char* const kSchemes[] = {"file", "https", "mailto"};

// Takes what the desktop would be asked to open, so that no test starts a viewer or browser.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Registers the Open slot for each scheme, so QDesktopServices::openUrl delivers the URL here;
    // the destructor unregisters them so no later test reaches a destroyed handler.
    OpenedUrls() {
        for (const char* s : kSchemes) QDesktopServices::setUrlHandler(s, this, "Open");
    }
    ~OpenedUrls() override {
        for (const char* s : kSchemes) QDesktopServices::unsetUrlHandler(s);
    }
    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

class LaunchPathTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // A script that leaves the folder it runs in as the file "started" beside itself.
    QString Script(const QString& name, const QByteArray& body = "pwd > started\n") {
        const QString path = Path(name);
        test::WriteAll(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // The script runs in another process, so this waits for its output instead of checking at
    // once.
    bool Started() const {
        return test::WaitFor([&] { return QFile(Path("started")).size() > 0; });
    }

    QTemporaryDir dir_;
    OpenedUrls opened_;
};

TEST_F(LaunchPathTest, RunsAnExecutableInItsOwnFolder) {
    ASSERT_TRUE(LaunchPath(Script("run me.sh")));
    ASSERT_TRUE(Started());
    const QString ranIn = QString::fromLocal8Bit(test::ReadAll(Path("started"))).trimmed();
    // Both sides are canonicalized so that symbolic links in the temporary path do not break the
    // comparison.
    EXPECT_EQ(QDir(ranIn).canonicalPath(), QDir(dir_.path()).canonicalPath());
    EXPECT_TRUE(opened_.urls.isEmpty());
}

// A name that a shell would split into commands is only a file name.
TEST_F(LaunchPathTest, ShellMetacharactersStayPartOfTheName) {
    for (const QString name : {"x; touch pwned", "$(touch pwned)", "`touch pwned` && 'q\""}) {
        // Removed first so that Started reflects this name's run, not the previous one.
        QFile::remove(Path("started"));
        ASSERT_TRUE(LaunchPath(Script(name))) << name.toStdString();
        ASSERT_TRUE(Started()) << name.toStdString();
        EXPECT_FALSE(QFile::exists(Path("pwned"))) << name.toStdString();
        EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned"))) << name.toStdString();
    }
    // A missing file with such a name fails and runs nothing.
    EXPECT_FALSE(LaunchPath(Path("y; touch pwned")));
    EXPECT_FALSE(QFile::exists(Path("pwned")));
}

TEST_F(LaunchPathTest, FindsABareProgramNameOnPath) {
    Script("z310-launch-probe");
    const QByteArray path = qgetenv("PATH");
    // The folder goes first on PATH, and PATH is restored before any assertion, so a failure
    // cannot leave it changed.
    qputenv("PATH", QFile::encodeName(dir_.path()) + ":" + path);
    const bool launched = LaunchPath("z310-launch-probe");
    qputenv("PATH", path);
    ASSERT_TRUE(launched);
    EXPECT_TRUE(Started());
}

TEST_F(LaunchPathTest, NothingToStart) {
    for (const QString& path :
         {QString(), Path("missing"), QString("relative/missing"), QString("z310-no-such-program"),
          QString("https:"), QString("C:\\Games\\game.exe"), QString("file:relative")}) {
        // None of these is an existing file, a program on PATH, or a complete address, so each
        // returns false and nothing reaches the desktop.
        EXPECT_FALSE(LaunchPath(path)) << path.toStdString();
    }
    EXPECT_TRUE(opened_.urls.isEmpty());
}

// Files that are not programs go to the desktop as file URLs even when marked executable, and
// addresses are passed with their exact text, spaces and semicolons included; started is never
// created, so no body ran.
TEST_F(LaunchPathTest, DocumentsFoldersAndAddressesGoToTheDesktop) {
    test::WriteAll(Path("notes.txt"), "touch started\n");
    QDir(dir_.path()).mkdir("folder");
    // Executable but no program: every file looks so on a FAT stick.
    test::WriteAll(Path("marked.txt"), "touch started\n");
    QFile::setPermissions(Path("marked.txt"), QFile::ReadOwner | QFile::ExeOwner);
    const struct {
        QString path;
        QUrl url;
    } cases[] = {
        {Path("notes.txt"), QUrl::fromLocalFile(Path("notes.txt"))},
        {Path("folder"), QUrl::fromLocalFile(Path("folder"))},
        {Path("marked.txt"), QUrl::fromLocalFile(Path("marked.txt"))},
        {QUrl::fromLocalFile(Path("notes.txt")).toString(), QUrl::fromLocalFile(Path("notes.txt"))},
        {"https://example.com/a b?c=d;e", QUrl("https://example.com/a b?c=d;e")},
        {"mailto:someone@example.com", QUrl("mailto:someone@example.com")},
    };
    for (const auto& c : cases) {
        opened_.urls.clear();
        EXPECT_TRUE(LaunchPath(c.path)) << c.path.toStdString();
        EXPECT_EQ(opened_.urls, QList<QUrl>{c.url}) << c.path.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Path("started")));
}

}  // namespace
}  // namespace z310

#include "launcher_test.moc"
