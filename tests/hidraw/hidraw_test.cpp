// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "../transfer/keyboard_rig.h"
#include "device/class_device5294.h"
#include "device/firmware_carried.h"
#include "device/firmware_flasher.h"
#include "device/firmware_image.h"
#include "device/hid_link.h"
#include "device/status_target.h"
#include "hidraw_bed.h"
#include "platform/hidapi/hidapi_transport.h"
#include "wire_clock.h"

namespace z310 {
namespace {

using test::HidrawBed;

// The host's reports of a trace file, in order, without their time stamps.
QStringList HostReports(const QStringList& events) {
    // Keeps only the events whose text starts with "H>D ", the ones the host sent, in their order;
    // device reports, plug events and other lines drop out.
    QStringList out;
    for (const QString& e : events)
        if (e.startsWith("H>D ")) out << e;
    return out;
}

// Reads a whole trace file and strips each line up to and including its first space, the time
// stamp. For example, "12.5 H>D out 01 02" becomes "H>D out 01 02". A line with no space is kept
// whole, because indexOf gives -1 and mid(0) returns everything. Empty lines are skipped, and a
// file that cannot be opened yields an empty list.
QStringList TraceEvents(const QString& path) {
    QStringList out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) out << QString::fromLatin1(line.mid(line.indexOf(' ') + 1));
    return out;
}

// A status target that ignores every status text and progress call, so Flash can drive the flasher
// with no user interface behind it.
class NoStatus final : public StatusTarget {
public:
    void ShowStatusText(int) override {}
    void SetProgressRange(int, int, int) override {}
    void SetProgressPosition(int) override {}
    void EndProgress() override {}
};

// What a session does after connecting, the same over either backend.
void ForcedWriteAndPreview(TClassDevice5294& keyboard) {
    // Profile 0's brightness is changed in the profile store after the write, so the preview sends
    // a value the keyboard does not hold yet. SessionSendsWhatTheVirtualBackendSends later expects
    // the model to show 3.
    keyboard.WriteProfileToKeyboard(false, true);
    TheProfileStore()[0].settingsBlock[settings_block::kBrightness] = 3;
    keyboard.PreviewUpdate(0);
}

// Returns false without flashing when CheckFirmwareUpdate gives no image. The update scope stays
// alive until FlashFirmware returns, so it spans the whole flash, including the keyboard's
// restart.
bool Flash(TClassDevice5294& keyboard) {
    FirmwareBuffer image;
    if (!CheckFirmwareUpdate(keyboard, image, nullptr)) return false;
    NoStatus status;
    FirmwareUpdateScope scope(keyboard);
    FirmwareFlasher flasher(keyboard, image, &status);
    return flasher.FlashFirmware();
}

// The program's keyboard object on the hidraw backend, in a umockdev test bed whose node
// the firmware model answers.
class HidrawSession {
public:
    // Members are built in declaration order: dir_, clock_, folder_, bed_, transport_. That makes
    // dir_.path() valid for bed_'s trace paths. It also means the clock exists before bed_, which
    // is why its busy test checks bed_ for null first.
    HidrawSession()
        : clock_([this] { return bed_ && bed_->Busy(); }),
          bed_(std::make_unique<HidrawBed>(dir_.path() + "/model.txt", dir_.path() + "/node.txt")) {
        transport_ = std::make_unique<HidapiTransport>();
        SetHidTransport(transport_.get());
        SetRepeatRate(&repeat);
        keyboard = std::make_unique<TClassDevice5294>();
        keyboard->SetUi(&ui);
        // Each delivery is counted before it is routed, even when keyboard is gone, so the bed's
        // Busy() can see the report reached the program and stop reporting work in flight.
        transport_->onDeviceData = [this](HidDevice* hid, int id, const uint8_t* data, int n) {
            bed_->CountDelivery();
            if (keyboard) keyboard->RouteInputReport(hid, id, n, data);
        };
        // Every device change is counted, and the result of the Poll it triggers is recorded.
        // HotPlugIsSeenByTheUdevMonitor counts these results, expecting one -1 for the unplug and
        // two 1s for the two connects.
        transport_->onDeviceChange = [this] {
            ++deviceChanges;
            if (keyboard) polls.push_back(keyboard->Poll());
        };
    }
    // The change callback is cleared first so that tearing down the keyboard and transport cannot
    // start a Poll. The global transport and repeat rate are unset after the objects that use them
    // are gone. After that, bed_, the folder scope, the clock and the temporary directory are
    // destroyed in reverse declaration order.
    ~HidrawSession() {
        transport_->onDeviceChange = nullptr;
        keyboard.reset();
        transport_.reset();
        SetHidTransport(nullptr);
        SetRepeatRate(nullptr);
    }

    HidrawBed& bed() { return *bed_; }
    HidapiTransport& transport() { return *transport_; }
    test::WireClock& clock() { return clock_; }
    QStringList NodeEvents() const { return TraceEvents(dir_.path() + "/node.txt"); }
    QStringList ModelEvents() const { return TraceEvents(dir_.path() + "/model.txt"); }
    // Truncates both trace files to zero length, so later reads return only events traced after
    // this call.
    void ClearTraces() const {
        QFile(dir_.path() + "/node.txt").resize(0);
        QFile(dir_.path() + "/model.txt").resize(0);
    }

    // Pumps the clock's pending work at most passes times and stops as soon as done() holds. It
    // returns done() once more at the end, so a condition reached on the very last pass still
    // counts as success.
    template <typename F>
    bool PumpUntil(F done, int passes = 20000) {
        for (int i = 0; i < passes && !done(); ++i) clock_.PumpPending();
        return done();
    }
    // Plugging alone is not enough: this waits until the program has opened the node and finished
    // synchronising with the model.
    bool Connect() {
        bed_->Plug();
        return PumpUntil([this] { return keyboard->IsOpen() && keyboard->synchronised; });
    }

    test::FakeUi ui;
    test::FakeRepeatRate repeat;
    std::unique_ptr<TClassDevice5294> keyboard;
    int deviceChanges = 0;
    std::vector<int> polls;

private:
    QTemporaryDir dir_;
    test::WireClock clock_;
    test::ProgramFolderScope folder_;
    std::unique_ptr<HidrawBed> bed_;
    std::unique_ptr<HidapiTransport> transport_;
};

class HidrawTest : public ::testing::Test {
protected:
    // Every hidraw test is skipped unless the process runs under umockdev's preload library,
    // because without it the node and its uevents do not exist.
    void SetUp() override {
        if (!HidrawBed::InMockEnvironment())
            GTEST_SKIP() << "umockdev's preload library is not loaded: run through "
                            "umockdev-wrapper (Debian package umockdev)";
    }
    // The session installs the transport and the clock, so a virtual session of the same
    // test runs before it.
    void Start() { s = std::make_unique<HidrawSession>(); }
    // Runs only for tests that started a session. It checks that the node refused nothing and the
    // clock recorded no stalls, then destroys the session while the fixture still exists.
    void TearDown() override {
        if (!s) return;
        EXPECT_EQ(s->bed().Rejected(), QStringList());
        EXPECT_EQ(s->clock().Stalls(), 0);
        s.reset();
    }

    std::unique_ptr<HidrawSession> s;
};

// Two devices must appear within 100 passes: the vendor interface and the boot-keyboard interface.
// Exactly one of them must match the program's filter, and it must be the device the keyboard ends
// up synchronised on.
TEST_F(HidrawTest, EnumerationFindsOnlyTheVendorInterface) {
    Start();
    s->bed().Plug();
    ASSERT_TRUE(s->PumpUntil([&] { return s->transport().Devices().size() == 2; }, 100));
    std::vector<const HidDevice*> ours;
    for (HidDevice* d : s->transport().Devices())
        if (s->keyboard->MatchHidDevice(*d)) ours.push_back(d);
    ASSERT_EQ(ours.size(), 1u);
    const HidIdentity& id = ours[0]->Identity();
    EXPECT_EQ(id.path, "/dev/hidraw0");
    EXPECT_EQ(id.vendorId, kbd::kVendorId);
    EXPECT_EQ(id.productId, kbd::kProductId);
    EXPECT_EQ(id.version, 6);
    EXPECT_EQ(id.productName, sim::VirtualKeyboard::ProductString());
    EXPECT_EQ(id.usagePage, kbd::kUsagePage);
    EXPECT_EQ(id.usage, kbd::kUsage);
    EXPECT_EQ(id.inputReportLength, kbd::kReportLength);
    EXPECT_EQ(id.outputReportLength, kbd::kReportLength);
    ASSERT_TRUE(s->PumpUntil([&] { return s->keyboard->synchronised; }));
    EXPECT_EQ(s->keyboard->hidDevice, ours[0]);
}

// The virtual rig session runs first, in its own scope, because the hidraw session installs the
// global transport and clock. Its host reports become the exact expected sequence for both the
// node trace and the model trace.
TEST_F(HidrawTest, SessionSendsWhatTheVirtualBackendSends) {
    QStringList virtualConnect, virtualSession;
    {
        test::KeyboardRig k;
        k.Connect(false);
        virtualConnect = HostReports(k.rig.TraceEvents());
        k.rig.ClearTrace();
        ForcedWriteAndPreview(*k.keyboard);
        virtualSession = HostReports(k.rig.TraceEvents());
    }
    Start();
    ASSERT_TRUE(s->Connect());
    EXPECT_EQ(HostReports(s->NodeEvents()), virtualConnect);
    // The model took the reports as they crossed the node.
    EXPECT_EQ(HostReports(s->ModelEvents()), virtualConnect);
    s->ClearTraces();
    ForcedWriteAndPreview(*s->keyboard);
    EXPECT_EQ(HostReports(s->NodeEvents()), virtualSession);
    EXPECT_TRUE(s->bed().Firmware().Previewing());
    EXPECT_EQ(s->bed().Firmware().ShownSettings()[settings_block::kBrightness], 3);
    EXPECT_EQ(s->keyboard->connectionSerial, 1);
}

// The model starts at version 5, which the program does not support. Flashing must bring it to 6
// and reconnect it with a new connection serial. The node trace must show the restart as "unplug
// 1" followed by "plug 2", and the host reports must equal those of the virtual flash.
TEST_F(HidrawTest, FlashReEnumeratesWithTheNewVersion) {
    QStringList virtualFlash;
    {
        test::KeyboardRig k;
        k.rig.keyboard().SetVersion(5);
        k.rig.transport().onDeviceChange = [&] { k.keyboard->Poll(); };
        k.Connect();
        ASSERT_TRUE(Flash(*k.keyboard));
        virtualFlash = HostReports(k.rig.TraceEvents());
        k.rig.transport().onDeviceChange = nullptr;
    }
    Start();
    s->bed().Keyboard().SetVersion(5);
    s->bed().Plug();
    ASSERT_TRUE(s->PumpUntil([&] { return s->keyboard->IsOpen(); }));
    ASSERT_FALSE(s->keyboard->supported);
    s->ClearTraces();
    const int serial = s->keyboard->connectionSerial;
    ASSERT_TRUE(Flash(*s->keyboard));
    EXPECT_EQ(s->bed().Keyboard().Version(), 6);
    EXPECT_TRUE(s->keyboard->IsOpen());
    EXPECT_NE(s->keyboard->connectionSerial, serial);
    EXPECT_EQ(s->keyboard->firmwareVersion, 6);
    EXPECT_TRUE(s->keyboard->supported);
    EXPECT_EQ(HostReports(s->NodeEvents()), virtualFlash);
    // The restart was seen as the kernel shows it: the node went and came back.
    EXPECT_TRUE(s->NodeEvents().contains("unplug 1"));
    EXPECT_TRUE(s->NodeEvents().contains("plug 2"));
}

// After an unplug the keyboard is closed, no longer synchronised and no devices remain. A second
// plug must give connection serial 2.
TEST_F(HidrawTest, HotPlugIsSeenByTheUdevMonitor) {
    Start();
    ASSERT_TRUE(s->Connect());
    s->bed().Unplug();
    ASSERT_TRUE(s->PumpUntil([&] { return !s->keyboard->IsOpen(); }));
    EXPECT_FALSE(s->keyboard->synchronised);
    EXPECT_TRUE(s->transport().Devices().empty());
    s->bed().Plug();
    ASSERT_TRUE(s->PumpUntil([&] { return s->keyboard->synchronised; }));
    EXPECT_EQ(s->keyboard->connectionSerial, 2);
    EXPECT_EQ(std::count(s->polls.begin(), s->polls.end(), -1), 1);
    EXPECT_EQ(std::count(s->polls.begin(), s->polls.end(), 1), 2);
}

// Unplug and plug happen with no pumping in between, so both uevents wait together. Serial 2
// together with the new firmware version 7 shows that the returning keyboard was opened as a new
// device, not as the old link resumed.
TEST_F(HidrawTest, KeyboardBackBeforeTheProgramLooksIsTakenUpAnew) {
    Start();
    ASSERT_TRUE(s->Connect());
    // Gone and back at the same node path before the program handles either uevent.
    s->bed().Unplug();
    s->bed().Keyboard().SetVersion(7);
    s->bed().Plug();
    ASSERT_TRUE(s->PumpUntil([&] { return s->keyboard->connectionSerial == 2; }));
    ASSERT_TRUE(s->PumpUntil([&] { return s->keyboard->synchronised; }));
    EXPECT_EQ(s->keyboard->firmwareVersion, 7);
    EXPECT_TRUE(s->keyboard->IsOpen());
}

// The key action only wakes the reader. The read it triggers fails as the node vanishes, so no key
// action reaches the user interface, and a later plug still has to connect as serial 2.
TEST_F(HidrawTest, NodeVanishingInARead) {
    Start();
    ASSERT_TRUE(s->Connect());
    s->bed().VanishOnNextRead();
    s->bed().Firmware().SendKeyAction(1);  // wakes the reader
    ASSERT_TRUE(s->PumpUntil([&] { return !s->keyboard->IsOpen(); }));
    EXPECT_TRUE(s->ui.keyActions.empty());
    EXPECT_FALSE(s->keyboard->synchronised);
    EXPECT_TRUE(s->transport().Devices().empty());
    // Nothing of the old link is left in the way of the next one.
    s->bed().Plug();
    ASSERT_TRUE(s->PumpUntil([&] { return s->keyboard->synchronised; }));
    EXPECT_EQ(s->keyboard->connectionSerial, 2);
}

// The change callback is cleared so that the test calls Poll itself, once while opening is denied
// and once after. Only one device, the vendor interface that Poll tries to open, is expected to
// carry PermissionDenied.
TEST_F(HidrawTest, PermissionDeniedOnOpen) {
    Start();
    s->transport().onDeviceChange = nullptr;
    s->bed().Plug();
    ASSERT_TRUE(s->PumpUntil([&] { return s->transport().Devices().size() == 2; }, 100));
    s->bed().DenyOpen(true);
    const int result = s->keyboard->Poll();
    s->bed().DenyOpen(false);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(s->keyboard->IsOpen());
    int denied = 0;
    for (HidDevice* d : s->transport().Devices())
        denied += d->OpenError() == HidOpenError::PermissionDenied;
    EXPECT_EQ(denied, 1);
    // Once the node may be opened, the next look connects.
    EXPECT_EQ(s->keyboard->Poll(), 1);
    EXPECT_TRUE(s->keyboard->IsOpen());
}

// One acknowledgement is dropped, and each command the model sees triggers three key actions.
// SendCommand must fail only after at least 5000 ms of clock time. All three actions must still
// reach the user interface during that wait, and the link must stay open.
TEST_F(HidrawTest, ReadsNeverHoldTheUserInterfaceThread) {
    Start();
    ASSERT_TRUE(s->Connect());
    // An acknowledgement that never comes: the wait pumps for its whole 5000 ms while the
    // keyboard's own reports keep arriving through the reader thread.
    s->bed().Keyboard().Faults().dropAcks = 1;
    int sent = 0;
    s->bed().Firmware().SetCommandObserver([&](uint8_t) {
        for (int i = 0; i < 3; ++i, ++sent) s->bed().Firmware().SendKeyAction(1);
    });
    const double start = s->clock().NowMs();
    EXPECT_FALSE(s->keyboard->SendCommand(kbd::kCmdStateRequest, 0, nullptr, 0));
    s->bed().Firmware().SetCommandObserver(nullptr);
    EXPECT_GE(s->clock().NowMs() - start, 5000);
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(s->ui.keyActions.size(), 3u);
    EXPECT_TRUE(s->keyboard->IsOpen());
}

}  // namespace
}  // namespace z310
