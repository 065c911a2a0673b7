// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A process killed while it saves leaves each file wholly old or wholly new, and the next
// start clears the temporaries it left.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "../support/test_env.h"
#include "base/paths.h"
#include "file_checks.h"

namespace z310 {
namespace {

struct KindCase {
    const char* kind;
    QStringList files;  // below the settings folder
};

const KindCase kKinds[] = {
    {"profiles",
     {"Default1.Z310", "Default2.Z310", "Default3.Z310", "Default4.Z310", "Default5.Z310"}},
    {"macros", {"macro.kuv"}},
    {"settings", {"config_main.ini", "config_Z310.ini"}},
    {"lightsync", {"lightSyncData.bin"}},
    {"exports", {"exports/Game.Z310", "exports/Game.macro"}},
};

// Kills per kind; each kill comes a little later after the loop starts than the one before.
constexpr int kKills = 24;
constexpr int kKillSpreadUs = 23000;

QStringList Temporaries(const QString& folder) {
    return QDir(folder).entryList({"*.saving-*"}, QDir::Files | QDir::Hidden);
}

TEST(CrashSafeFiles, AKilledSaveLeavesEveryFileOldOrNew) {
    int caughtInAll = 0;
    for (const KindCase& c : kKinds) {
        int caughtMidSave = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            SCOPED_TRACE(testing::Message() << c.kind << ", kill " << kill);
            QTemporaryDir settings, reference;
            QProcess child;
            child.start(QStringLiteral(Z310_TEST_DIR "/save_loop"),
                        {c.kind, settings.path(), reference.path()});
            ASSERT_TRUE(child.waitForStarted(5000));
            ASSERT_TRUE(child.waitForReadyRead(10000)) << child.readAllStandardError().data();
            ASSERT_EQ(child.readLine().trimmed(), "ready");
            // Real time only spreads the kill points over the loop; nothing waits on it.
            QThread::usleep(static_cast<unsigned long>((kill * 7919) % kKillSpreadUs));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            ASSERT_TRUE(child.waitForFinished(5000));
            ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

            for (const QString& file : c.files) {
                const QByteArray now = test::FileBytes(settings.path() + '/' + file);
                const QString name = QFileInfo(file).fileName();
                const QByteArray a = test::FileBytes(reference.path() + '/' + name + ".a");
                const QByteArray b = test::FileBytes(reference.path() + '/' + name + ".b");
                ASSERT_FALSE(a.isEmpty());
                ASSERT_NE(a, b);
                EXPECT_TRUE(now == a || now == b) << file.toStdString() << ": " << now.size();
            }
            const QString exports = settings.path() + "/exports/";
            const int left = Temporaries(settings.path()).size() + Temporaries(exports).size();
            caughtMidSave += left > 0;
            EXPECT_LE(left, 1);  // one save at a time

            // What the next start does in the settings folder; exports lie where the user put
            // them, where a killed save's temporary is removed the same way.
            EXPECT_EQ(RemoveStaleTemporaries(settings.path()) + RemoveStaleTemporaries(exports),
                      left);
            EXPECT_EQ(test::SettingsFolderProblems(settings.path() + '/'), "");
            EXPECT_EQ(test::SettingsFolderProblems(exports), "");
        }
        std::printf("[ killed   ] %s: %d kills, %d of them in the middle of a save\n", c.kind,
                    kKills, caughtMidSave);
        caughtInAll += caughtMidSave;
    }
    // Each save syncs to the disk, so the loop spends nearly all its time inside one: a run
    // in which no kill landed there would have shown nothing.
    EXPECT_GT(caughtInAll, 0);
}

TEST(CrashSafeFiles, OnlyTemporariesOfSavesAreRemoved) {
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    const QStringList keep = {"macro.kuv",       "notes.saving-",  "x.saving-12345",
                              "x.saving-12345!", ".saving-abcdef", "x.saving-abcdef.bak"};
    const QStringList stale = {"macro.kuv.saving-Ab3dE9", "Default1.Z310.saving-000000"};
    for (const QString& name : keep + stale) test::WriteAll(d + name, "x");
    EXPECT_EQ(RemoveStaleTemporaries(d), stale.size());
    QStringList left = QDir(d).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = keep;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(RemoveStaleTemporaries(d + "missing/"), 0);
}

}  // namespace
}  // namespace z310
