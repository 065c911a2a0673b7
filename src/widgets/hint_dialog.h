// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

namespace z310 {

class TSkin;
class TSkinButton;
class TSkinImage;

// Modal windows open right now, process-wide; timers and device events that must not act
// under a modal window consult it.
int ModalWindowsOpen();
void IncrementModalWindows();
void DecrementModalWindows();

// What Enter answers while no button has the focus: questions whose OK destroys or flashes
// take Cancel.
enum class EnterAnswer { Ok, Cancel };

// The one message dialog of the program: title, message, second line and OK/Cancel, drawn by
// a skin that is loaded for each showing, so callers may name different skin files.
class TFormHint final : public QDialog {
public:
    enum : int { kResultOk = 1, kResultCancel = 2 };

    // placement: the window the dialog is centred over (the main window); also its parent.
    explicit TFormHint(QWidget* placement = nullptr);
    ~TFormHint() override;

    // Folder the skin file names are relative to; SkinFolder() unless set.
    void SetSkinFolder(const QString& folder) { skinFolder_ = folder; }
    const QString& SkinFolder() const { return skinFolder_; }
    // The main window's interface font; an empty face keeps the skins' default font.
    void SetUiFont(const QString& face, int charset);

    // 1 for "Ok" (or Enter); 2 for "Cancel" or "Exit" (or Escape, or the window manager's
    // close), and at once when the skin does not load.
    int ShowHintDialog(const QString& skinFile, const QString& message, const QString& title,
                       const QString& secondLine, EnterAnswer enter = EnterAnswer::Ok);

    // The skin of the present showing, nullptr between showings.
    TSkin* Skin() const { return skin_.get(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void OnSkinClick(TSkin* skin, TSkinButton* element);
    void ConfigureElements(const QString& message, const QString& title, const QString& secondLine);
    void Place();
    // A close from the window manager counts as Cancel.
    void reject() override;

    QPointer<QWidget> placement_;
    QString skinFolder_;
    QString fontFace_;
    int charset_ = 1;
    EnterAnswer enter_ = EnterAnswer::Ok;
    TSkinImage* image_ = nullptr;
    std::unique_ptr<TSkin> skin_;
};

}  // namespace z310
