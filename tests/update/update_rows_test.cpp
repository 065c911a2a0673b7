// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The update window against a stand-in shell: which devices are marked and listed, what the
// run flashes, and what the window allows while it runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "../skin/skin_fixture.h"
#include "../support/test_env.h"
#include "../widgets/plain_widgets.h"
#include "device/class_device.h"
#include "lang/language.h"
#include "sim/sim_transport.h"
#include "sim/virtual_keyboard.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "update/update_host.h"
#include "update/update_window.h"

namespace z310 {
namespace {

using test::Click;

// FakeDevice answers every TClassDevice query with a fixed value. Its canUpdate field is read by
// FakeHost::CanUpdateFirmware through a static_cast, so every device given to FakeHost must be a
// FakeDevice.
class FakeDevice final : public TClassDevice {
public:
    FakeDevice() : TClassDevice(0x3D7C, 0x2F6D) {}
    int OutputReportId() const override { return 8; }
    void DeleteSettingsFiles() override {}
    QString DeviceImageFile() const override { return {}; }
    QString ModelName() const override { return QStringLiteral("Z310"); }
    QString FirmwareFileCaption() const override { return QStringLiteral("Z310 F/W file"); }
    int LightSyncKinds() const override { return 0; }
    int MinFirmwareVersion() const override { return 6; }
    int MaxFirmwareVersion() const override { return 153; }
    QString ProfileFileExtension() const override { return QStringLiteral(".Z310"); }
    bool canUpdate = true;
};

// One record per RunFirmwareUpdate call. It holds what the window passed in, whether the skin was
// the window's firmware page, and what the file field held before the host wrote into it.
struct RunCall {
    int device;
    bool confirm;
    QString caption;
    QString progress;
    bool onFirmwarePage;
    QString fileFieldBefore;
};

// FakeHost implements UpdateHost for the tests. It serves devices from a plain vector, keeps every
// count the window reports and every run it starts, and tracks how many modal windows are open.
class FakeHost final : public UpdateHost {
public:
    int DeviceCount() const override { return static_cast<int>(devices.size()); }
    // An index outside the vector gives nullptr. CurrentDevice goes through the same check with
    // current.
    TClassDevice* Device(int index) const override {
        return index >= 0 && index < DeviceCount() ? devices[static_cast<size_t>(index)] : nullptr;
    }
    TClassDevice* CurrentDevice() const override { return Device(current); }
    // The cast is unchecked; a device of any other class here is undefined behaviour.
    bool CanUpdateFirmware(const TClassDevice& d) const override {
        return static_cast<const FakeDevice&>(d).canUpdate;
    }
    // Counts are appended rather than overwritten, so tests read the latest one with
    // counts.back().
    void SetUpdateCount(int c) override { counts.push_back(c); }
    int RunFirmwareUpdate(TClassDevice& device, QLineEdit* edit, bool confirm,
                          const QString& caption, const QString& progress, TSkin* skin) override {
        // The device's index is its position in devices; the device being run must be in that
        // vector.
        int index = 0;
        while (Device(index) != &device) ++index;
        // window must be set before any run, which the fixture's constructor does. The file
        // field's text is captured before it is overwritten below.
        calls.push_back({index, confirm, caption, progress, skin && skin == window->FirmwarePage(),
                         edit->text()});
        // Filling the field after recording it lets FirmwarePageComesUpEmptyEachTime check that
        // the next opening starts with it empty.
        edit->setText(device.firmwareName);
        // With no hook, a run returns 0, which these tests treat as a successful flash; 1 is
        // treated as a failure.
        return onRun ? onRun(index, skin, caption) : 0;
    }
    QRect Bounds() const override { return QRect(100, 100, 800, 600); }
    // Opened and closed windows balance out, so modal returns to 0 once the window is shut.
    void ModalOpened(QWidget*) override { ++modal; }
    void ModalClosed() override { --modal; }

    std::vector<TClassDevice*> devices;
    int current = 0;
    std::vector<int> counts;
    std::vector<RunCall> calls;
    // Hook run in place of the flasher, while the window is inside its run. It receives the row's
    // device index, the skin and the caption element's name.
    std::function<int(int device, TSkin* skin, const QString& caption)> onRun;
    TFormUpdate* window = nullptr;
    int modal = 0;
};

class UpdateWindowTest : public ::testing::Test {
protected:
    // The English table is made active before the window is built, so captions compare equal to
    // LanguageText values. The destructor resets it with -1.
    UpdateWindowTest() {
        SetActiveTable(kLanguageEnglish);
        // host_ and widgets_ are declared before window_, so they exist when it is built and
        // outlive it when it is destroyed.
        window_ = std::make_unique<TFormUpdate>(host_, widgets_, owner_.Widget());
        host_.window = window_.get();
    }
    ~UpdateWindowTest() override { SetActiveTable(-1); }

    // A device that is plugged in and open, with the firmware version it reports.
    FakeDevice& AddDevice(int version, bool open = true) {
        // devices_ owns each device, and host_.devices holds the same pointers in the same order.
        // A device's registry index is therefore its position in devices_.
        auto& d = devices_.emplace_back(std::make_unique<FakeDevice>());
        // Only an open device gets a plugged simulated keyboard and its HID handle. A closed one
        // has no handle, and the recount test shows it is never marked.
        if (open) {
            transport_.AddKeyboard().Plug();
            d->hidDevice = transport_.CheckOutByCallback([](const HidDevice&) { return true; });
        }
        // The carried image is version 6, so a device reporting 5 is older. Devices reporting 6 or
        // 7 are not.
        d->firmwareVersion = version;
        d->firmwareImageVersion = 6;
        d->firmwareName = QStringLiteral("XJ-5294-QB4716D-241111-1.00-0006-4DA1.hex");
        host_.devices.push_back(d.get());
        return *d;
    }

    // Opens the window; inside() runs once it is up and must close it.
    int Open(bool fromButton, const std::function<void()>& inside) {
        // OpenUpdateWindow runs its own modal loop and does not return until the window closes.
        // inside() is therefore queued with a zero timer so it runs within that loop.
        bool ran = false;
        QTimer::singleShot(0, window_.get(), [&] {
            // Making the window active gives it keyboard focus, which the key tests depend on.
            QApplication::setActiveWindow(window_.get());
            QCoreApplication::processEvents();
            ran = true;
            inside();
        });
        // A backstop: after 10 s a window still shown is ended with done(-1), so a test whose
        // inside() never closes it fails instead of hanging.
        QTimer::singleShot(10000, window_.get(), [&] {
            if (window_->isVisible()) window_->done(-1);
        });
        const int result = window_->OpenUpdateWindow(fromButton);
        EXPECT_TRUE(ran);
        return result;
    }

    // The click lands at the centre of the element's body rectangle. Processing events afterwards
    // lets its effects settle before the caller checks them.
    static void ClickElement(TSkin* skin, const QString& name) {
        ASSERT_NE(skin, nullptr);
        const TSkinButton* b = skin->FindButton(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        Click(*skin, b->body.rect.ToQRect().center());
        QCoreApplication::processEvents();
    }
    TSkinButton* List(const char* name) const { return window_->ListPage()->FindButton(name); }
    TSkinButton* Firmware(const char* name) const {
        return window_->FirmwarePage()->FindButton(name);
    }
    // Rows are named DeviceSel1 to DeviceSel<kRows>, starting at 1. Each row's visible flag adds 0
    // or 1 to the sum.
    int VisibleRows() const {
        int n = 0;
        for (int i = 1; i <= TFormUpdate::kRows; ++i)
            n += window_->ListPage()->FindButton(QString("DeviceSel%1").arg(i))->visible;
        return n;
    }

    // Members are destroyed in reverse order. window_ goes first, before the host, widgets and
    // owner it refers to. widgets_ uses owner_, which is declared before it.
    test::FakeClockScope clock_;
    test::OwnerWindow owner_;
    sim::SimTransport transport_;
    std::vector<std::unique_ptr<FakeDevice>> devices_;
    FakeHost host_;
    test::PlainWidgets widgets_{owner_.Widget()};
    std::unique_ptr<TFormUpdate> window_;
};

// A device is marked when it is open, the host allows an update, and either its version is below
// the image's or it is unsupported or reports -1. In the table that marks cases 0, 5 and 6, so
// expected is 3.
TEST_F(UpdateWindowTest, RecountMarksOlderOrUnsupportedFirmwareOfOpenDevices) {
    const struct {
        int version;
        bool open;
        bool canUpdate;
        bool supported;
        int imageVersion;
        bool marked;
    } cases[] = {
        {5, true, true, true, 6, true},   {6, true, true, true, 6, false},
        {7, true, true, true, 6, false},  {5, false, true, true, 6, false},
        {5, true, false, true, 6, false}, {200, true, true, false, -1, true},
        {-1, true, true, true, 6, true},
    };
    int expected = 0;
    for (const auto& c : cases) {
        FakeDevice& d = AddDevice(c.version, c.open);
        d.canUpdate = c.canUpdate;
        d.supported = c.supported;
        d.firmwareImageVersion = c.imageVersion;
        expected += c.marked;
    }
    ASSERT_TRUE(window_->RecountUpdates());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(devices_[i]->updateNeeded, cases[i].marked) << "case " << i;
    EXPECT_EQ(host_.counts.back(), expected);
    // A mark lasts while the device stays; only its disconnection clears it.
    devices_[0]->firmwareVersion = 6;
    // Raising device 0 to version 6 would no longer mark it, yet its mark stays and the count
    // stays 3.
    ASSERT_TRUE(window_->RecountUpdates());
    EXPECT_TRUE(devices_[0]->updateNeeded);
    EXPECT_EQ(host_.counts.back(), expected);
}

// With no devices the summary is empty. Each marked device adds a newline and its row text. Only
// device 1, at version 5, is marked here, and image version 6 appears as "V: 0.06".
TEST_F(UpdateWindowTest, SummaryAndRowTextNameTheImageVersion) {
    EXPECT_EQ(window_->UpdateSummary(), "");
    AddDevice(6);
    AddDevice(5);
    window_->RecountUpdates();
    EXPECT_EQ(TFormUpdate::UpdateRowText(*devices_[1]), "Z310(Z310 F/W file, V: 0.06)");
    EXPECT_EQ(window_->UpdateSummary(), "\nZ310(Z310 F/W file, V: 0.06)");
}

// RowDevices gives each row's device as a registry index plus one, or -1 for an unused row. For
// {1, 2}, devices 0 and 1 are up to date, so row 0 holds 3. For {12, 0}, only the first kRows
// marked devices get rows.
TEST_F(UpdateWindowTest, RowsListTheFirstTenMarkedDevicesInRegistryOrder) {
    const struct {
        int marked;
        int unmarkedFirst;  // up-to-date devices before the marked ones
    } cases[] = {{0, 0}, {1, 0}, {1, 2}, {3, 1}, {12, 0}};
    for (const auto& c : cases) {
        // Both containers are cleared together so the host holds no pointers to freed devices.
        devices_.clear();
        host_.devices.clear();
        for (int i = 0; i < c.unmarkedFirst; ++i) AddDevice(6);
        for (int i = 0; i < c.marked; ++i) AddDevice(5);
        window_->RecountUpdates();
        // The starting values are the opposite of the expected ones, so the checks fail if
        // inside() never ran.
        std::array<int, TFormUpdate::kRows> rows{};
        int visible = -1;
        bool updateEnabled = true;
        EXPECT_EQ(Open(false,
                       [&] {
                           rows = window_->RowDevices();
                           visible = VisibleRows();
                           updateEnabled = List("Update")->enabled;
                           EXPECT_FALSE(window_->FirmwarePageShown());
                           // While the list page is up, exactly one modal window is open. Once it
                           // closes, the count returns to 0 and the list page is gone.
                           EXPECT_EQ(host_.modal, 1);
                           ClickElement(window_->ListPage(), "Cancel");
                       }),
                  TFormUpdate::kResultClosed);
        const int listed = std::min(c.marked, TFormUpdate::kRows);
        EXPECT_EQ(visible, listed) << c.marked;
        for (int r = 0; r < TFormUpdate::kRows; ++r)
            EXPECT_EQ(rows[static_cast<size_t>(r)], r < listed ? c.unmarkedFirst + r + 1 : -1)
                << c.marked << " row " << r;
        // Newly connected devices come unticked: nothing to update yet.
        EXPECT_FALSE(updateEnabled);
        EXPECT_EQ(host_.modal, 0);
        EXPECT_EQ(window_->ListPage(), nullptr);
    }
}

// Each click on the row toggles its tick, with updateIdle tracking the unticked state. The third
// click leaves it ticked before Exit, and the second opening shows that tick kept. Neither Exit
// nor Cancel starts a run.
TEST_F(UpdateWindowTest, TickingEnablesUpdateAndTheTickOutlivesTheWindow) {
    AddDevice(5);
    window_->RecountUpdates();
    Open(false, [&] {
        ClickElement(window_->ListPage(), "DeviceSel1");
        EXPECT_TRUE(List("Update")->enabled);
        EXPECT_FALSE(devices_[0]->updateIdle);
        ClickElement(window_->ListPage(), "DeviceSel1");
        EXPECT_FALSE(List("Update")->enabled);
        EXPECT_TRUE(devices_[0]->updateIdle);
        ClickElement(window_->ListPage(), "DeviceSel1");
        ClickElement(window_->ListPage(), "Exit");
    });
    Open(false, [&] {
        EXPECT_TRUE(List("DeviceSel1")->checked);
        EXPECT_TRUE(List("Update")->enabled);
        ClickElement(window_->ListPage(), "Cancel");
    });
    EXPECT_TRUE(host_.calls.empty());
}

// Escape and Enter close the window and flash nothing; the Update button is reached with
// Tab and flashes only when pressed there.
TEST_F(UpdateWindowTest, TheKeyboardClosesTheWindowAndFlashesOnlyFromTheUpdateButton) {
    AddDevice(5);
    window_->RecountUpdates();
    // Keys go to the focused widget, or to the window when nothing has focus.
    const auto key = [&](Qt::Key k) {
        QWidget* to = QApplication::focusWidget();
        QTest::keyClick(to ? to : window_.get(), k);
        QCoreApplication::processEvents();
    };
    for (const Qt::Key closer : {Qt::Key_Escape, Qt::Key_Return}) {
        EXPECT_EQ(Open(false, [&] { key(closer); }), TFormUpdate::kResultClosed);
        EXPECT_TRUE(host_.calls.empty());
    }
    // Tab until the list page's element has the focus; false when it never comes.
    const auto tabTo = [&](const QString& name) {
        // The focus is given 12 Tab presses to arrive before giving up.
        for (int i = 0; i < 12; ++i) {
            key(Qt::Key_Tab);
            const TSkinButton* f = window_->ListPage()->FocusedElement();
            // Both the skin's own focused element and Qt's focus must be on the list page's
            // picture.
            if (f && f->name == name && QApplication::focusWidget() == window_->ListPage()->Image())
                return true;
        }
        return false;
    };
    Open(false, [&] {
        ASSERT_TRUE(tabTo("DeviceSel1"));
        key(Qt::Key_Space);  // ticks the row, which enables Update
        ASSERT_TRUE(tabTo("Update"));
        key(Qt::Key_Space);
        // Space on the focused Update button starts exactly one run. With no hook set, that run
        // returns 0 and the firmware page stays up until Exit.
        EXPECT_EQ(host_.calls.size(), 1u);
        ClickElement(window_->FirmwarePage(), "Exit");
    });
    EXPECT_EQ(host_.calls.size(), 1u);
}

// Devices 0, 2 and 3 are ticked, but device 2's firmware name is cleared before Update, so only 0
// and 3 are run, in registry order. Device 0's run returns 1 and device 3's returns 0, and device
// 3's state text 230 is the one left on the page.
TEST_F(UpdateWindowTest, RunFlashesTickedDevicesInOrderAndKeepsTheWindowShut) {
    AddDevice(5);  // ticked
    AddDevice(5);  // left unticked
    AddDevice(5);  // ticked, but no image is carried for it
    AddDevice(5);  // ticked
    window_->RecountUpdates();
    bool closedDuringRun = false;
    bool recountDuringRun = true;
    host_.onRun = [&](int device, TSkin* skin, const QString& caption) {
        skin->SetText(caption, LanguageText(device == 0 ? 225 : 230));
        // Every way of closing is refused while the flasher runs.
        EXPECT_FALSE(Firmware("Close")->enabled);
        EXPECT_FALSE(Firmware("Exit")->enabled);
        // Each of these three ways of closing is tried during the run, and none of them may hide
        // the window.
        ClickElement(window_->FirmwarePage(), "Close");
        window_->close();
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        closedDuringRun |= !window_->isVisible();
        // A recount during a run returns false; the test keeps the last answer to check after the
        // run.
        recountDuringRun = window_->RecountUpdates();
        return device == 0 ? 1 : 0;
    };
    Open(false, [&] {
        for (const char* row : {"DeviceSel1", "DeviceSel3", "DeviceSel4"})
            ClickElement(window_->ListPage(), row);
        devices_[2]->firmwareName.clear();
        ClickElement(window_->ListPage(), "Update");
        EXPECT_TRUE(window_->FirmwarePageShown());
        EXPECT_TRUE(Firmware("Close")->enabled);
        EXPECT_TRUE(Firmware("Exit")->enabled);
        EXPECT_EQ(Firmware("Caption State")->caption, LanguageText(230));
        // The first device failed: the page says the update can be run again.
        EXPECT_TRUE(Firmware("Caption Hint")->caption.contains("run the update again"));
        ClickElement(window_->FirmwarePage(), "Close");
    });
    // Marks last while a device stays connected, so all four devices, including the one that
    // flashed, count again.
    ASSERT_EQ(host_.calls.size(), 2u);
    EXPECT_EQ(host_.calls[0].device, 0);
    EXPECT_EQ(host_.calls[1].device, 3);
    for (const RunCall& call : host_.calls) {
        EXPECT_FALSE(call.confirm);
        EXPECT_EQ(call.caption, "Caption State");
        EXPECT_EQ(call.progress, "ProgressBar");
        EXPECT_TRUE(call.onFirmwarePage);
    }
    EXPECT_FALSE(closedDuringRun);
    EXPECT_FALSE(recountDuringRun);
    // A failed device keeps its mark and is counted again after the run.
    EXPECT_EQ(host_.counts.back(), 4);
}

// Opened from the button, the firmware page shows at once and the run starts only after
// kStartDelayMs on the test clock, asking for confirmation. Whether the window then stays up
// depends only on whether the run wrote a state text, not on its result.
TEST_F(UpdateWindowTest, UpdateButtonStartsTheCurrentDeviceAfter100Ms) {
    const struct {
        int result;
        bool loaderRan;
        bool staysOpen;
    } cases[] = {
        {0, true, true},    // flashed: the last state text stays on the page
        {1, true, true},    // the loader failed: its text and what to do stay
        {1, false, false},  // a bad image or a declined question: nothing to show
    };
    for (const auto& c : cases) {
        host_.devices.clear();
        devices_.clear();
        host_.calls.clear();
        AddDevice(5);
        host_.current = 0;
        window_->RecountUpdates();
        double openedAt = 0, ranAt = 0;
        // Setting the caption stands for the loader having run: 230 after a success, 229 after a
        // failure. With no text, the window closes itself after the run.
        host_.onRun = [&](int, TSkin* skin, const QString& caption) {
            ranAt = TheClock().NowMs();
            EXPECT_FALSE(Firmware("Close")->enabled);
            if (c.loaderRan) skin->SetText(caption, LanguageText(c.result == 0 ? 230 : 229));
            return c.result;
        };
        bool open = false;
        Open(true, [&] {
            openedAt = TheClock().NowMs();
            EXPECT_TRUE(window_->FirmwarePageShown());
            EXPECT_EQ(Firmware("Caption Title")->caption, LanguageText(209));
            EXPECT_TRUE(Firmware("Close")->enabled);
            EXPECT_TRUE(host_.calls.empty());
            // Pending clock events are pumped until the start timer has fired. The bound of 1000
            // keeps a timer that never fires from hanging the test.
            for (int i = 0; i < 1000 && window_->StartTimerActive(); ++i) TheClock().PumpPending();
            QCoreApplication::processEvents();
            open = window_->isVisible();
            if (open) {
                EXPECT_TRUE(Firmware("Close")->enabled);
                ClickElement(window_->FirmwarePage(), "Close");
            }
        });
        ASSERT_EQ(host_.calls.size(), 1u);
        EXPECT_TRUE(host_.calls[0].confirm);
        EXPECT_GE(ranAt - openedAt, TFormUpdate::kStartDelayMs);
        EXPECT_EQ(open, c.staysOpen) << c.result << c.loaderRan;
    }
}

// Only the first opening ticks the row, because the tick outlives the window. Each run sees an
// empty file field, even though the first run left the firmware name in it, and the page shows the
// name once the run has filled it.
TEST_F(UpdateWindowTest, FirmwarePageComesUpEmptyEachTime) {
    AddDevice(5);
    window_->RecountUpdates();
    host_.onRun = [&](int, TSkin* skin, const QString& caption) {
        skin->SetText(caption, LanguageText(230));
        return 0;
    };
    for (int opening = 0; opening < 2; ++opening) {
        Open(false, [&] {
            if (opening == 0) ClickElement(window_->ListPage(), "DeviceSel1");
            ClickElement(window_->ListPage(), "Update");
            EXPECT_EQ(Firmware("Caption Title")->caption, LanguageText(209));
            EXPECT_EQ(Firmware("Caption Download FileName")->caption,
                      TFormUpdate::UpdateRowText(*devices_[0]));
            EXPECT_EQ(window_->FirmwareNameEdit()->text(), devices_[0]->firmwareName);
            ClickElement(window_->FirmwarePage(), "Exit");
        });
    }
    ASSERT_EQ(host_.calls.size(), 2u);
    for (const RunCall& call : host_.calls) EXPECT_EQ(call.fileFieldBefore, "");
}

// An empty temporary folder as the skin folder leaves the window without a skin. It returns
// kResultClosed without ever opening a modal window.
TEST_F(UpdateWindowTest, MissingSkinGivesTwoWithoutShowing) {
    QTemporaryDir empty;
    test::PlainWidgets widgets;
    widgets.skinFolder = empty.path() + "/";
    TFormUpdate broken(host_, widgets, owner_.Widget());
    EXPECT_EQ(broken.OpenUpdateWindow(false), TFormUpdate::kResultClosed);
    EXPECT_EQ(host_.modal, 0);
}

}  // namespace
}  // namespace z310
