// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/key_function_menu.h"
#include "base/clock.h"
#include "shell/shell_view.h"

class QAction;
class QLineEdit;
class QMenu;
class QSystemTrayIcon;

namespace z310 {

class InstanceChannel;
class KeyFunctionMenu;
class TClassDevice5294;
class BalloonHint;
class ControlFactory;
class KeyboardPages;
class TFormEntry;
class TFormHint;
class TFormLightSync;
class ProgramSwitch;
class TFormSetup;
class TFormProfiles;
struct FileRequest;
struct ProfileBlock;
class TFormUpdate;
class UpdateHost;
class Widgets;
class TSkin;
class TSkinButton;

// The main window (TForm1): the hub of the shell, a frameless window drawn by its skin
// "skin_main.ini"; the tray icon and the instance channel live here.
class TForm1 final : public QWidget, public ShellView {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // Construction steps M2..M12; false when the program is terminating.
    bool Construct(InstanceChannel& channel, const QStringList& arguments);
    void PostCreateStart();

    void HandleShellMessage(uint32_t message, uint32_t wParam, uint32_t lParam);
    // A session without an X11 display (before PostCreateStart): its limits are told once.
    void SetSessionWithoutX11(bool without) { withoutX11_ = without; }
    // Whether the desktop has a tray host now; tests stand in for the desktop.
    void SetTrayHostProbe(std::function<bool()> probe) { trayHostProbe_ = std::move(probe); }
    // Shown with its pages off and "no keyboard" in its captions, where no tray could
    // bring it up once a keyboard connects.
    bool ShownWithoutKeyboard() const { return withoutKeyboard_ && isVisible(); }
    void RequestExit();
    // The end of the program, after the event loop has returned.
    void FormDestroy();
    // The end when the display is gone: what Exit does to the keyboard, its files and the
    // instance channel, without drawing or turning the event loop.
    void EndWithoutDisplay();

    // The language of every text; nothing happens for the language in force.
    void SetLanguage(int languageIndex);
    // The face the interface font takes for the active language, from the installed fonts.
    void SelectUiFont();
    void ApplyTexts();
    void SetUpdateCount(int count);
    // Flashes the image the program carries for device: 0 when it was flashed, 1 on a bad
    // image, a declined question or a failed flash. Progress goes to the caption and
    // progress elements of skin (defaults when only the skin is given).
    int RunFirmwareUpdate(TClassDevice5294& device, QLineEdit* edit, bool confirm, QString caption,
                          QString progress, TSkin* skin);
    // Nestable: only the first disabling and the matching last enabling call act.
    void SetUiBusy(bool enabled);
    bool UiEnabled() const { return uiEnabled_; }
    TSkin* MainSkin() const { return mainSkin_.get(); }
    TFormHint& HintDialog() const { return *hint_; }
    TFormEntry* EntryDialog() const { return entryForm_.get(); }
    TFormProfiles* ProfileEditor() const { return profileForm_.get(); }
    TFormLightSync* LightSyncWindow() const { return lightSyncForm_.get(); }
    ProgramSwitch* AutoSwitch() const { return programSwitch_.get(); }
    // The game-profile editor on the current device: the chosen profile, -1 when cancelled.
    int OpenProfileManager(bool show, const QRect& placement);
    ControlFactory& Factory() const { return *factory_; }
    Widgets& SharedWidgets() const { return *widgets_; }
    KeyFunctionMenu& KeyMenu() const { return *keyMenu_; }
    KeyboardPages& Pages() const { return *keyboardPages_; }
    TFormUpdate* UpdateWindow() const { return update_.get(); }
    TFormSetup* SetupWindow() const { return setup_.get(); }
    // Pops a menu up below (or beside) an element of skin; a chosen item gives its tag.
    void ShowButtonMenu(QMenu& menu, TSkin& skin, const TSkinButton& element,
                        const std::function<void(int tag)>& onChoice, bool beside);
    QMenu* LanguageMenu() const { return languageMenu_.get(); }

    // ShellView
    bool WindowVisible() const override { return isVisible(); }
    void ShowWindow() override;
    void HideWindow() override { hide(); }
    void CloseWindow() override { close(); }
    bool IsForeground() const override { return isActiveWindow(); }
    bool HasMainSkin() const override { return mainSkin_ != nullptr; }
    void SetCaption(const QString& element, const QString& text, uint32_t colour) override;
    void SetEnabled(const QString& element, bool enabled) override;
    void SetVisible(const QString& element, bool visible) override;
    void RenameElement(const QString& element, const QString& newName) override;
    void ClearHotElement() override;
    void SetPicture(const QString& element, const QString& file) override;
    void HideTransientParts() override;
    void ShowPage(int page) override;
    void RefreshUpdateButton() override;
    void SetProfileMenu(const QStringList& captions, int defaultItem) override;
    void SetTrayPlugged(bool plugged) override;
    bool ConfigEnabled() const override;
    void RecountUpdates() override;
    void SetLightSyncKinds(int mask) override;
    bool FirmwareUpdating() const override;
    void ReadAheadPictures(bool on) override;
    QString StandingNotice() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Ctrl+1..3 and Ctrl+Page Up/Down switch pages, Ctrl+S saves, as their buttons do.
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct ClickAction {
        const char* element;
        void (TForm1::*handler)();
    };
    static const ClickAction kClickActions[];

    bool ApplicationInit(const QStringList& arguments);
    bool CoreStart();
    bool BuildMainWindow();
    void BuildTray();
    // The tray icon, shown; none without a picture for it.
    void MakeTrayIcon();
    void BuildLanguageMenu();
    void TellLedConditions();
    void OnHeartbeat();
    void OnSkinClick(TSkinButton* b);
    void ApplyLook(const QString& element, const QString& text, uint32_t colour);
    // The element table's own texts; with the flag also the looks of the registry's captions.
    void ApplyElementTexts(bool withRegistryCaptions);
    // The same at the main skin's clicked element.
    void ShowButtonMenu(QMenu& menu, const std::function<void(int tag)>& onChoice, bool beside);
    static void NotAvailable(const QString& what);
    // The shortcut, fire and macro windows behind the key-function menu.
    void InstallSetupDialog();
    // Takes back every observer the shell gave the registry and the stores; nothing below
    // the windows may call them afterwards.
    void DetachWindows();
    // A file dialog for the current device's profile files; title is a text index.
    static FileRequest ProfileFileRequest(const TClassDevice5294& d, bool save, int title);

    void OnMinimise();
    void OnClose();
    void OnOk();
    void OnApply();
    void OnWeb();
    void OnHelp();
    void OnLanguage();
    void OnPreviousDevice();
    void OnNextDevice();
    void OnProfileSelect();
    void OnProfileManagement();
    void OnDeviceSelect();
    void OnResetDefault();
    void OnReset();
    void OnImport();
    void OnExport();
    void OnLightSync();
    void OnUpdate();
    void CreateEditorForms();
    // False when no window watcher could be opened.
    bool StartProgramSwitch();
    // What the session lacks: on the standard error now, in a balloon or the status line
    // once it is known whether a tray host exists.
    void TellSessionLimits(bool switchingWorks);
    // Decides at once, or with "Hide" within kTrayHostWaitMs, whether a tray host exists.
    void WaitForTrayHost(bool hide);
    void TrayHostDecided(bool present);
    // The window shown without a usable keyboard: its pages and device buttons off.
    void ShowWithoutKeyboard();
    void SetKeyboardElementsEnabled(bool enabled);
    void StopProgramSwitch();
    static void ApplyProfileBlock(const ProfileBlock& block);
    void ChooseProfileFile(int profile, bool import);

    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> trayMenu_;
    std::unique_ptr<QMenu> profileMenu_;
    std::unique_ptr<QMenu> languageMenu_;
    std::unique_ptr<QMenu> deviceMenu_;
    QAction* config_ = nullptr;
    QAction* checkUpdate_ = nullptr;
    QAction* n2_ = nullptr;
    QAction* exit_ = nullptr;
    QIcon icon_;
    QIcon iconUnplug_;
    bool destroyed_ = false;
    bool uiEnabled_ = true;
    int busyNesting_ = 0;
    std::vector<std::pair<QPointer<QWidget>, bool>> savedEnabled_;
    // Where the keyboard focus was when the busy state began: disabling took it away.
    QPointer<QWidget> focusBeforeBusy_;
    int updateCount_ = 0;
    int registeredFont_ = -1;  // a font file of the language, added for the run
    int pageLeft_ = 0;
    int pageTop_ = 0;
    std::array<QString, 4> pageButtons_{"Page1", "Page2", "Page3", "Page4"};
    TSkinButton* clickedElement_ = nullptr;
    std::unique_ptr<TSkin> mainSkin_;
    std::unique_ptr<ControlFactory> factory_;
    // What every window of the shell reaches the shared controls through.
    std::unique_ptr<Widgets> widgets_;
    std::unique_ptr<BalloonHint> balloon_;
    std::unique_ptr<KeyFunctionMenu> keyMenu_;
    KeyActionLimits keyActionLimits_;
    std::unique_ptr<KeyboardPages> keyboardPages_;
    std::unique_ptr<TFormHint> hint_;
    std::unique_ptr<TFormEntry> entryForm_;
    std::unique_ptr<TFormProfiles> profileForm_;
    std::unique_ptr<TFormLightSync> lightSyncForm_;
    std::unique_ptr<ProgramSwitch> programSwitch_;
    std::unique_ptr<UpdateHost> updateHost_;
    std::unique_ptr<TFormUpdate> update_;
    std::unique_ptr<TFormSetup> setup_;
    // An exit asked for while the keyboard is being flashed waits for the flasher.
    bool exitHeld_ = false;
    std::unique_ptr<Timer> heartbeat_;
    InstanceChannel* channel_ = nullptr;
    bool startHidden_ = false;  // "Hide"
    bool withoutX11_ = false;
    QString sessionNotice_;  // in the active language; empty: nothing missing
    enum class TrayHost { Unknown, Present, Absent } trayHost_ = TrayHost::Unknown;
    std::function<bool()> trayHostProbe_;
    std::unique_ptr<Timer> trayWait_;
    double trayWaitEndMs_ = 0;
    bool withoutKeyboard_ = false;
};

// Whether the desktop has a tray host that the program's tray icon can show in.
bool DesktopHasTrayHost();

// The update window's view of the shell, served by form.
std::unique_ptr<UpdateHost> MakeUpdateHost(TForm1& form);

}  // namespace z310
