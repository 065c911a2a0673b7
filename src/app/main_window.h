#pragma once

#include <QIcon>
#include <QWidget>
#include <memory>

#include "app/shell_view.h"
#include "base/clock.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace z310 {

class InstanceChannel;

// The main window (TForm1): the hub of the shell. Until its skin exists it is a plain
// frameless window; the tray icon and the instance channel live here.
class TForm1 final : public QWidget, public ShellView {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // Construction steps M2..M12; false when the program is terminating.
    bool Construct(InstanceChannel& channel, const QStringList& arguments);
    void PostCreateStart();

    void HandleShellMessage(uint32_t message, uint32_t wParam, uint32_t lParam);
    void RequestExit();
    // The end of the program, after the event loop has returned.
    void FormDestroy();

    // ShellView
    bool WindowVisible() const override { return isVisible(); }
    void ShowWindow() override;
    void HideWindow() override { hide(); }
    void CloseWindow() override { close(); }
    bool IsForeground() const override { return isActiveWindow(); }
    bool HasMainSkin() const override { return false; }
    void SetCaption(const QString&, const QString&, uint32_t) override {}
    void SetEnabled(const QString&, bool) override {}
    void SetVisible(const QString&, bool) override {}
    void RenameElement(const QString&, const QString&) override {}
    void ClearHotElement() override {}
    void SetPicture(const QString&, const QString&) override {}
    void HideTransientParts() override {}
    void ShowPage(int) override {}
    void RefreshUpdateButton() override {}
    void SetProfileMenu(const QStringList& captions, int defaultItem) override;
    void SetTrayPlugged(bool plugged) override;
    bool ConfigEnabled() const override;
    void RecountUpdates() override {}
    void SetLightSyncKinds(int) override {}
    bool FirmwareUpdating() const override { return firmwareUpdating_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool ApplicationInit(const QStringList& arguments);
    bool CoreStart();
    void BuildTray();
    void ApplyTexts();
    void TellLedConditions();
    void OnHeartbeat();
    void paintEvent(QPaintEvent* event) override;

    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> trayMenu_;
    std::unique_ptr<QMenu> profileMenu_;
    QAction* config_ = nullptr;
    QAction* checkUpdate_ = nullptr;
    QAction* n2_ = nullptr;
    QAction* exit_ = nullptr;
    QIcon icon_;
    QIcon iconUnplug_;
    bool firmwareUpdating_ = false;
    bool destroyed_ = false;
    std::unique_ptr<Timer> heartbeat_;
    InstanceChannel* channel_ = nullptr;
};

}  // namespace z310
