// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

#include "../transfer/keyboard_rig.h"
#include "ctl/diagnose.h"
#include "device/class_device5294.h"
#include "device/hid_link.h"
#include "hidraw_bed.h"
#include "model/device_image.h"
#include "platform/hidapi/hidapi_transport.h"
#include "replay_bed.h"
#include "sim/trace_analysis.h"
#include "wire_clock.h"

// GLib names struct members "signals", which Qt defines as a keyword.
#undef signals
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <umockdev.h>
#include <unistd.h>

namespace z310 {
namespace {

using test::HidrawBed;
using test::ReplayBed;

// Hands the transport's events on, counting the input reports for the bed's Busy().
class CountingTransport final : public HidTransport {
public:
    // Takes over the inner transport's callbacks. Each input report bumps the counter before it is
    // forwarded, so the bed sees it counted before the diagnosis acts on it.
    CountingTransport(HidTransport& inner, std::function<void()> count) : inner_(inner) {
        inner_.onDeviceChange = [this] {
            if (onDeviceChange) onDeviceChange();
        };
        inner_.onDeviceData = [this, count](HidDevice* d, int id, const uint8_t* data, int n) {
            count();
            if (onDeviceData) onDeviceData(d, id, data, n);
        };
    }
    // Clears the inner callbacks, which capture this, so the inner transport cannot call into a
    // destroyed wrapper.
    ~CountingTransport() override {
        inner_.onDeviceChange = nullptr;
        inner_.onDeviceData = nullptr;
    }
    // Device handling is passed straight through; only the callbacks are wrapped.
    HidDevice* CheckOutByCallback(const MatchFn& match) override {
        return inner_.CheckOutByCallback(match);
    }
    void CheckIn(HidDevice* device) override { inner_.CheckIn(device); }
    std::vector<HidDevice*> Devices() override { return inner_.Devices(); }
    void Enumerate() override { inner_.Enumerate(); }

private:
    HidTransport& inner_;
};

// code stays -1 unless Diagnose returns.
struct DiagnoseRun {
    int code = -1;
    QString out, err;
    QJsonObject json;
};

// The counting wrapper lives only for this call, so the inner transport gets its callbacks back
// afterwards.
DiagnoseRun DiagnoseOver(HidTransport& transport, std::function<void()> count, ctl::DiagnoseRequest request) {
    CountingTransport counting(transport, std::move(count));
    DiagnoseRun r;
    QTextStream out(&r.out), err(&r.err);
    r.code = ctl::Diagnose(counting, request, out, err);
    // Flushed before parsing, so r.out holds the complete text.
    out.flush();
    err.flush();
    // JSON is decoded only when asked for; otherwise json stays empty.
    if (request.json) r.json = QJsonDocument::fromJson(r.out.toUtf8()).object();
    return r;
}

// Keeps only host-to-device events, in trace order, as text.
QStringList HostReports(const QString& tracePath) {
    QStringList out;
    for (const sim::TraceEvent& e : sim::ReadTrace(tracePath))
        if (e.toDevice) out << test::EventText(e);
    return out;
}

// What a recording must give again: the judgement, every read, every descriptor.
std::string Decoded(const QJsonObject& diagnosis) {
    QJsonArray descriptors;
    for (const QJsonValue& i : diagnosis["interfaces"].toArray())
        descriptors.append(i["descriptor"]);
    const QJsonObject decoded{{"judged", diagnosis["judged"]},
                              {"reads", diagnosis["reads"]},
                              {"descriptors", descriptors}};
    return QJsonDocument(decoded).toJson().toStdString();
}

// The record folder is passed through as given; JSON output is always on.
ctl::DiagnoseRequest JsonRequest(const QString& recordDir = QString()) {
    ctl::DiagnoseRequest request;
    request.json = true;
    request.recordDir = recordDir;
    return request;
}

QString RecordingsFolder() {
    // Z310_SOURCE_DIR is joined to the literal at compile time, so the path points into the source
    // tree.
    return QStringLiteral(Z310_SOURCE_DIR "/tests/data/recordings/virtual-z310");
}

class DiagnoseHidrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hidraw nodes exist only under umockdev's preload library, so without it the test is
        // skipped, not failed.
        if (!HidrawBed::InMockEnvironment())
            GTEST_SKIP() << "umockdev's preload library is not loaded: run through "
                            "umockdev-wrapper (Debian package umockdev)";
    }
    // The virtual keyboard behind the hidraw bed; its node trace holds what crossed it.
    void StartBed() {
        // The clock is built first; its busy check tests bed_ for null, because bed_ is still
        // empty at this point.
        clock_ = std::make_unique<test::WireClock>([this] { return bed_ && bed_->Busy(); });
        // An empty model trace path, and a node trace in the temporary folder.
        bed_ = std::make_unique<HidrawBed>(QString(), dir_.filePath("node.txt"));
        bed_->Plug();
    }
    // A fresh hidapi transport for each run; every delivered input report is counted on the bed.
    DiagnoseRun Live(ctl::DiagnoseRequest request) {
        HidapiTransport transport;
        return DiagnoseOver(transport, [this] { bed_->CountDelivery(); }, request);
    }
    void TearDown() override {
        if (bed_) {
            // Any report or ioctl the node refused fails the test.
            EXPECT_EQ(bed_->Rejected(), QStringList());
        }
        // The bed goes first, then the clock whose busy check reads bed_.
        bed_.reset();
        clock_.reset();
    }

    QTemporaryDir dir_;
    test::ProgramFolderScope folder_;
    std::unique_ptr<test::WireClock> clock_;
    std::unique_ptr<HidrawBed> bed_;
};

TEST_F(DiagnoseHidrawTest, ReadsEverythingAndChangesNothing) {
    StartBed();
    const DiagnoseRun r = Live(JsonRequest());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonArray interfaces = r.json["interfaces"].toArray();
    // A second hidraw node exists for the boot keyboard interface.
    ASSERT_EQ(interfaces.size(), 2);  // the vendor interface and the boot keyboard
    const QJsonObject vendor = interfaces[0].toObject();
    EXPECT_EQ(vendor["node"].toString(), "/dev/hidraw0");
    EXPECT_EQ(vendor["interface_number"].toInt(), 0);
    EXPECT_EQ(vendor["release"].toString(), "0006");
    EXPECT_TRUE(vendor["vendor_interface"].toBool());
    EXPECT_TRUE(vendor["opened"].toBool());
    EXPECT_TRUE(vendor["sysfs"].toString().endsWith("/hidraw/hidraw0"));
    const std::vector<uint8_t> descriptor = sim::VirtualKeyboard::ReportDescriptor();
    EXPECT_EQ(vendor["descriptor"]["hex"].toString(),
              QByteArray(reinterpret_cast<const char*>(descriptor.data()),
                         static_cast<qsizetype>(descriptor.size()))
                  .toHex(' '));
    const QJsonObject boot = interfaces[1].toObject();
    EXPECT_EQ(boot["interface_number"].toInt(), 1);
    EXPECT_FALSE(boot["vendor_interface"].toBool());
    EXPECT_EQ(boot["descriptor"]["collections"].toArray(), QJsonArray{"0001:0006"});

    EXPECT_TRUE(r.json["judged"]["supported"].toBool());
    EXPECT_EQ(r.json["judged"]["firmware"].toString(), "0.06");
    int checked = 0;
    for (const QJsonValue& v : r.json["reads"].toArray()) {
        EXPECT_TRUE(v["ok"].toBool()) << v["name"].toString().toStdString();
        EXPECT_NE(v["checksum"].toString(), "fails") << v["name"].toString().toStdString();
        checked += v["checksum"].toString() == "holds";
    }
    // Eight reads carry a checksum that holds.
    EXPECT_EQ(checked, 8);  // two features, four key blocks, two memory blocks

    // Only state requests, the end of preview and memory reads go out; features are asked
    // for, never set.
    for (const QString& report : HostReports(dir_.filePath("node.txt"))) {
        if (report.startsWith("H>D get-feature ")) continue;
        ASSERT_TRUE(report.startsWith("H>D out 08 ")) << report.toStdString();
        // Skips the 11 characters of "H>D out 08 " to take the two hex digits of the byte after
        // the report id.
        const QString command = report.mid(11, 2);
        EXPECT_TRUE(command == "01" || command == "23" || command == "03") << report.toStdString();
    }
}

TEST_F(DiagnoseHidrawTest, UnreadableNodeIsExplained) {
    StartBed();
    // Opening the node now fails with EACCES.
    bed_->DenyOpen(true);
    const DiagnoseRun r = Live({});
    // Exit code 4 goes with an open that was refused.
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(r.err.contains("permission denied: install the udev rule 69-corvanta-z310.rules"))
        << r.err.toStdString();
    // The interfaces are still described, the one that could not be opened with the reason.
    EXPECT_TRUE(r.out.contains("interface /dev/hidraw0")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("open: permission denied")) << r.out.toStdString();
    // Nothing was sent to the device, since the node never opened.
    EXPECT_TRUE(HostReports(dir_.filePath("node.txt")).isEmpty());
}

// With Z310_RECORDING_OUT set, the recording is kept there: that is how the one in
// tests/data/recordings/ was made.
TEST_F(DiagnoseHidrawTest, RecordingReplaysAsTheLiveRun) {
    const QString out = qEnvironmentVariable("Z310_RECORDING_OUT");
    // Falls back to a folder in the temporary directory when the variable is empty.
    const QString recording = out.isEmpty() ? dir_.filePath("recording") : out;
    StartBed();
    const DiagnoseRun live = Live(JsonRequest(recording));
    ASSERT_EQ(live.code, 0) << live.err.toStdString();
    const QStringList liveReports = HostReports(dir_.filePath("node.txt"));
    // The live bed and its clock are torn down before the replay bed and its own clock are made.
    bed_.reset();
    clock_.reset();

    std::unique_ptr<ReplayBed> replay;
    // Built before the replay exists; the busy check tests replay for null.
    test::WireClock clock([&replay] { return replay && replay->Busy(); });
    replay = std::make_unique<ReplayBed>(recording);
    ASSERT_TRUE(replay->Loaded());
    DiagnoseRun again;
    {
        HidapiTransport transport;
        again = DiagnoseOver(transport, [&] { replay->CountDelivery(); }, JsonRequest());
    }
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(replay->Rejected(), QStringList());
    // The replay must see the very reports the live run sent, in the same order.
    EXPECT_EQ(replay->HostReports(), liveReports);
    // Every recorded exchange was used.
    EXPECT_EQ(replay->Remaining(), 0);
    EXPECT_EQ(Decoded(again.json), Decoded(live.json));
}

TEST_F(DiagnoseHidrawTest, StoredRecordingGivesItsDiagnosisAgain) {
    // The stored diagnosis is the expected result for the stored recording.
    QFile stored(RecordingsFolder() + "/diagnosis.json");
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QJsonObject recorded = QJsonDocument::fromJson(stored.readAll()).object();
    std::unique_ptr<ReplayBed> replay;
    test::WireClock clock([&replay] { return replay && replay->Busy(); });
    replay = std::make_unique<ReplayBed>(RecordingsFolder());
    ASSERT_TRUE(replay->Loaded());
    HidapiTransport transport;
    const DiagnoseRun r = DiagnoseOver(transport, [&] { replay->CountDelivery(); }, JsonRequest());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(replay->Rejected(), QStringList());
    EXPECT_EQ(Decoded(r.json), Decoded(recorded));
}

// The program's own connection runs against the recording: what it reads is a prefix of
// what the diagnosis read, in the same order, and it decodes to the same memory image.
TEST_F(DiagnoseHidrawTest, ConnectionSynchronisesFromTheStoredRecording) {
    std::unique_ptr<ReplayBed> replay;
    test::WireClock clock([&replay] { return replay && replay->Busy(); });
    replay = std::make_unique<ReplayBed>(RecordingsFolder());
    ASSERT_TRUE(replay->Loaded());
    test::FakeUi ui;
    test::FakeRepeatRate repeat;
    // Repeat rate and transport are process-wide settings, so both are cleared at the end.
    SetRepeatRate(&repeat);
    {
        HidapiTransport hidapi;
        CountingTransport transport(hidapi, [&] { replay->CountDelivery(); });
        SetHidTransport(&transport);
        // Declared after the transport, so the keyboard is destroyed first when the block ends.
        TClassDevice5294 keyboard;
        keyboard.SetUi(&ui);
        // Input reports from the transport go to the keyboard's own router.
        transport.onDeviceData = [&](HidDevice* hid, int id, const uint8_t* data, int n) {
            keyboard.RouteInputReport(hid, id, n, data);
        };
        // One poll is enough to synchronise from the recording.
        EXPECT_EQ(keyboard.Poll(), 1);
        EXPECT_TRUE(keyboard.synchronised);
        EXPECT_TRUE(keyboard.supported);
        EXPECT_EQ(keyboard.firmwareVersion, 6);
        EXPECT_TRUE(keyboard.ledLayoutValid);
        EXPECT_EQ(replay->Rejected(), QStringList());
        EXPECT_TRUE(TheDeviceImage().Sealed());
        // Cleared before the keyboard is destroyed, since the callback refers to it.
        transport.onDeviceData = nullptr;
    }
    SetHidTransport(nullptr);
    SetRepeatRate(nullptr);
}

// The files written in umockdev's formats replay with umockdev's own handlers: the feature
// read from the ioctl file, an output report and its answer from the script.
TEST_F(DiagnoseHidrawTest, UmockdevReplaysItsOwnFormats) {
    const QDir dir(RecordingsFolder());
    std::vector<sim::TraceEvent> events = sim::ReadTrace(dir.filePath("exchanges.txt"));
    // The script check uses the first two events; the ioctl check needs a feature answer somewhere
    // in the trace.
    ASSERT_GE(events.size(), 6u);
    const auto bytes = [](const sim::TraceEvent& e) {
        return std::vector<uint8_t>(e.bytes.begin(), e.bytes.end());
    };
    // The device's recorded answer to a get-feature for report 0x10; it must be in the recording.
    const auto layout = std::find_if(events.begin(), events.end(), [](const sim::TraceEvent& e) {
        return !e.toDevice && e.kind == "get-feature" && !e.bytes.empty() && e.bytes[0] == 0x10;
    });
    ASSERT_NE(layout, events.end());
    for (const char* kind : {"ioctl", "script"}) {
        // A fresh testbed for each format, loaded from the recorded device description.
        UMockdevTestbed* bed = umockdev_testbed_new();
        GError* error = nullptr;
        ASSERT_TRUE(umockdev_testbed_add_from_file(
            bed, dir.filePath("device.umockdev").toUtf8().constData(), &error));
        const bool ioctls = kind == std::string("ioctl");
        const QByteArray file = dir.filePath(ioctls ? "hidraw.ioctl" : "hidraw.script").toUtf8();
        const bool loaded =
            ioctls ? umockdev_testbed_load_ioctl(bed, "/dev/hidraw0", file.constData(), &error)
                   : umockdev_testbed_load_script(bed, "/dev/hidraw0", file.constData(), &error);
        ASSERT_TRUE(loaded) << (error ? error->message : "");
        // This open reaches the umockdev node because the test runs under the preload library.
        const int fd = ::open("/dev/hidraw0", O_RDWR);
        ASSERT_GE(fd, 0) << kind;
        if (ioctls) {
            std::vector<uint8_t> buffer(layout->bytes.size());
            // The report id goes in byte 0, as the hidraw feature ioctl expects.
            buffer[0] = 0x10;
            // The ioctl must return the whole recorded report, byte for byte.
            EXPECT_EQ(::ioctl(fd, HIDIOCGFEATURE(buffer.size()), buffer.data()),
                      static_cast<int>(buffer.size()));
            EXPECT_EQ(buffer, bytes(*layout));
        } else {
            // The first state request and its answer.
            const std::vector<uint8_t> request = bytes(events[0]);
            const std::vector<uint8_t> answer = bytes(events[1]);
            ASSERT_EQ(events[0].kind, "out");
            // The trace is expected to open with an output report and its answer.
            ASSERT_EQ(events[1].kind, "in");
            EXPECT_EQ(::write(fd, request.data(), request.size()),
                      static_cast<ssize_t>(request.size()));
            std::vector<uint8_t> reply(answer.size());
            size_t got = 0;
            pollfd wait{fd, POLLIN, 0};
            // Reads until the reply is complete, a read ends the stream or errors, or nothing
            // arrives for five seconds.
            while (got < reply.size() && ::poll(&wait, 1, 5000) > 0) {
                const ssize_t n = ::read(fd, reply.data() + got, reply.size() - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            EXPECT_EQ(reply, answer);
        }
        ::close(fd);
        // Releases the testbed before the other format gets its own.
        g_object_unref(bed);
    }
}

}  // namespace
}  // namespace z310
