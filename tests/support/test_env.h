#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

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

// The build's program folder (executables, skins, ...).
QString BuiltProgramFolder();

// Copies the named executables of the build into folder, beside links to what they read
// there (skins, icons); false when one could not be copied.
bool InstallProgramCopy(const QString& folder, const QStringList& executables);

}  // namespace z310::test
