// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include "base/clock.h"

namespace z310::test {

// Installs a fake clock for the lifetime of the object.
class FakeClockScope {
public:
    explicit FakeClockScope(double stepMs = 1.0) : clock_(stepMs) { SetClock(&clock_); }
    ~FakeClockScope() { SetClock(nullptr); }
    FakeClock& clock() { return clock_; }

private:
    FakeClock clock_;
};

// A temporary program folder: ExeFolder() points at it while the object lives.
class ProgramFolderScope {
public:
    ProgramFolderScope();
    ~ProgramFolderScope();
    QString Path() const;  // with trailing separator
    QString ConfigPath() const { return Path() + "config/"; }

private:
    QTemporaryDir dir_;
};

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Polls done() until it holds or timeoutMs passed, for tests that watch other processes.
template <typename F>
bool WaitFor(F done, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}

// Waits until the file stops growing: a process that wrote it has gone quiet.
inline bool WaitForQuietFile(const QString& path, int timeoutMs = 10000) {
    qint64 size = -1;
    return WaitFor(
        [&] {
            const qint64 now = QFile(path).size();
            const bool quiet = now == size && now > 0;
            size = now;
            QThread::msleep(300);
            return quiet;
        },
        timeoutMs);
}

// Waits until a virtual keyboard's trace stops growing but for the reads of the LED colours
// (feature report 19), which a shown window's keyboard picture makes all the time.
inline bool WaitForQuietTrace(const QString& path, int timeoutMs = 10000) {
    auto lines = [&] {
        qsizetype n = 0;
        for (const QByteArray& line : ReadAll(path).split('\n'))
            n += !line.isEmpty() && !line.contains(" get-feature 13");
        return n;
    };
    qsizetype count = -1;
    return WaitFor(
        [&] {
            const qsizetype now = lines();
            const bool quiet = now == count && now > 0;
            count = now;
            QThread::msleep(300);
            return quiet;
        },
        timeoutMs);
}

// What a program prints on its standard output (it gets 5 s).
inline QString Output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The X windows of a process that are mapped, as the X server of DISPLAY tells.
inline QStringList VisibleWindowsOf(qint64 pid) {
    return Output("xdotool",
                  {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "."})
        .split('\n', Qt::SkipEmptyParts);
}

// The build's program folder (executables, skins, ...).
QString BuiltProgramFolder();

// Copies the named executables of the build into folder, beside links to what they read
// there (skins, icons); false when one could not be copied.
bool InstallProgramCopy(const QString& folder, const QStringList& executables);

}  // namespace z310::test
