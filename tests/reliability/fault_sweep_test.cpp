// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Every transfer sequence, cut short by pulling the cable after each of its host reports in
// turn: nothing may crash or hang, the files must stay valid, and the next plug must work.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <memory>

#include "../transfer/keyboard_rig.h"
#include "base/ini.h"
#include "base/wait.h"
#include "device/firmware_carried.h"
#include "device/firmware_flasher.h"
#include "device/firmware_image.h"
#include "file_checks.h"
#include "macro/macro_format.h"
#include "model/device_image.h"

namespace z310 {
namespace {

// A sequence gets this much fake time before the run counts as hung.
constexpr int kHangMs = 120000;
constexpr int kOldFirmware = 5;

// One run: a fresh keyboard object on a fresh virtual keyboard and settings folder.
struct Run {
    explicit Run(int version) {
        k.rig.keyboard().SetVersion(version);
        k.rig.transport().onDeviceChange = [this] { k.keyboard->Poll(); };
    }
    ~Run() { k.rig.transport().onDeviceChange = nullptr; }

    sim::VirtualKeyboard& Board() { return k.rig.keyboard(); }
    // Pumps until done() or limitMs of fake time passed.
    bool PumpUntil(const std::function<bool()>& done, int limitMs = 2000) {
        for (int i = 0; i < limitMs && !done(); ++i) k.rig.Pump();
        return done();
    }
    bool Plug() {
        Board().Plug();
        return PumpUntil([this] { return k.keyboard->IsOpen() && k.keyboard->synchronised; });
    }
    // The keyboard holds what the active profile's file holds.
    bool KeyboardHoldsActiveFile() {
        auto saved = std::make_unique<ProfileRecord>();
        const QByteArray file = test::FileBytes(ProfileFilePath(k.keyboard->activeProfile));
        if (!ParseProfileFile(test::AsBytes(file), *saved)) return false;
        const ProfileRecord& r = *saved;
        const auto* keys = reinterpret_cast<const uint8_t*>(r.keyBlockImages.data());
        return k.Memory(0, 24) == test::Bytes(r.settingsBlock) &&
               k.Memory(256, 74) == test::Bytes(r.colourMap) &&
               k.Memory(384, 1024) == std::vector<uint8_t>(keys, keys + 1024);
    }

    test::KeyboardRig k;
    FirmwareBuffer image;
};

struct Sequence {
    const char* name;
    int version;                      // the keyboard's firmware at the start
    bool leavesEdits;                 // the profile store holds edits that no file holds yet
    std::function<void(Run&)> setUp;  // before the cable may go
    std::function<void(Run&)> run;
};

void Connected(Run& r) {
    ASSERT_TRUE(r.Plug());
}

const Sequence kSequences[] = {
    {"synchronise on connect", 6, false, [](Run&) {},
     [](Run& r) {
         r.Board().Plug();
         r.PumpUntil([&] { return r.k.keyboard->synchronised || !r.Board().IsPlugged(); });
     }},
    {"forced write", 6, false, Connected,
     [](Run& r) { r.k.keyboard->WriteProfileToKeyboard(false, true); }},
    {"live preview", 6, true,
     [](Run& r) {
         Connected(r);
         r.k.Profile(0).settingsBlock[settings_block::kBrightness] = 2;
         r.k.Profile(0).colourMap[3] = 0x40;
     },
     [](Run& r) {
         r.k.keyboard->PreviewUpdate(0);
         r.PumpUntil([] { return false; }, 300);  // the preview timer's second go
     }},
    {"full flash", kOldFirmware, false,
     [](Run& r) {
         r.Board().Plug();
         ASSERT_TRUE(r.PumpUntil([&] { return r.k.keyboard->IsOpen(); }));
         ASSERT_TRUE(CheckFirmwareUpdate(*r.k.keyboard, r.image, nullptr));
     },
     [](Run& r) {
         FirmwareUpdateScope scope(*r.k.keyboard);
         FirmwareFlasher(*r.k.keyboard, r.image, nullptr).FlashFirmware();
     }},
};

// Runs the sequence with the cable pulled after host report cutAfter (none when 0);
// returns how many host reports the sequence made.
int RunOnce(const Sequence& s, int cutAfter, bool* cut) {
    SCOPED_TRACE(testing::Message() << s.name << ", cable pulled after report " << cutAfter);
    Run r(s.version);
    s.setUp(r);
    if (testing::Test::HasFatalFailure()) return 0;
    const int before = r.Board().HostReportsTaken();
    r.Board().Faults().unplugAfterHostReports = cutAfter > 0 ? cutAfter : -1;

    bool hung = false;
    Timer watchdog([&] {
        hung = true;
        SetAppTerminating(true);  // every wait gives up
    });
    watchdog.Start(kHangMs);
    s.run(r);
    watchdog.Stop();
    SetAppTerminating(false);
    EXPECT_FALSE(hung);
    const int reports = r.Board().HostReportsTaken() - before;
    *cut = cutAfter > 0 && r.Board().Faults().unplugAfterHostReports == 0;
    r.Board().Faults().unplugAfterHostReports = -1;

    // The device object lets the keyboard go, whatever it was doing.
    r.PumpUntil([&] { return r.Board().IsPlugged() || !r.k.keyboard->IsOpen(); });
    EXPECT_EQ(test::SettingsFolderProblems(QString()), "");

    if (s.version == kOldFirmware) {
        // Back on the bus: the boot loader waits, or a whole firmware runs.
        r.Board().Plug();
        r.PumpUntil([&] { return r.k.keyboard->IsOpen(); });
        EXPECT_TRUE(r.Board().Boot().Running() || r.Board().Boot().ApplicationWhole());
        if (r.Board().Version() == kOldFirmware) {
            FirmwareUpdateScope scope(*r.k.keyboard);
            EXPECT_TRUE(FirmwareFlasher(*r.k.keyboard, r.image, nullptr).FlashFirmware());
        }
        EXPECT_EQ(r.Board().Version(), 6);
        EXPECT_FALSE(r.Board().Boot().Running());
    }
    EXPECT_TRUE(r.Plug());
    EXPECT_TRUE(TheDeviceImage().Sealed());
    EXPECT_TRUE(r.KeyboardHoldsActiveFile());
    EXPECT_EQ(test::SettingsFolderProblems(QString()), "");
    if (!s.leavesEdits) {
        EXPECT_TRUE(test::StoreMatchesFiles());
    }
    return reports;
}

TEST(FaultSweep, EveryReportOfEverySequenceMayBeTheLast) {
    int swept = 0;
    for (const Sequence& s : kSequences) {
        bool cut = false;
        const int reports = RunOnce(s, 0, &cut);
        ASSERT_GT(reports, 2) << s.name;
        for (int k = 1; k <= reports && !testing::Test::HasFailure(); ++k) {
            RunOnce(s, k, &cut);
            EXPECT_TRUE(cut) << s.name << ": report " << k << " never came";
            ++swept;
        }
        std::printf("[ sweep    ] %s: %d host reports, each the last once\n", s.name, reports);
    }
    std::printf("[ sweep    ] %zu sequences, %d runs in all\n", std::size(kSequences), swept);
}

}  // namespace
}  // namespace z310
