// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "shell/registry.h"

#include <gtest/gtest.h>

#include <map>

#include "../support/sim_rig.h"
#include "base/clock.h"
#include "base/le.h"
#include "base/plain_message.h"
#include "device/class_device5294.h"
#include "lang/language.h"
#include "model/light_sync.h"
#include "shell/shell_state.h"
#include "shell/shell_view.h"

namespace z310 {
namespace {

// Records what the registry tells the main window, its skin and the tray.
class FakeView : public ShellView {
public:
    // Reports only the flag that ShowWindow, HideWindow and SetTrayPlugged keep; there is no real
    // window behind it.
    bool WindowVisible() const override { return visible; }
    // Showing always brings the window forward, so IsForeground is true exactly while the window
    // is shown.
    void ShowWindow() override { visible = foreground = true; }
    void HideWindow() override { visible = foreground = false; }
    // Closing is recorded the same way as hiding; the fake keeps no separate closed state.
    void CloseWindow() override { HideWindow(); }
    bool IsForeground() const override { return foreground; }
    bool HasMainSkin() const override { return true; }
    // Caption text and colour are kept per element name, and a later call overwrites an earlier
    // one, so tests see only the last caption set.
    void SetCaption(const QString& e, const QString& text, uint32_t colour) override {
        captions[e] = text;
        colours[e] = colour;
    }
    void SetEnabled(const QString& e, bool on) override { enabled[e] = on; }
    // Visibility is stored by button number, looked up through the current name map; names that
    // are not in the map are dropped without a trace.
    void SetVisible(const QString& e, bool on) override {
        if (names.count(e)) visibleElements[names[e]] = on;
    }
    // Moves a button number to its new name. The equal-name guard matters: with from == to, the
    // assignment followed by erase would remove the entry entirely.
    void RenameElement(const QString& from, const QString& to) override {
        if (!names.count(from) || from == to) return;
        names[to] = names[from];
        names.erase(from);
    }
    void ClearHotElement() override {}
    // Picture file names go into the same map as caption text, so tests read either one through
    // captions.
    void SetPicture(const QString& e, const QString& file) override { captions[e] = file; }
    void HideTransientParts() override {}
    void ShowPage(int page) override { shownPage = page; }
    void RefreshUpdateButton() override {}
    void SetProfileMenu(const QStringList& c, int d) override {
        profileMenu = c;
        defaultItem = d;
    }
    // Unplugging also turns off the Config entry and hides the window. ShowMainWindow then finds
    // ConfigEnabled false and opens nothing, as the unplug test expects.
    void SetTrayPlugged(bool on) override {
        plugged = on;
        config = on;
        if (!on) HideWindow();
    }
    bool ConfigEnabled() const override { return config; }
    // Counts calls only; no test here reads the number.
    void RecountUpdates() override { ++recounts; }
    void SetLightSyncKinds(int m) override { kinds = m; }
    bool FirmwareUpdating() const override { return false; }
    // Whether each read-ahead call came before or after the window was shown.
    void ReadAheadPictures(bool on) override {
        // Each entry is "on" or "off", with ", shown" added if the window was visible at that
        // moment. The start-up test expects exactly {"on", "off, shown"}.
        readAheads << QString(on ? "on" : "off") + (visible ? ", shown" : "");
    }

    // Element name -> button number; names change as pages are relabelled.
    QString NameOf(int button) const {
        // Linear scan that returns the first name mapped to the button, or an empty string when no
        // name is.
        for (auto& [name, b] : names)
            if (b == button) return name;
        return QString();
    }

    bool visible = false, foreground = false, plugged = false, config = false;
    int shownPage = -1, defaultItem = -1, recounts = 0, kinds = 0;
    QStringList profileMenu, readAheads;
    std::map<QString, QString> captions;
    std::map<QString, uint32_t> colours;
    std::map<QString, bool> enabled;
    // Four page buttons, numbered 0 to 3; RelabelPageButtons renames them through RenameElement.
    std::map<QString, int> names{{"Page1", 0}, {"Page2", 1}, {"Page3", 2}, {"Page4", 3}};
    std::map<int, bool> visibleElements;
};

// Each test starts from a reset global registry and shell state, with the fake view attached and
// the simulated transport's input routed to the registry.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Captions such as "PROFILE1" are compared as English text, so the English table is
        // selected before any device is created.
        SetActiveTable(kLanguageEnglish);
        Shell() = ShellState();
        Registry().DestroyDevices();
        Registry().currentDevice = 0;
        Registry().SetView(&view);
        // Reports that the simulated keyboard sends reach the registry the same way reports from a
        // real device would.
        rig.transport().onDeviceData = [](HidDevice* h, int id, const uint8_t* d, int n) {
            Registry().HandleInputReport(h, id, d, n);
        };
    }
    // Undoes SetUp so the next test sees no devices, no view and default shell flags.
    void TearDown() override {
        Registry().SetView(nullptr);
        Registry().DestroyDevices();
        Shell() = ShellState();
    }
    // Devices are created first, then marked started, then scanned. A keyboard plugged before
    // Start is therefore found at start-up; tests that plug it later call HandleDeviceChange
    // themselves.
    void Start() {
        ASSERT_TRUE(Registry().CreateDevices());
        Shell().DevicesStarted = true;
        Registry().HandleDeviceChange();
    }

    test::SimRig rig;
    FakeView view;
};

TEST_F(RegistryTest, KeyboardPluggedInAtStartOpensTheWindow) {
    rig.keyboard().Plug();
    Start();
    EXPECT_TRUE(view.plugged);
    EXPECT_TRUE(view.visible);
    EXPECT_FALSE(Shell().ShowOnFirstConnect);
    EXPECT_EQ(Registry().currentDevice, 0);
    EXPECT_EQ(view.shownPage, Registry().Current()->activePage);
    EXPECT_EQ(view.captions["HW Version"], "FW: 0.06");
    EXPECT_EQ(view.captions["Profile Select"], "PROFILE1");
    EXPECT_EQ(view.profileMenu,
              (QStringList{"PROFILE1", "PROFILE2", "PROFILE3", "PROFILE4", "PROFILE5"}));
    EXPECT_EQ(view.kinds, 1);
    EXPECT_TRUE(Shell().ShellHookWanted);
    // The pictures were read ahead while the keyboard was being synchronised.
    EXPECT_EQ(view.readAheads, (QStringList{"on", "off, shown"}));
}

// Clearing ShowOnFirstConnect before the first scan keeps the window closed, and no pictures are
// read ahead while it stays closed.
TEST_F(RegistryTest, HideKeepsTheWindowClosedUntilAsked) {
    rig.keyboard().Plug();
    Shell().ShowOnFirstConnect = false;
    Start();
    EXPECT_TRUE(view.plugged);
    EXPECT_FALSE(view.visible);
    EXPECT_TRUE(view.readAheads.isEmpty());
    Registry().ShowMainWindow(true, false);  // tray double-click
    EXPECT_TRUE(view.visible);
}

// The first connect has already cleared ShowOnFirstConnect (see the test above), so a replug turns
// the tray on again but leaves the window closed until it is asked for.
TEST_F(RegistryTest, UnplugHidesAndReplugDoesNotReopen) {
    rig.keyboard().Plug();
    Start();
    ASSERT_TRUE(view.visible);
    rig.keyboard().Unplug();
    Registry().HandleDeviceChange();
    EXPECT_FALSE(view.visible);
    EXPECT_FALSE(view.plugged);
    EXPECT_FALSE(view.config);
    EXPECT_FALSE(Shell().ShellHookWanted);
    Registry().ShowMainWindow(true, false);  // Config is disabled: nothing opens
    EXPECT_FALSE(view.visible);

    rig.keyboard().Plug();
    Registry().HandleDeviceChange();
    EXPECT_TRUE(view.plugged);
    EXPECT_FALSE(view.visible);
    Registry().ShowMainWindow(true, false);
    EXPECT_TRUE(view.visible);
}

// No keyboard is plugged here; demo mode still reports a plugged tray and opens the window, and
// the version caption names a virtual device.
TEST_F(RegistryTest, DemoModeWithoutHardware) {
    Shell().DemoMode = true;
    Start();
    EXPECT_TRUE(view.plugged);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.captions["SW/FW Version"].left(8), "DEMO-SW:");
    EXPECT_TRUE(view.captions["SW/FW Version"].endsWith("FW: (Virtual Device)"));
}

// With a single keyboard, the device-switching controls are off, lighting synchronisation stays
// on, and no "not supported" text is shown.
TEST_F(RegistryTest, OneDeviceDisablesDeviceSwitching) {
    rig.keyboard().Plug();
    Start();
    EXPECT_FALSE(view.enabled["Next Device Page"]);
    EXPECT_FALSE(view.enabled["Prev Device Page"]);
    EXPECT_FALSE(view.enabled["Device Select Popup"]);
    EXPECT_TRUE(view.enabled["Light Sync"]);
    EXPECT_EQ(view.captions["Not Support Caption"], "");
}

TEST_F(RegistryTest, UnsupportedFirmwareIsShown) {
    rig.keyboard().SetVersion(5);
    rig.keyboard().Plug();
    Start();
    EXPECT_EQ(view.captions["Not Support Caption"], "Device firmware does not support this app!");
    EXPECT_EQ(view.colours["HW Version"], 0x0000FFu);
    EXPECT_EQ(view.colours["Device Select Popup"], 0x0000FFu);
}

// HandleDeviceChange is never called, so device 0 has taken no HID device. A report with a null
// handle must leave its lastAck at its initial -1.
TEST_F(RegistryTest, ReportsOfUntakenDevicesAreIgnored) {
    ASSERT_TRUE(Registry().CreateDevices());
    Shell().DevicesStarted = true;
    TClassDevice* d = Registry().Device(0);
    const uint8_t data[63] = {0x01};
    Registry().HandleInputReport(nullptr, 8, data, 63);
    EXPECT_EQ(d->lastAck, -1);
}

// A device kind with two pages.
class TwoPageDevice : public TClassDevice5294 {
public:
    // With a null out pointer only the count is returned, so callers can size their loops without
    // copying the table.
    int PageTable(std::vector<PageEntry>* out) const override {
        if (out) *out = {{87, 87}, {88, 88}};
        return 2;
    }
};

// The two-page device is added directly instead of through CreateDevices. The page buttons past
// its page count get placeholder names and are hidden.
TEST_F(RegistryTest, PageButtonsFollowThePageCount) {
    rig.keyboard().Plug();
    ASSERT_TRUE(Registry().Add(std::make_unique<TwoPageDevice>()));
    Shell().DevicesStarted = true;
    Registry().HandleDeviceChange();
    Registry().RelabelPageButtons();
    EXPECT_EQ(view.NameOf(0), "Page1");
    EXPECT_EQ(view.NameOf(1), "Page2");
    // The lighting-synchronisation slot has no page and no caption: no "[???]" tab for it.
    EXPECT_EQ(view.NameOf(2), "[Kuv-Remove-Page-2]");
    EXPECT_EQ(view.NameOf(3), "[Kuv-Remove-Page-3]");
    EXPECT_TRUE(view.visibleElements[1]);
    EXPECT_FALSE(view.visibleElements[2]);
    EXPECT_FALSE(view.visibleElements[3]);
    EXPECT_EQ(view.captions["Page2"], "Backlight");
}

// The message handler is a lambda with no captures, so it can only collect its messages in a
// global.
QStringList g_messages;

// The scan runs twice, once in Start and once at the next line, yet the denied open must produce
// exactly one message. The handler is reset before the checks, because a failing ASSERT returns
// early and would otherwise leave it installed for later tests.
TEST_F(RegistryTest, KeyboardWithoutAccessIsReportedOnce) {
    g_messages.clear();
    SetPlainMessageHandler([](const QString& text) { g_messages << text; });
    rig.transport().SetOpenDenied(true);
    rig.keyboard().Plug();
    Start();
    Registry().HandleDeviceChange();
    SetPlainMessageHandler(nullptr);
    EXPECT_FALSE(view.plugged);
    ASSERT_EQ(g_messages.size(), 1);
    EXPECT_TRUE(g_messages[0].contains("permission denied"));
    EXPECT_TRUE(g_messages[0].contains("69-corvanta-z310.rules"));
}

// Only indices 0 to 4 have labels; index 5 gives an empty string.
TEST(ProfileLabel, NumbersTheProfiles) {
    SetActiveTable(kLanguageEnglish);
    EXPECT_EQ(ProfileLabel(0), "PROFILE1");
    EXPECT_EQ(ProfileLabel(5), "");
}

// An index past the end of the registry falls back to the current device. Profile -1 is rejected
// and leaves editProfile at 3.
TEST_F(RegistryTest, SwitchProfile) {
    rig.keyboard().Plug();
    Start();
    Registry().SwitchProfile(3, 7);  // an index outside the registry means the current device
    EXPECT_EQ(Registry().Current()->editProfile, 3);
    EXPECT_EQ(view.defaultItem, 3);
    Registry().SwitchProfile(-1, 0);
    EXPECT_EQ(Registry().Current()->editProfile, 3);
}

}  // namespace
}  // namespace z310

#include "shell/startup.h"

namespace z310 {
namespace {

// Matching is exact: "Hide " with a trailing space and lower-case "demo" are not recognised, and
// "x" is ignored. "Destroy" and "DestroyDelete" are separate words, each set on its own.
TEST(CommandLine, WordsAreExactAndCaseSensitive) {
    const CommandLine c = ParseCommandLine({"Hide", "demo", "Destroy", "x", "DestroyDelete"});
    EXPECT_TRUE(c.hide);
    EXPECT_FALSE(c.demo);  // "demo" in lower case is not the word
    EXPECT_TRUE(c.destroy);
    EXPECT_TRUE(c.destroyDelete);
    EXPECT_FALSE(c.simulate);
    const CommandLine d = ParseCommandLine({"Demo", "Simulate", "Hide "});
    EXPECT_TRUE(d.demo);
    EXPECT_TRUE(d.simulate);
    EXPECT_FALSE(d.hide);
}

// The keyboard, with what it is handed for lighting synchronisation written down.
class SyncedKeyboard : public TClassDevice5294 {
public:
    // Records whether a record was passed (as 1 or 0), together with mode and flag, so each case
    // can compare the whole call list.
    void ApplyLightSync(const uint8_t* record, int mode, int flag) override {
        got.push_back({record != nullptr, mode, flag});
    }
    std::vector<std::array<int, 3>> got;
};

TEST_F(RegistryTest, LightSyncReachesOnlyTheKindsItNames) {
    rig.keyboard().Plug();
    auto owned = std::make_unique<SyncedKeyboard>();
    SyncedKeyboard* keyboard = owned.get();
    ASSERT_TRUE(Registry().Add(std::move(owned)));
    Shell().DevicesStarted = true;
    Registry().HandleDeviceChange();
    ASSERT_TRUE(keyboard->IsUsable(false));
    LightSyncRecord r = DefaultLightSync();
    const struct {
        uint32_t recordKinds;
        int kindBit;
        std::vector<std::array<int, 3>> got;
    } cases[] = {
        {0x1, -1, {{1, 1, 0}}},  // names the keyboard
        {0x2, -1, {{0, 0, 0}}},  // names only mice: the keyboard leaves the synchronisation
        {0x1, 1, {}},            // aimed at mice only
        {0x1, 0, {{1, 1, 0}}},
    };
    // The same record is reused, and each pass writes its kind mask little-endian at kKindMask.
    // SendLightSync returns 1 in every case, even when the keyboard gets nothing.
    for (const auto& c : cases) {
        keyboard->got.clear();
        PutLe32(r.data() + light_sync::kKindMask, c.recordKinds);
        EXPECT_EQ(Registry().SendLightSync(r.data(), 1, 0, c.kindBit), 1);
        EXPECT_EQ(keyboard->got, c.got) << c.recordKinds << " " << c.kindBit;
    }
    keyboard->got.clear();
    Registry().SendLightSync(nullptr, 0, 0, -1);  // the end of a preview
    EXPECT_EQ(keyboard->got, (std::vector<std::array<int, 3>>{{0, 0, 0}}));
}

// The timer starts at the retry interval. A heartbeat sent 900 ms later must reset it to the full
// interval, measured from that moment: one millisecond short of it there are still no ticks, and
// one millisecond more gives exactly one.
TEST_F(RegistryTest, AHeartbeatPutsTheNextOneAFullIntervalAway) {
    int ticks = 0;
    Timer heartbeat([&] { ++ticks; });
    heartbeat.Start(kHeartbeatRetryMs);
    Registry().SetHeartbeatTimer(&heartbeat);
    rig.clock().Advance(900);
    Registry().SendHeartbeats(-1);
    EXPECT_EQ(heartbeat.Interval(), kHeartbeatIntervalMs);
    rig.clock().Advance(kHeartbeatIntervalMs - 1);
    EXPECT_EQ(ticks, 0);
    rig.clock().Advance(1);
    EXPECT_EQ(ticks, 1);
    // The timer is a local of this test while the registry is global, so it is detached before it
    // goes out of scope.
    Registry().SetHeartbeatTimer(nullptr);
}

}  // namespace
}  // namespace z310
