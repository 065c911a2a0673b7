#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "macro/function_state.h"
#include "macro/key_recorder.h"
#include "macro/macro_record.h"

class QLineEdit;
class QMenu;

namespace z310 {

class TSkin;
class TSkinButton;
class TSkinImage;

// What the setup window takes from the program around it: the overlay controls and popup
// menus of the main window, so that every skinned window shows the same controls.
struct SetupServices {
    using EditChange = std::function<void(QLineEdit* edit)>;
    // A centred edit on owner; digitsOnly drops every key but digits and control keys.
    std::function<QLineEdit*(QWidget* owner, bool digitsOnly, EditChange onChange)> createEdit;
    // Lays the control over the element's text area in the element's font and colours.
    std::function<bool(TSkin* skin, const QString& element, QWidget* control, bool focus)>
        placeOnElement;
    // Opens the menu under the element; onChoice gets the chosen item's tag.
    std::function<void(QMenu& menu, TSkin& skin, const TSkinButton& element,
                       const std::function<void(int)>& onChoice)>
        showMenu;
    // Folder the skin files are relative to.
    QString skinFolder;
};

// Forces the edit's number into minimum..maximum by rewriting its text; an empty or
// unreadable text becomes the minimum. The forced value.
int ClampEditNumber(QLineEdit* edit, int minimum, int maximum);
// The edit's number, fallback when unreadable.
int EditNumber(const QLineEdit* edit, int fallback);

// The setup window of a programmable key: shortcut, mouse-button fire and keyboard-key
// fire dialogs on one skinned frame. Created once and reused for every opening.
class TFormSetup final : public QDialog {
public:
    enum : int { kResultOk = 1, kResultCancel = 2 };

    TFormSetup(QWidget* placement, SetupServices services);
    ~TFormSetup() override;

    // 1 after a successful "Ok" with record replaced by the edited one; 2 (record unchanged)
    // otherwise, and at once when the skin does not load or the mode has no dialog here.
    int RunSetupDialog(const QString& skinFile, int mode, MacroRecord& record);
    // The main window's interface font; an empty face keeps the skins' default font.
    void SetUiFont(const QString& face, int charset);

    // The present showing, for the program's own checks.
    TSkin* Skin() const { return skin_.get(); }
    int Mode() const { return mode_; }
    const MacroRecord& WorkingMacro() const { return working_; }
    QLineEdit* KeyEdit() const { return keyEdit_; }
    QLineEdit* SpeedEdit() const { return speedEdit_; }
    QLineEdit* TimesEdit() const { return timesEdit_; }
    const KeyRecorder& Recorder() const { return recorder_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reject() override;
    void OnSkinClick(TSkin* skin, TSkinButton* element);
    void Place();
    void SetCommonCaptions();
    void CreateControls();
    void HideControls();
    void CloseWith(int result);
    void SetKeyboardCapture(bool on);
    // A key message of this window; true swallows it.
    bool OnKeyMessage(const QKeyEvent& event, bool release);

    // The shortcut and fire dialogs.
    void SetUpFunctionPage();
    void FillFunctionControls(const FunctionState& state);
    FunctionState ReadFunctionControls() const;
    void OnFunctionClick(TSkinButton& element);
    void ShowModifierToggles();
    void ShowFireButton();
    bool AssembleRecord();

    QPointer<QWidget> placement_;
    SetupServices services_;
    TSkinImage* image_ = nullptr;
    std::unique_ptr<TSkin> skin_;
    int mode_ = -1;
    MacroRecord working_{};
    KeyRecorder recorder_;
    bool filterInstalled_ = false;
    QString fontFace_;
    int charset_ = 1;

    QLineEdit* keyEdit_ = nullptr;
    QLineEdit* speedEdit_ = nullptr;
    QLineEdit* timesEdit_ = nullptr;
    std::unique_ptr<QMenu> buttonMenu_;
    int fireButton_ = 0;
    // The press word of the captured key, 0 for none (the capture edit's tag).
    uint16_t keyWord_ = 0;
};

}  // namespace z310
