// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QThread>
#include <utility>

#include "app/key_function_menu.h"
#include "app/keyboard_pages.h"
#include "base/clock.h"
#include "base/folders.h"
#include "base/plain_message.h"
#include "base/wait.h"
#include "device/class_device.h"
#include "device/hid_link.h"
#include "device/keyboard_ui.h"
#include "editor/entry_dialog.h"
#include "editor/light_sync_window.h"
#include "editor/profile_editor.h"
#include "lang/language.h"
#include "lang/own_texts.h"
#include "macro/key_function_text.h"
#include "macro/macro_store.h"
#include "macro_ui/setup_window.h"
#include "model/light_sync.h"
#include "platform/hid_transport.h"
#include "platform/instance_channel.h"
#include "shell/program_switch.h"
#include "shell/registry.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "skin/skin.h"
#include "skin/skin_hint.h"
#include "skin/skin_menu.h"
#include "skin/skin_scroll_bar.h"
#include "update/update_host.h"
#include "update/update_window.h"
#include "widgets/balloon_hint.h"
#include "widgets/control_factory.h"
#include "widgets/hint_dialog.h"
#include "widgets/widgets.h"

namespace z310 {

namespace {
constexpr int kShowRequestWaitMs = 200;
constexpr int kDestroyWaitMs = 5000;
// Longer than the flasher's worst case: five passes and two 30 s waits for the restart.
constexpr int kFlashHoldMs = 120000;
constexpr int kBusyPollMs = 50;

// The shell's controls, menus and message dialog, as the windows reach them.
class ShellWidgets final : public Widgets {
public:
    explicit ShellWidgets(TForm1& form) : form_(form) {}
    ControlFactory& Controls() override { return form_.Factory(); }
    QString SkinFolder() const override { return z310::SkinFolder(); }
    void ShowMenu(QMenu& menu, TSkin& skin, const TSkinButton& element,
                  const std::function<void(int)>& onChoice) override {
        form_.ShowButtonMenu(menu, skin, element, onChoice, false);
    }
    bool Ask(const QString& skinFile, const QString& message, const QString& title,
             EnterAnswer enter) override {
        return form_.HintDialog().ShowHintDialog(skinFile, message, title, QString(), enter) ==
               TFormHint::kResultOk;
    }

private:
    TForm1& form_;
};

QIcon LoadIcon(const QString& file) {
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0) return QIcon();
    return QIcon(file);
}
}  // namespace

TForm1::TForm1()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Window), trayHostProbe_(DesktopHasTrayHost) {}

TForm1::~TForm1() {
    // Nothing may point at what goes with the window, however far start-up came.
    DetachWindows();
    // A start-up that failed half-way leaves the keyboard connection, which must go before
    // the program's statics it uses.
    if (!destroyed_) {
        Registry().DestroyDevices();
        StopTransport();
    }
}

bool TForm1::Construct(InstanceChannel& channel, const QStringList& arguments) {
    channel_ = &channel;
    ShellState& shell = Shell();
    shell = ShellState();
    // Every popup menu of the program takes the skin's look from here on.
    InstallMenuSkin(MenuSkinSettings{});
    BuildTray();
    BuildLanguageMenu();
    hint_ = std::make_unique<TFormHint>(this);
    factory_ = std::make_unique<ControlFactory>(this);
    widgets_ = std::make_unique<ShellWidgets>(*this);
    updateHost_ = MakeUpdateHost(*this);
    update_ = std::make_unique<TFormUpdate>(*updateHost_, *widgets_, this);
    balloon_ = std::make_unique<BalloonHint>();
    SetSkinBalloonHint(balloon_.get());
    HideOverlayControls(this);
    iconUnplug_ = LoadIcon(ProgramFolder() + QStringLiteral("IconUnplug.ico"));
    icon_ = LoadIcon(ProgramFolder() + QStringLiteral("Icon.ico"));
    if (!icon_.isNull()) QApplication::setWindowIcon(icon_);
    if (AppTerminating() || !ApplicationInit(arguments)) return false;
    checkUpdate_->setVisible(false);
    n2_->setVisible(false);
    heartbeat_ = std::make_unique<Timer>([this] { OnHeartbeat(); });
    heartbeat_->SetInterval(kHeartbeatIntervalMs);
    Registry().SetHeartbeatTimer(heartbeat_.get());
    shell.InitComplete = true;
    return true;
}

bool TForm1::ApplicationInit(const QStringList& arguments) {
    ShellState& shell = Shell();
    // Qt would add the application's name to every window title.
    QApplication::setApplicationDisplayName(QString());
    setWindowTitle(QString());
    const CommandLine cmd = ParseCommandLine(arguments);
    shell.DeleteOnExit = cmd.destroy && cmd.destroyDelete;
    shell.ShowOnFirstConnect = !cmd.hide;
    shell.DemoMode = cmd.demo;
    shell.Simulate = cmd.simulate;
    startHidden_ = cmd.hide;

    if (!channel_->Acquire()) {
        if (cmd.destroy) {
            const auto peer = channel_->Post(
                WM_SHELL_CLOSE, cmd.destroyDelete ? ShellCodeDelete : ShellCodeNormal, ShellMarker);
            if (peer.found) {
                // A peer flashing the keyboard ends by itself once the flasher is done.
                QElapsedTimer held;
                held.start();
                while (channel_->PeerBusy() && held.elapsed() < kFlashHoldMs)
                    QThread::msleep(kBusyPollMs);
                EndProcess(peer.pid, kDestroyWaitMs);
            }
        } else if (channel_->Post(WM_SHELL_SHOW, ShellCodeNormal, ShellMarker).found) {
            WaitPumping(kShowRequestWaitMs);
        }
        SetAppTerminating(true);
        return false;
    }
    if (cmd.destroy) {
        SetAppTerminating(true);
        return false;
    }
    if (!CoreStart()) {
        SetAppTerminating(true);
        return false;
    }
    SetTrayPlugged(false);
    // On X11 Qt docks the icon whenever a tray comes up. Elsewhere it asks for a tray host
    // only when the icon is made, so the icon waits for the host.
    if (QGuiApplication::platformName() == QLatin1String("xcb") || trayHostProbe_()) MakeTrayIcon();
    if (!BuildMainWindow() || !channel_->Listen()) {
        ShowPlainMessage(QStringLiteral("Application Init Fail!!"));
        SetAppTerminating(true);
        return false;
    }
    setWindowTitle(QLatin1String(kApplicationTitle));
    channel_->SetUrgent(WM_SHELL_CLOSE);
    connect(channel_, &InstanceChannel::MessageReceived, this, &TForm1::HandleShellMessage);
    return true;
}

bool TForm1::CoreStart() {
    // Said once: a user who is told keeps the changes elsewhere, and one box per save of a
    // long session would bury the windows. Queued, because saves happen inside transfers.
    SetSaveFailureObserver([told = false](const QString& path, const QString& reason) mutable {
        if (std::exchange(told, true)) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [path, reason] {
                ShowPlainMessage(OwnLanguageText(OwnText::SettingsNotSaved).arg(path, reason));
            },
            Qt::QueuedConnection);
    });
    QDir().mkpath(ConfigFolder());
    RemoveStaleTemporaries(ConfigFolder());
    LoadLightSync();
    ChooseStartLanguage();
    keyMenu_ = std::make_unique<KeyFunctionMenu>();
    if (!keyMenu_->Build(*factory_, this)) return false;
    keyMenu_->SetUnavailable(&TForm1::NotAvailable);
    InstallSetupDialog();
    CreateEditorForms();
    keyboardPages_ = std::make_unique<KeyboardPages>(*this);
    Registry().SetKeyboardUi(keyboardPages_.get());
    StartTransport(Shell().Simulate);
    if (!Registry().CreateDevices()) {
        ShowPlainMessage(QStringLiteral("CreateClassDevice...Fail!!"));
        return false;
    }
    Registry().SetView(this);
    return true;
}

void TForm1::InstallSetupDialog() {
    SetScrollBarPicture(SkinFolder() + QStringLiteral("ScrollBar.bmp"));
    setup_ = std::make_unique<TFormSetup>(this, *widgets_);
    SetMacroListView(&setup_->ListView());
    keyMenu_->SetSetupDialog([this](const QString& skinFile, int mode, MacroRecord& working) {
        IncrementModalWindows();
        const int result = setup_->RunSetupDialog(skinFile, mode, working);
        DecrementModalWindows();
        return result;
    });
}

void TForm1::PostCreateStart() {
    ShellState& shell = Shell();
    if (AppTerminating() || !shell.InitComplete) return;
    ApplyTexts();
    SelectUiFont();
    if (tray_) tray_->setContextMenu(trayMenu_.get());
    const bool switchingWorks = StartProgramSwitch();
    shell.DevicesStarted = true;
    if (HidTransport* t = TheHidTransport()) t->Enumerate();
    Registry().HandleDeviceChange();
    checkUpdate_->setEnabled(true);
    heartbeat_->Start();
    RecountUpdates();
    TellSessionLimits(switchingWorks);
    WaitForTrayHost(startHidden_);
}

void TForm1::BuildTray() {
    trayMenu_ = std::make_unique<QMenu>();
    profileMenu_ = std::make_unique<QMenu>();
    config_ = trayMenu_->addAction(QString());
    checkUpdate_ = trayMenu_->addAction(QString());
    checkUpdate_->setEnabled(false);
    n2_ = trayMenu_->addSeparator();
    QFont bold = config_->font();
    bold.setBold(true);
    config_->setFont(bold);
    trayMenu_->setDefaultAction(config_);
    deviceMenu_ = std::make_unique<QMenu>();
    trayMenu_->addSeparator();
    exit_ = trayMenu_->addAction(QString());
    connect(config_, &QAction::triggered, this, [] { Registry().ShowMainWindow(true, false); });
    connect(exit_, &QAction::triggered, this, &TForm1::RequestExit);
    for (int j = 0; j < TClassDevice::kProfileCount; ++j) {
        QAction* item = profileMenu_->addAction(QString());
        connect(item, &QAction::triggered, this, [j] { Registry().SwitchProfile(j, -1); });
    }
}

bool TForm1::FirmwareUpdating() const {
    return TheFirmwareUpdate().updating;
}

void TForm1::ReadAheadPictures(bool on) {
    if (mainSkin_) mainSkin_->ReadAhead(on);
}

void TForm1::OnHeartbeat() {
    if (AppTerminating() || !heartbeat_->IsActive()) return;
    if (FirmwareUpdating() || !uiEnabled_ || (mainSkin_ && mainSkin_->IsDragging())) {
        heartbeat_->SetInterval(kHeartbeatRetryMs);
        RestartTimer(*heartbeat_, false);
        return;
    }
    Registry().SendHeartbeats(-1);
}

void TForm1::SetProfileMenu(const QStringList& captions, int defaultItem) {
    const auto items = profileMenu_->actions();
    for (int j = 0; j < items.size() && j < captions.size(); ++j) items[j]->setText(captions[j]);
    // The current profile is the menu's default item, which its painter draws bold.
    profileMenu_->setDefaultAction(
        defaultItem >= 0 && defaultItem < items.size() ? items[defaultItem] : nullptr);
}

void TForm1::SetTrayPlugged(bool plugged) {
    config_->setEnabled(plugged);
    if (plugged && std::exchange(withoutKeyboard_, false)) SetKeyboardElementsEnabled(true);
    if (!plugged) hide();
    if (!tray_) return;
    tray_->setIcon(plugged || iconUnplug_.isNull() ? icon_ : iconUnplug_);
}

bool TForm1::ConfigEnabled() const {
    return config_->isEnabled();
}

void TForm1::ShowWindow() {
    show();
    update();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TForm1::RequestExit() {
    // Cut off while flashing, the keyboard may not start again: the exit comes after it.
    if (FirmwareUpdating()) {
        exitHeld_ = true;
        if (update_) update_->ShowExitHeld();
        return;
    }
    Shell().ExitRequested = true;
    close();
}

void TForm1::HandleShellMessage(uint32_t message, uint32_t wParam, uint32_t lParam) {
    // The program is ending: what came after the exit request has nothing left to act on.
    if (AppTerminating()) return;
    ShellState& shell = Shell();
    const bool fromShell = lParam == ShellMarker;
    switch (message) {
        case WM_SHELL_CLOSE:
            if (!fromShell || (wParam != ShellCodeNormal && wParam != ShellCodeDelete)) return;
            shell.DeleteOnExit = wParam == ShellCodeDelete;
            RequestExit();
            break;
        case WM_SHELL_SHOW:
            if (!fromShell || wParam != ShellCodeNormal) return;
            if (!shell.DevicesStarted || !shell.InitComplete) break;
            // Without a keyboard the tray cannot bring the window up: a start asks for it.
            if (!ConfigEnabled() && !trayHostProbe_())
                ShowWithoutKeyboard();
            else
                Registry().ShowMainWindow(true, false);
            break;
        case WM_SHELL_KEY_ACTION: {
            const int device = static_cast<int>((wParam >> 8) & 0xFF);
            if (!fromShell || device >= Registry().Count()) return;
            RunKeyAction(*Registry().Device(device), static_cast<uint8_t>(wParam & 0xFF),
                         keyActionLimits_);
            break;
        }
        case WM_SHELL_WINDOW_MOVED:
            if (!fromShell || wParam != ShellCodeNormal) return;
            for (int i = 0; i < Registry().Count(); ++i) Registry().Device(i)->RestartLedRefresh();
            break;
        default: break;
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    ShellState& shell = Shell();
    const bool exiting = shell.ExitRequested;
    // An exit from inside a transfer (a request that came while a show talked to the
    // keyboard): the command in flight ends only after this returns, so ending the preview
    // would wait for it for ever. Every wait gives up first.
    for (int i = 0; exiting && i < Registry().Count(); ++i)
        if (Registry().Device(i)->busy) SetAppTerminating(true);
    HideTransientParts();
    if (!exiting) {
        hide();
        event->ignore();
    }
    for (int i = 0; i < Registry().Count(); ++i) Registry().Device(i)->DiscardEdits(exiting);
    if (!exiting) return;
    event->accept();
    // The close may come from inside a wait that still uses the devices: every wait gives up
    // now, and the devices go once the event loop has ended (FormDestroy, called by main).
    SetAppTerminating(true);
    QApplication::quit();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    TellLedConditions();
}

void TForm1::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    TellLedConditions();
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange)
        TellLedConditions();
}

void TForm1::TellLedConditions() {
    for (int i = 0; i < Registry().Count(); ++i) Registry().Device(i)->LedConditionsChanged();
}

void TForm1::DetachWindows() {
    Registry().SetView(nullptr);
    Registry().SetKeyboardUi(nullptr);
    SetMacroListView(nullptr);
    SetSkinBalloonHint(nullptr);
}

void TForm1::EndWithoutDisplay() {
    if (destroyed_) return;
    DetachFromEventLoop();
    Shell().ExitRequested = true;
    for (int i = 0; i < Registry().Count(); ++i) Registry().Device(i)->DiscardEdits(true);
    SetAppTerminating(true);
    destroyed_ = true;
    if (Shell().DeleteOnExit) DeleteSettingsFiles();
    DetachWindows();
    Registry().DestroyDevices();
    StopTransport();
    if (channel_) channel_->Close();
}

void TForm1::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    SelectUiFont();  // the program is ending: only gives back a registered font
    Registry().SetHeartbeatTimer(nullptr);
    heartbeat_.reset();
    trayWait_.reset();
    mainSkin_.reset();
    if (Shell().DeleteOnExit) DeleteSettingsFiles();
    StopProgramSwitch();
    DetachWindows();
    Registry().DestroyDevices();
    StopTransport();
    if (channel_) channel_->Close();
    if (tray_) tray_->hide();
}

}  // namespace z310
