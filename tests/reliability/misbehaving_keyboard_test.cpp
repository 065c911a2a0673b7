// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A keyboard that floods the host, answers what nobody asked, sends short replies or asks for
// reloads without end: the program keeps its event loop turning, its memory bounded, and
// ends cleanly afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <functional>

#include "../app/program_fixture.h"
#include "app/keyboard_pages.h"
#include "device/class_device5294.h"
#include "device/hid_link.h"
#include "device/keyboard_protocol.h"
#include "file_checks.h"
#include "platform/x11/repeat_rate.h"
#include "shell/startup.h"
#include "sim/keyboard_firmware.h"
#include "sim/sim_transport.h"

namespace z310 {
namespace {

// A flood: 10 000 reports a second for a second.
constexpr int kFloodReports = 10000;
constexpr double kFloodIntervalMs = 0.1;
constexpr int kFloodMs = 1000;
// The longest gap allowed between two turns of the event loop, in fake time. Waits for the
// keyboard pump the loop on every pass, so only work done without pumping makes a gap.
constexpr double kMaxLoopGapMs = 20;
// What the program's memory may grow by while the keyboard misbehaves.
constexpr long kMaxGrowthKb = 64 * 1024;

class NoDesktopRepeat final : public RepeatRate {
public:
    bool Available() const override { return true; }
    bool Read(int* delay, int* interval) override {
        *delay = 500;
        *interval = 33;
        return true;
    }
    bool Write(int, int, bool) override { return true; }
};

long ResidentKb() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// Posts itself to the event loop again each time it runs and remembers the longest gap.
class LoopProbe {
public:
    void Start() {
        running_ = true;
        last_ = TheClock().NowMs();
        Post();
    }
    void Stop() { running_ = false; }
    double MaxGapMs() const { return maxGap_; }
    int Turns() const { return turns_; }

private:
    void Post() {
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                if (!running_) return;
                const double now = TheClock().NowMs();
                maxGap_ = std::max(maxGap_, now - last_);
                last_ = now;
                ++turns_;
                Post();
            },
            Qt::QueuedConnection);
    }
    bool running_ = false;
    double last_ = 0, maxGap_ = 0;
    int turns_ = 0;
};

std::vector<uint8_t> InputReport(uint8_t code, std::initializer_list<uint8_t> data = {}) {
    std::vector<uint8_t> r(kbd::kReportLength, 0);
    r[0] = kbd::kReportId;
    r[1] = code;
    std::copy(data.begin(), data.end(), r.begin() + 2);
    return r;
}

struct Misbehaviour {
    const char* name;
    bool floods;
    std::function<void(sim::VirtualKeyboard&)> start;
};

const Misbehaviour kMisbehaviours[] = {
    {"settings report flood", true,
     [](sim::VirtualKeyboard& k) {
         k.Flood(InputReport(kbd::kEvtSettings, {0, 1, 2, 3}), kFloodReports, kFloodIntervalMs);
     }},
    {"key action flood", true,
     [](sim::VirtualKeyboard& k) {
         k.Flood(InputReport(kbd::kEvtKeyAction, {0x01}), kFloodReports, kFloodIntervalMs);
     }},
    {"unsolicited acknowledgements", true,
     [](sim::VirtualKeyboard& k) {
         k.Flood(InputReport(kbd::kCmdWriteKeyBlock), kFloodReports, kFloodIntervalMs);
     }},
    {"read replies nobody asked for", true,
     [](sim::VirtualKeyboard& k) {
         k.Flood(InputReport(kbd::kEvtReadReply, {0xF0, 0xFF, 59}), kFloodReports,
                 kFloodIntervalMs);
     }},
    {"replies of wrong length", false,
     [](sim::VirtualKeyboard& k) { k.Faults().shortReplies = 3; }},
    {"reload request storm", true,
     [](sim::VirtualKeyboard& k) {
         k.Flood(InputReport(kbd::kEvtReloadRequest), kFloodReports, kFloodIntervalMs);
     }},
};

class MisbehavingKeyboardTest : public test::FakeClockFirst, public test::ProgramWindowTest {
protected:
    void SetUp() override {
        SetRepeatRate(&repeat_);
        ProgramWindowTest::SetUp();
        if (HasFatalFailure()) return;
        keyboard_ = dynamic_cast<TClassDevice5294*>(Registry().Current());
        auto* sim = dynamic_cast<sim::SimTransport*>(TheHidTransport());
        ASSERT_TRUE(keyboard_ && sim);
        sim_ = sim;
        board_ = &sim->Keyboard();
        ASSERT_TRUE(PumpUntil([this] { return keyboard_->synchronised; }, 5000));
    }
    void TearDown() override {
        ProgramWindowTest::TearDown();
        SetRepeatRate(nullptr);
    }
    bool PumpUntil(const std::function<bool()>& done, int limitMs) {
        for (int i = 0; i < limitMs && !done(); ++i) TheClock().PumpPending();
        return done();
    }
    bool KeyboardHoldsActiveProfile() const {
        const ProfileRecord& r = TheProfileStore()[size_t(keyboard_->activeProfile)];
        const auto& m = SimulatedKeyboardFirmware()->GetMemory();
        return std::equal(r.settingsBlock.begin(), r.settingsBlock.end(), m.begin()) &&
               std::equal(r.colourMap.begin(), r.colourMap.end(), m.begin() + 256);
    }

    NoDesktopRepeat repeat_;
    TClassDevice5294* keyboard_ = nullptr;
    sim::SimTransport* sim_ = nullptr;
    sim::VirtualKeyboard* board_ = nullptr;
};

TEST_F(MisbehavingKeyboardTest, TheProgramStaysResponsiveAndEndsCleanly) {
    for (const Misbehaviour& m : kMisbehaviours) {
        SCOPED_TRACE(m.name);
        const long residentBefore = ResidentKb();
        const int deliveredBefore = sim_->DeliveredInputs();
        LoopProbe probe;
        probe.Start();
        m.start(*board_);
        size_t maxOnWire = 0;
        // Half-way through, the user applies a change: every block goes out while the keyboard
        // misbehaves.
        PumpUntil([&] { return (maxOnWire = std::max(maxOnWire, board_->QueuedReports())), false; },
                  kFloodMs / 2);
        TheProfileStore()[size_t(keyboard_->activeProfile)]
            .settingsBlock[settings_block::kBrightness] ^= 1;
        keyboard_->WriteProfileToKeyboard(false, true);
        PumpUntil([&] { return (maxOnWire = std::max(maxOnWire, board_->QueuedReports())), false; },
                  kFloodMs);
        EXPECT_FALSE(board_->Flooding());
        probe.Stop();
        // The program took the misbehaviour in: every report of a flood, all the short replies.
        EXPECT_GE(sim_->DeliveredInputs() - deliveredBefore, m.floods ? kFloodReports : 1);
        EXPECT_EQ(board_->Faults().shortReplies, 0);

        EXPECT_LE(probe.MaxGapMs(), kMaxLoopGapMs);
        EXPECT_GT(probe.Turns(), kFloodMs);
        EXPECT_LE(maxOnWire, 64u);
        EXPECT_LT(ResidentKb() - residentBefore, kMaxGrowthKb);
        EXPECT_TRUE(board_->IsPlugged());
        EXPECT_TRUE(keyboard_->IsOpen());
        std::printf("[ misbehave] %s: longest loop gap %.1f ms, %d turns, %ld kB more\n", m.name,
                    probe.MaxGapMs(), probe.Turns(), ResidentKb() - residentBefore);

        // Once it behaves again, a write goes through whole.
        PumpUntil([] { return false; }, 500);
        keyboard_->WriteProfileToKeyboard(false, true);
        EXPECT_TRUE(KeyboardHoldsActiveProfile());
        EXPECT_EQ(test::SettingsFolderProblems(QString()), "");
    }
}

}  // namespace
}  // namespace z310
