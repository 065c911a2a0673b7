// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "../support/sim_rig.h"
#include "ctl/diagnose.h"
#include "sim/keyboard_firmware.h"
#include "sim/trace_analysis.h"

namespace z310 {
namespace {

// The diagnosis over the virtual keyboard, in this process.
class DiagnoseTest : public ::testing::Test {
protected:
    // Gives the rig's virtual keyboard a firmware model and keeps a raw pointer to it before the
    // keyboard takes ownership, so tests can still change the model's memory afterwards, as the
    // checksum test does with Poke.
    DiagnoseTest() {
        auto model = std::make_unique<sim::KeyboardFirmware>();
        firmware = model.get();
        rig.keyboard().SetFirmware(std::move(model));
    }
    // Runs one diagnosis on the rig's transport with the virtual-keyboard flag set and returns its
    // exit code. Clearing out and err first means a second call in the same test sees only its own
    // text. Flushing both streams before returning moves the buffered text into the strings the
    // tests read.
    int Diagnose(bool json = false) {
        out.clear();
        err.clear();
        ctl::DiagnoseRequest request;
        request.json = json;
        request.virtualKeyboard = true;
        QTextStream o(&out), e(&err);
        const int code = ctl::Diagnose(rig.transport(), request, o, e);
        o.flush();
        e.flush();
        return code;
    }
    // What the host sent, as "kind first-bytes".
    QStringList HostReports() const {
        // Builds the list from the trace file, keeping only host-to-device events other than plug
        // and unplug. An "out" event gets its second byte in hex, so an output report with bytes
        // 08 01 reads "out 01". Any other kind gets its first byte in decimal, so a feature read
        // of id 16 reads "get-feature 16". An "out" event of one byte or less gets no number at
        // all.
        QStringList reports;
        for (const sim::TraceEvent& ev : sim::ReadTrace(rig.TracePath())) {
            if (!ev.toDevice || ev.kind == "plug" || ev.kind == "unplug") continue;
            QString text = ev.kind;
            if (ev.kind == "out" && ev.bytes.size() > 1) text += QString::asprintf(" %02x", ev.bytes[1]);
            if (ev.kind != "out" && !ev.bytes.empty()) text += QString::asprintf(" %d", ev.bytes[0]);
            reports << text;
        }
        return reports;
    }

    test::SimRig rig;
    sim::KeyboardFirmware* firmware = nullptr;
    QString out, err;
};

TEST_F(DiagnoseTest, ShowsTheDescriptorTheJudgementAndTheReads) {
    rig.keyboard().Plug();
    ASSERT_EQ(Diagnose(), 0) << err.toStdString();
    for (const char* line :
         {"interface virtual:z310/1", "the keyboard's vendor interface, opened",
          "input report 8: 63 bytes, usages ff19:0001", "feature report 19: 773 bytes",
          "judged: virtual:z310/1, firmware 0.06, supported",
          "feature 16 layout info: 7 of 7 bytes, checksum none (8 x 9 LEDs, second matrix 1 x 5)",
          "feature 20 settings block: 24 of 24 bytes, checksum holds",
          "feature 21 colour map: 74 of 74 bytes, checksum holds",
          "memory 384..639 key block image 1: 256 of 256 bytes, checksum holds",
          "memory 256..329 colour map: 74 of 74 bytes, checksum holds", "udev rule: "})
        EXPECT_TRUE(out.contains(QLatin1String(line))) << line << "\n" << out.toStdString();
    // The connection's reads in its order, then the two blocks again through memory reads;
    // nothing that writes, previews, resets or opens the boot loader.
    QStringList expected{"out 01",         "out 01",         "get-feature 16", "get-feature 17",
                         "get-feature 19", "get-feature 18", "out 23",         "out 01",
                         "get-feature 20", "get-feature 21"};
    // After the ten connection and feature reads, the list expects 21 "out 03" reports in a row.
    // The split into 18 and then 3 does not change the list.
    for (int i = 0; i < 18; ++i) expected << "out 03";
    expected << "out 03" << "out 03" << "out 03";
    EXPECT_EQ(HostReports(), expected);
}

TEST_F(DiagnoseTest, JsonParsesAndMarksABrokenChecksum) {
    rig.keyboard().Plug();
    // Address 400 lies inside 384..639, the first key block image. So only that read's checksum
    // should fail, while the colour map read at 256..329 still holds.
    firmware->Poke(400, 0x55);  // inside the first key block image
    ASSERT_EQ(Diagnose(true), 0) << err.toStdString();
    QJsonParseError error;
    const QJsonObject d = QJsonDocument::fromJson(out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
    EXPECT_TRUE(d["judged"]["supported"].toBool());
    EXPECT_EQ(d["interfaces"].toArray().size(), 1);
    QStringList failing;
    // Collects the name of every read whose checksum field is "fails"; the list must hold exactly
    // the one poked block.
    for (const QJsonValue& r : d["reads"].toArray())
        if (r["checksum"].toString() == "fails") failing << r["name"].toString();
    EXPECT_EQ(failing, QStringList{"memory 384..639 key block image 1"});
}

TEST_F(DiagnoseTest, UnsupportedFirmwareIsJudgedAndGetsNothing) {
    // Version 5 shows as 0.05, below the 0.06 lower bound. The diagnosis still exits 0 and prints
    // that judgement, but sends no report at all. HostReports skips the plug event, so it is
    // empty.
    rig.keyboard().SetVersion(5);
    rig.keyboard().Plug();
    ASSERT_EQ(Diagnose(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("firmware 0.05, not supported: firmware 0.05 is outside 0.06 to 0.99"))
        << out.toStdString();
    EXPECT_TRUE(HostReports().isEmpty());
}

TEST_F(DiagnoseTest, PermissionAndAbsenceAreExplained) {
    // A denied open gives exit code 4 and the permission message, and out still carries a
    // judgement. With nothing plugged and opens allowed again, the code is 3. Neither case sends
    // any report to the device.
    rig.transport().SetOpenDenied(true);
    rig.keyboard().Plug();
    EXPECT_EQ(Diagnose(), 4);
    EXPECT_TRUE(err.contains("permission denied: install the udev rule 69-corvanta-z310.rules"))
        << err.toStdString();
    EXPECT_TRUE(out.contains("judged: no keyboard interface opened"));
    rig.keyboard().Unplug();
    rig.transport().SetOpenDenied(false);
    EXPECT_EQ(Diagnose(), 3);
    EXPECT_TRUE(err.contains("no keyboard found"));
    EXPECT_TRUE(HostReports().isEmpty());
}

// z310ctl itself: the report in a file, and the words that belong to diagnose.
TEST(DiagnoseCommandTest, WritesTheReportToAFile) {
    // Runs a copy of the program as its own process inside a temporary folder. XDG_RUNTIME_DIR
    // points into that folder and the offscreen platform needs no display.
    QTemporaryDir dir;
    ASSERT_TRUE(test::InstallProgramCopy(dir.path(), {"z310ctl"}));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(dir.path() + "/z310ctl", args);
        // Waits up to 60 seconds. The exit code and standard output are read whether or not the
        // wait succeeded.
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    const QString report = dir.path() + "/report.json";
    const auto [code, stdout] = run({"--simulate", "diagnose", "--json", "--out", report});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(stdout, "diagnosis written to " + report + "\n");
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(f.readAll())["judged"]["supported"].toBool());
    // It saves no settings file: the settings folder is not even made.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/config"));
    // Each argument list misuses diagnose or --out: an extra word, --record, --out given to list,
    // and --out with no value. The test requires exit code 2 for every one of them.
    for (const QStringList& args :
         {QStringList{"--simulate", "diagnose", "extra"},
          QStringList{"--simulate", "diagnose", "--record", dir.path() + "/rec"},
          QStringList{"--simulate", "list", "--out", report},
          QStringList{"--simulate", "diagnose", "--out"}})
        EXPECT_EQ(run(args).first, 2) << args.join(' ').toStdString();
}

}  // namespace
}  // namespace z310
