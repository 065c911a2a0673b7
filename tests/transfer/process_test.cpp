// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "../support/test_env.h"
#include "base/checksum.h"
#include "base/le.h"

namespace z310 {
namespace {

// The real program with "Simulate" in a temporary program folder: what the virtual
// keyboard saw, and what the program and the keyboard kept.
class SimulateProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::InstallProgramCopy(folder_.path(), {"z310-config"}));
    }
    QString Exe() const { return folder_.path() + "/z310-config"; }
    QString Config() const { return folder_.path() + "/config/"; }
    QString State() const { return Config() + "virtual-z310.bin"; }
    QString TracePath() const { return folder_.path() + "/trace.txt"; }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("Z310_SIM_TRACE", TracePath());
        env.remove("Z310_SIM_STATE");
        env.remove("DISPLAY");  // the keyboard's repeat values stay off the desktop
        return env;
    }
    // Runs "Simulate" until the keyboard has been read back, then ends it with "Destroy".
    void RunOnce() {
        QFile::remove(TracePath());
        QProcess program;
        program.setProcessEnvironment(Environment());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(Exe(), {"Simulate"});
        ASSERT_TRUE(program.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (Trace().count(" H>D out 08 03 ") < 18 && t.elapsed() < 15000)
            program.waitForFinished(20);
        program.waitForFinished(500);  // lets what follows the read-back go out
        ASSERT_EQ(program.state(), QProcess::Running);
        QProcess destroy;
        destroy.setProcessEnvironment(Environment());
        destroy.start(Exe(), {"Destroy"});
        EXPECT_TRUE(destroy.waitForFinished(10000));
        EXPECT_TRUE(program.waitForFinished(10000));
    }
    QByteArray Trace() const {
        QFile f(TracePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Host transfers of the trace: "01" for a command, "03 384 59" with address and
    // length for block commands, "get 16" for feature reads. Of the LED colour reads only
    // the one of the layout is kept: the shown keyboard picture reads them all the time.
    QStringList Commands() const {
        QStringList out;
        for (const QByteArray& line : Trace().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() < 4 || f[1] != "H>D") continue;
            if (f[2] == "get-feature" || f[2] == "set-feature") {
                const QString feature =
                    QString("%1 %2").arg(QString(f[2].left(3))).arg(f[3].toInt(nullptr, 16));
                if (feature != "get 19" || !out.contains(feature)) out << feature;
            } else if (f[2] == "out" && f.size() >= 8) {
                const int command = f[4].toInt(nullptr, 16);
                QString c = QString::fromLatin1(f[4]);
                if (command >= 3 && command <= 5)
                    c += QString(" %1 %2")
                             .arg(f[5].toInt(nullptr, 16) | f[6].toInt(nullptr, 16) << 8)
                             .arg(f[7].toInt(nullptr, 16));
                out << c;
            }
        }
        return out;
    }
    static QStringList Chunks(const char* command, int address, int count) {
        QStringList out;
        for (int done = 0; done < count; done += 59)
            out << QString("%1 %2 %3")
                       .arg(command)
                       .arg(address + done)
                       .arg(std::min(59, count - done));
        return out;
    }
    static QStringList Connection() {
        return QStringList{"01",     "01", "get 16", "get 17", "get 19",
                           "get 18", "23", "01",     "get 20", "get 21"} +
               Chunks("03", 384, 1024);
    }
    QByteArray File(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool RecordValid(const QByteArray& file) {
        if (file.size() != 11753) return false;
        const auto* p = reinterpret_cast<const uint8_t*>(file.constData());
        return ByteSum(std::span(p, 11751), kSeedProfileRecord) == GetLe16(p + 11751);
    }

    QTemporaryDir folder_;
    QTemporaryDir runtime_;
};

TEST_F(SimulateProcessTest, FirstStartInAnEmptyFolderSynchronisesAndKeepsTheProfiles) {
    RunOnce();
    const QStringList commands = Commands();
    ASSERT_GE(commands.size(), Connection().size());
    EXPECT_EQ(commands.mid(0, static_cast<int>(Connection().size())), Connection());
    EXPECT_FALSE(commands.contains("02"));  // the factory image was adopted: nothing written
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(RecordValid(File(Config() + QString("Default%1.Z310").arg(n)))) << n;
    EXPECT_FALSE(QFile::exists(State()));  // its memory never changed

    RunOnce();
    EXPECT_EQ(Commands().mid(0, static_cast<int>(Connection().size())), Connection());
    EXPECT_FALSE(Commands().contains("02"));
}

TEST_F(SimulateProcessTest, TheKeyboardKeepsWhatTheProgramWroteIntoIt) {
    // The keyboard holds the default profile, but its colour map's checksum is damaged.
    ASSERT_TRUE(QDir().mkpath(Config()));
    QByteArray memory(1408, '\0');
    auto* m = reinterpret_cast<uint8_t*>(memory.data());
    auto seal = [m](int start, int size) {
        PutLe16(m + start + size,
                ByteSum(std::span<const uint8_t>(m + start, size), kSeedDeviceBlock));
    };
    const uint8_t settings[22] = {0, 0, 5, 0, 1, 8, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 7, 1, 2, 1, 1};
    std::memcpy(m, settings, sizeof settings);
    seal(0, 22);
    for (int p : {0x0E, 0x0F, 0x16, 0x17, 0x1E, 0x1F, 0x26, 0x0C, 0x0D, 0x14, 0x15, 0x2D, 0x0A,
                  0x0B, 0x12, 0x13})
        m[256 + (p & 7) * 9 + p / 8] = 8;
    seal(256, 72);
    m[328] ^= 0x01;
    for (int k = 0; k < 4; ++k) {
        uint8_t* block = m + 384 + 256 * k;
        block[0] = 0x07;
        block[1] = 0x4D;
        block[2] = 0x01;
        seal(384 + 256 * k, 254);
    }
    QFile state(State());
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write(memory);
    state.close();

    RunOnce();
    const QStringList rewrite =
        QStringList{"01", "02"} + Chunks("05", 256, 74) + QStringList{"07", "01"};
    EXPECT_EQ(Commands().mid(0, static_cast<int>(Connection().size() + rewrite.size())),
              Connection() + rewrite);
    const QByteArray kept = File(State());
    ASSERT_EQ(kept.size(), 1408);
    const QByteArray profile = File(Config() + "Default1.Z310");
    ASSERT_TRUE(RecordValid(profile));
    EXPECT_EQ(kept.mid(256, 74), profile.mid(11668, 74));
    EXPECT_EQ(kept.mid(0, 24), profile.mid(11644, 24));

    // The second start finds the keyboard as the first left it, valid: nothing to write.
    RunOnce();
    EXPECT_EQ(Commands().mid(0, static_cast<int>(Connection().size())), Connection());
    EXPECT_FALSE(Commands().contains("02"));
    EXPECT_EQ(File(State()), kept);
}

}  // namespace
}  // namespace z310
