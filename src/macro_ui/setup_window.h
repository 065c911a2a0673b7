// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "macro/event_list_edit.h"
#include "macro/function_state.h"
#include "macro/key_recorder.h"
#include "macro/macro_record.h"
#include "macro/macro_store.h"

class QAction;
class QLineEdit;
class QMenu;

namespace z310 {

class TSkin;
class TSkinButton;
class TSkinImage;
class TSkinnedList;
class Widgets;

// Forces the edit's number into minimum..maximum by rewriting its text; an empty or
// unreadable text becomes the minimum. The forced value.
int ClampEditNumber(QLineEdit* edit, int minimum, int maximum);
// The edit's number, fallback when unreadable.
int EditNumber(const QLineEdit* edit, int fallback);

// The commands of the event list's edit menu.
enum class RowCommand {
    StartRecordBefore,
    StartRecordAfter,
    InsertDelayBefore,
    InsertDelayAfter,
    EditDelay,
    Delete,
};

// The setup window of a programmable key: shortcut, mouse-button fire and keyboard-key fire
// dialogs, the macro manager and the macro selection on one skinned frame. Created once and
// reused for every opening.
class TFormSetup final : public QDialog, private MacroListView {
public:
    enum : int { kResultOk = 1, kResultCancel = 2 };

    TFormSetup(QWidget* placement, Widgets& widgets);
    ~TFormSetup() override;

    // A .macro file to write (save) or read; empty when the user cancels. Unset: the
    // platform's file dialogs.
    std::function<QString(bool save, const QString& suggestedName)> macroFileChooser;
    // The name list the macro store keeps in step, for whoever connects the two.
    MacroListView& ListView() { return *this; }

    // 1 after a successful "Ok" with record replaced by the edited one; 2 (record unchanged)
    // otherwise, and at once when the skin does not load or the mode has no dialog here.
    int RunSetupDialog(const QString& skinFile, int mode, MacroRecord& record);
    // The main window's interface font; an empty face keeps the skins' default font.
    void SetUiFont(const QString& face, int charset);

    // The present showing, for the program's own checks.
    TSkin* Skin() const { return skin_.get(); }
    int Mode() const { return mode_; }
    // The record being edited: the dialog's own, or the store's working macro in the macro
    // modes.
    const MacroRecord& WorkingMacro() const;
    QLineEdit* KeyEdit() const { return keyEdit_; }
    QLineEdit* SpeedEdit() const { return speedEdit_; }
    QLineEdit* TimesEdit() const { return timesEdit_; }
    const KeyRecorder& Recorder() const { return recorder_; }

    // The macro manager's parts, for the program's own checks.
    TSkinnedList* MacroList() const { return macroList_; }
    TSkinnedList* EventList() const { return eventList_; }
    QLineEdit* NameEdit() const { return nameEdit_; }
    QLineEdit* DelayEdit() const { return delayEdit_; }
    QLineEdit* RepeatEdit() const { return repeatEdit_; }
    QLineEdit* FixedDelayEdit() const { return fixedDelayEdit_; }
    QLineEdit* InsertRecordDelayEdit() const { return fixedDelay1Edit_; }
    QLineEdit* InsertDelayEdit() const { return insertDelayEdit_; }
    QMenu* EditMenu() const { return editMenu_.get(); }
    // The insert page shown: -1 none, 0 record page, 1 delay page; and its skin.
    int InsertPage() const { return insertPage_; }
    TSkin* InsertSkin(int page) const;
    const std::vector<EventRow>& Rows() const { return rows_; }
    CommandStates Commands() const { return commands_; }
    bool Renaming() const { return renaming_; }
    // What a click on the list's row menu runs.
    void RunRowCommand(RowCommand command);
    void SelectMacro(int index);
    void SelectRows(const std::vector<int>& rows, int current);
    // The insert mode of the insert menu: 0 record before, 1 record after, 2 delay before,
    // 3 delay after.
    void ChooseInsertMode(int mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The stop key (Pause/Break) starts and stops recording in the macro manager.
    void ToggleRecordingByKey();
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

    // The macro manager and the macro selection.
    bool MacroMode() const { return mode_ == 3 || mode_ == 4; }
    MacroRecord& Working();
    void CreateMacroControls();
    void HideMacroControls();
    void SetUpMacroPage();
    // Lays the picture a hosted edit stands on over its element, whatever the background
    // has there.
    void LayEditPicture(TSkin& skin, const char* element, const char* picture) const;
    void SetMacroCaptions();
    void PlaceLists();
    void OnMacroClick(TSkinButton& element);
    void OnRadioClick(const QString& name);
    void ShowMacroSelect(const QString& name);
    void RebuildMacroPopup();
    void FillFromWorking(bool fullRefresh);
    void ShowOptions();
    void NewMacro();
    void DeleteSelectedMacro();
    void CopyMacro();
    void ExportSelectedMacro();
    void ImportMacroFile();
    QString ChooseMacroFile(bool save, const QString& suggested);
    void StartRenaming();
    void CommitRename();
    void CancelRename();
    void ShowNameColour();
    int SelectedMacro() const;
    bool ReloadIfChanged();

    // The event list.
    void RefreshEventList(int select, bool keepScroll);
    RowSelection CurrentSelection() const;
    void OnRowsChanged(int select);
    void ApplyCommandRules();
    bool AssembleMacro(bool closing);
    void InsertDelayRow(int at, int ms, bool edit);
    void OpenDelayEditor(int row);
    void CloseDelayEditor(bool commit);
    void MoveRows(int direction);
    void DeleteAllRows();
    void OnRowRightClick(int row, QPoint global);
    void SetRecording(bool on, int position);
    void ShowRecordButtons();
    void OnRecorded(const RecordOutcome& outcome);

    // The insert pages.
    void CreateInsertSkins();
    void OnInsertClick(TSkin* skin, TSkinButton* element);
    void OpenInsertPage(int mode);
    void CloseInsertPage();
    void StartInsertRecording();
    void InsertPageOk();
    void InsertPageCancel();
    void ShowInsertPageControls();

    // MacroListView: the store keeps the name list in step.
    int ItemCount() const override;
    void SetItems(const QStringList& names) override;
    void AppendItem(const QString& text) override;
    void SetItemText(int index, const QString& text) override;
    void RemoveItem(int index) override;
    int SelectedIndex() const override;
    void SelectItem(int index) override;
    void ShowMacroName(const QString& name) override;
    void RebuildMacroMenu() override;
    void StoreChangedOutside() override;

    QPointer<QWidget> placement_;
    Widgets& widgets_;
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

    TSkinnedList* macroList_ = nullptr;
    TSkinnedList* eventList_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* delayEdit_ = nullptr;
    QLineEdit* repeatEdit_ = nullptr;
    QLineEdit* fixedDelayEdit_ = nullptr;
    QLineEdit* fixedDelay1Edit_ = nullptr;
    QLineEdit* insertDelayEdit_ = nullptr;
    std::unique_ptr<QMenu> macroMenu_;
    std::unique_ptr<QMenu> editMenu_;
    std::unique_ptr<QMenu> insertMenu_;
    std::vector<EventRow> rows_;
    CommandStates commands_;
    bool renaming_ = false;
    int renameFrom_ = -1;
    int delayRow_ = -1;
    bool storeChanged_ = false;
    bool filling_ = false;
    bool quietSelect_ = false;
    bool captureWanted_ = false;

    std::unique_ptr<TSkin> insertSkins_[2];
    int insertPage_ = -1;
    int insertMode_ = 1;
    MacroRecord insertSettings_{};
    struct InsertSnapshot {
        bool taken = false;
        MacroRecord record{};
        int top = 0;
        int current = -1;
        int count = 0;
    } snapshot_;
};

}  // namespace z310
