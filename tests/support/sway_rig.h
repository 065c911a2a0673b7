// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A headless sway of the test's own, in a runtime folder of its own so that parallel tests
// never meet. sway refuses to run as root; as root the rig runs it as "nobody".
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "test_env.h"

namespace z310::test {

class Sway {
public:
    Sway() : runtime_(QDir::tempPath() + "/z310-test-watchers-XXXXXX") {
        const QString sway = QStandardPaths::findExecutable("sway");
        if (sway.isEmpty() || !runtime_.isValid()) {
            why_ = "sway is not installed (scripts/install-deps.sh installs it)";
            return;
        }
        const QString config = runtime_.filePath("config");
        WriteAll(config, "xwayland disable\n");
        QProcessEnvironment env;
        env.insert("PATH", qEnvironmentVariable("PATH"));
        env.insert("HOME", runtime_.path());
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("WLR_BACKENDS", "headless");
        env.insert("WLR_RENDERER", "pixman");
        env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        process_.setProcessEnvironment(env);
        process_.setStandardOutputFile(runtime_.filePath("sway.log"));
        process_.setStandardErrorFile(runtime_.filePath("sway.log"));
        if (getuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody) {
                why_ = "sway cannot run as root and there is no user \"nobody\"";
                return;
            }
            const QByteArray dir = QFile::encodeName(runtime_.path());
            if (chown(dir.constData(), nobody->pw_uid, nobody->pw_gid) != 0 ||
                chown(QFile::encodeName(config).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
                why_ = "cannot hand the runtime folder to \"nobody\"";
                return;
            }
            process_.start("setpriv", {"--reuid=" + QString::number(nobody->pw_uid),
                                       "--regid=" + QString::number(nobody->pw_gid),
                                       "--clear-groups", sway, "-c", config});
        } else {
            process_.start(sway, {"-c", config});
        }
        // sway names its socket itself: the first free wayland-N of its runtime folder.
        socket_ = runtime_.filePath("wayland-1");
        if (!process_.waitForStarted(5000) || !WaitFor([&] {
                return QFileInfo(socket_).exists() || process_.state() != QProcess::Running;
            }) ||
            !QFileInfo(socket_).exists())
            why_ = "sway did not start: " + ReadAll(runtime_.filePath("sway.log")).right(600);
    }
    ~Sway() { Stop(); }
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    // Empty when it runs; else why not.
    QString WhyNot() const { return why_; }
    // WAYLAND_DISPLAY for its clients.
    QString Socket() const { return socket_; }
    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QTemporaryDir runtime_;
    QProcess process_;
    QString socket_;
    QString why_;
};

// Another program's toplevel window on a Wayland display (tests/support/wayland_window).
class WaylandWindow {
public:
    WaylandWindow(const QString& program, const QString& socket, const QString& appId) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WAYLAND_DISPLAY", socket);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, {appId});
        mapped_ = process_.waitForStarted(5000) && process_.waitForReadyRead(5000) &&
                  process_.readLine().trimmed() == "mapped";
    }
    ~WaylandWindow() { Close(); }
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;
    bool Mapped() const { return mapped_; }
    // Its input ends, and so does it.
    void Close() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
    bool mapped_ = false;
};

}  // namespace z310::test
