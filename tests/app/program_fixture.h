// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "../support/test_env.h"
#include "app/main_window.h"
#include "base/paths.h"
#include "base/wait.h"
#include "platform/instance_channel.h"
#include "shell/registry.h"
#include "shell/shell_state.h"
#include "skin/skin.h"
#include "skin/skin_button.h"

namespace z310::test {

// The clock goes in first, as a base before the window's: the program's timers take the
// clock in force when they are made.
struct FakeClockFirst {
    FakeClockScope clock;
};

// The main window of a program in a program folder of its own, not yet started.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        ASSERT_TRUE(InstallProgramCopy(folder_.path(), {}));
        SetProgramFolder(folder_.path());
        QDir().mkpath(Config());
        WriteAll(Config() + "config_main.ini", "[Setting]\r\nLanguage=0\r\n");
        SetAppTerminating(false);
    }
    void TearDown() override {
        form_.FormDestroy();
        SetAppTerminating(false);
        SetProgramFolder(QString());
        Shell() = ShellState();
        qputenv("XDG_RUNTIME_DIR", oldRuntime_);
    }
    QString Config() const { return folder_.path() + "/config/"; }
    TSkinButton* Element(const char* name) const { return form_.MainSkin()->FindButton(name); }

    QTemporaryDir runtime_;
    QTemporaryDir folder_;
    QByteArray oldRuntime_;
    InstanceChannel channel_{"Main Window Test"};
    TForm1 form_;
};

// The same program started with "Simulate Hide", on a desktop with a tray host.
class ProgramWindowTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        if (HasFatalFailure()) return;
        form_.SetTrayHostProbe([] { return true; });  // "Hide" keeps it in a tray
        ASSERT_TRUE(form_.Construct(channel_, {"Simulate", "Hide"}));
        form_.PostCreateStart();
        ASSERT_TRUE(form_.HasMainSkin());
    }
};

}  // namespace z310::test
