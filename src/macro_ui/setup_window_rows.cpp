// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The event list of the macro manager: its rows, the row commands, the delay editor, the
// recording and the enable rules.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

#include "lang/language.h"
#include "macro/key_function_text.h"
#include "macro_ui/macro_lists.h"
#include "macro_ui/setup_window.h"
#include "skin/skin.h"
#include "widgets/widgets.h"

namespace z310 {

namespace {

// Delay length in milliseconds given to a row made by the Insert Delay commands, before the delay
// editor opens on it.
constexpr int kInsertedDelayMs = 20;
constexpr int kAlignCentre = 0;
constexpr int kButtonSize = 10;
constexpr uint32_t kButtonNormal = 0x808080, kButtonOver = 0xC0C0C0, kButtonDown = 0xFFFFFF,
                   kButtonDisabled = 0x4B4B4B;

const char* const kMacroButtons[] = {"BUTTON_New",         "BUTTON_Delete",      "BUTTON_Copy",
                                     "BUTTON_ExportMacro", "BUTTON_ImportMacro", "Macro_Select"};
// Skin elements that ApplyCommandRules enables and disables together, all following the options
// flag of the computed command states.
const char* const kOptionElements[] = {"BUTTON_LoopTimes",
                                       "BUTTON_LoopTimes_Until_Press",
                                       "BUTTON_LoopTimes_Until_Release",
                                       "BUTTON_Delay_ON",
                                       "BUTTON_Delay_OFF",
                                       "BUTTON_Delay_ON_FIXED",
                                       "Record Before",
                                       "Record After",
                                       "BUTTON_Delay_ON_OFF"};

}  // namespace

// Gathers the selected indexes in list order plus the current row; a current row at or past the
// end of rows_ is reported as -1, the same as having none.
RowSelection TFormSetup::CurrentSelection() const {
    RowSelection s;
    for (int i = 0; i < eventList_->count(); ++i)
        if (eventList_->item(i)->isSelected()) s.selected.push_back(i);
    s.current = eventList_->currentRow();
    if (s.current >= static_cast<int>(rows_.size())) s.current = -1;
    return s;
}

// filling_ stays raised while the selection is rebuilt, as in RefreshEventList, and the command
// rules are applied once at the end. NoUpdate moves the current row without selecting it, so the
// current row need not be one of rows; indexes with no item are skipped.
void TFormSetup::SelectRows(const std::vector<int>& rows, int current) {
    filling_ = true;
    eventList_->clearSelection();
    if (current >= 0 && current < eventList_->count())
        eventList_->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    for (int r : rows)
        if (QListWidgetItem* item = eventList_->item(r)) item->setSelected(true);
    filling_ = false;
    ApplyCommandRules();
}

// Rebuilds every item from rows_ and stores each row's data under kRowDataRole. A select outside
// the list, such as -1, leaves no current row. The scroll value is read before clear() so
// keepScroll can put the view back where it was.
void TFormSetup::RefreshEventList(int select, bool keepScroll) {
    filling_ = true;
    const int top = eventList_->verticalScrollBar()->value();
    eventList_->clear();
    for (const EventRow& row : rows_) {
        auto* item = new QListWidgetItem(row.text);
        item->setData(kRowDataRole, row.Data());
        eventList_->addItem(item);
    }
    if (select >= 0 && select < eventList_->count())
        eventList_->setCurrentRow(select, QItemSelectionModel::ClearAndSelect);
    if (keepScroll) eventList_->verticalScrollBar()->setValue(top);
    filling_ = false;
}

// Runs after rows_ has been edited. It rebuilds the list, brings the chosen row into view and
// rewrites the working macro from the rows without saving the store. Only then does it re-evaluate
// which commands are enabled.
void TFormSetup::OnRowsChanged(int select) {
    RefreshEventList(select, true);
    if (select >= 0 && select < eventList_->count())
        eventList_->scrollToItem(eventList_->item(select));
    AssembleMacro(false);
    ApplyCommandRules();
}

// Works only in macro manager mode with a skin loaded. The computed states are cached in
// commands_, which RunRowCommand, DeleteAllRows and OnRowRightClick read. Row and macro controls
// are additionally disabled while an insert page is open (insertPage_ >= 0).
void TFormSetup::ApplyCommandRules() {
    if (!skin_ || mode_ != kSetupMacroManager) return;
    const RowSelection s = CurrentSelection();
    CommandInputs in;
    in.macroSelected = SelectedMacro() >= 0;
    in.recording = recorder_.recording;
    in.inserting = insertPage_ >= 0;
    in.insertSkins = insertSkins_[0] && insertSkins_[1];
    in.rows = static_cast<int>(rows_.size());
    in.selection = s;
    // True only when exactly one row is selected and it is a delay. Two selected delay rows give
    // false.
    in.selectedRowIsDelay =
        s.selected.size() == 1 && rows_[static_cast<size_t>(s.selected.front())].kind == kKindDelay;
    in.storedMacros = TheMacroStore().Count();
    // Whether some stored macro carries an empty name.
    in.emptyNamedMacro = FindMacroByName(QString()) >= 0;
    in.selectedMacroNamed = in.macroSelected && !MacroName(Working()).isEmpty();
    commands_ = ComputeCommandStates(in);
    const CommandStates& c = commands_;

    TSkin& skin = *skin_;
    const bool open = !in.inserting;
    skin.SetEnabled(QStringLiteral("Insert_Delay"), c.insertDelay && open);
    skin.SetEnabled(QStringLiteral("Macro_Item_Delete"), c.deleteRows && open);
    skin.SetEnabled(QStringLiteral("Macro_Item_Up"), c.moveUp && open);
    skin.SetEnabled(QStringLiteral("Macro_Item_Down"), c.moveDown && open);
    // Unlike the other row controls, this one stays enabled while inserting is in progress.
    skin.SetEnabled(QStringLiteral("Macro_Item_Insert"), c.insertPage || in.inserting);
    skin.SetEnabled(QStringLiteral("Macro_Item_Delete_All"), c.deleteAll && open);
    skin.SetEnabled(QStringLiteral("BUTTON_New"), c.newMacro);
    skin.SetEnabled(QStringLiteral("BUTTON_ImportMacro"), c.newMacro);
    skin.SetEnabled(QStringLiteral("BUTTON_Delete"), c.deleteMacro && open);
    skin.SetEnabled(QStringLiteral("BUTTON_ExportMacro"), c.exportMacro && open);
    skin.SetEnabled(QStringLiteral("BUTTON_Copy"), c.copyMacro && open);
    skin.SetEnabled(QStringLiteral("Macro_Select"), c.lists && open);
    for (const char* name : kOptionElements) skin.SetEnabled(QLatin1String(name), c.options);
    const bool recordable = in.macroSelected && !in.inserting;
    // Stays enabled throughout a recording, even when no macro is selected or an insert page is
    // open.
    skin.SetEnabled(QStringLiteral("BUTTON_Start_Record"), recordable || in.recording);
    for (QWidget* w : {static_cast<QWidget*>(repeatEdit_), static_cast<QWidget*>(fixedDelayEdit_),
                       static_cast<QWidget*>(nameEdit_)})
        if (w) w->setEnabled(c.options);
    macroList_->setEnabled(c.lists && open);
    // Disabled while the delay editor is open (delayRow_ >= 0). OpenDelayEditor and
    // CloseDelayEditor toggle it in the same way.
    eventList_->setEnabled(c.lists && delayRow_ < 0);

    // Each menu action carries its RowCommand as data. Edit Delay and Delete have their own flags,
    // and every other action follows insertDelay.
    for (QAction* a : editMenu_->actions()) {
        switch (static_cast<RowCommand>(a->data().toInt())) {
            case RowCommand::EditDelay: a->setVisible(c.editDelay); break;
            case RowCommand::Delete: a->setVisible(c.deleteRows); break;
            default: a->setVisible(c.insertDelay); break;
        }
    }
    skin.Flush(false);
}

// Rebuilds the working macro from rows_, passing the repeat edit's number with 1 as the fallback.
// The macro is stored only if assembly succeeds. When closing in macro manager mode, unnamed
// macros are named and the store is saved whatever the assembly result. The return value is false
// when no macro is selected.
bool TFormSetup::AssembleMacro(bool closing) {
    const int selected = SelectedMacro();
    bool ok = false;
    if (selected >= 0 && mode_ >= kSetupMacroManager) {
        ok = AssembleMacroEvents(rows_, EditNumber(repeatEdit_, 1), Working());
        if (ok) StoreWorkingMacro(selected);
    }
    if (closing && mode_ == kSetupMacroManager) {
        NameUnnamedMacros(false);
        SaveMacroStore();
    }
    return ok;
}

// Ignored outside macro manager mode and during a recording. The rules are reapplied first so that
// commands_ matches the current selection.
void TFormSetup::RunRowCommand(RowCommand command) {
    if (mode_ != kSetupMacroManager || recorder_.recording) return;
    ApplyCommandRules();
    const RowSelection s = CurrentSelection();
    const int current = s.current;
    const int count = static_cast<int>(rows_.size());
    switch (command) {
        case RowCommand::StartRecordBefore:
        case RowCommand::StartRecordAfter:
            if (!commands_.insertDelay) return;
            // With 5 rows and current row 2, Before records at 2 and After at 3. With no current
            // row, recording appends at 5.
            SetRecording(true, current < 0                                ? count
                               : command == RowCommand::StartRecordBefore ? current
                                                                          : current + 1);
            return;
        case RowCommand::InsertDelayBefore:
        case RowCommand::InsertDelayAfter:
            if (!commands_.insertDelay) return;
            // With no current row, Before gives -1, which InsertDelayRow clamps to 0, and After
            // gives 0.
            InsertDelayRow(command == RowCommand::InsertDelayBefore ? current : current + 1,
                           kInsertedDelayMs, true);
            return;
        case RowCommand::EditDelay:
            if (commands_.editDelay) OpenDelayEditor(current);
            return;
        case RowCommand::Delete:
            // DeleteSelectedRows returns the row to select afterwards.
            if (commands_.deleteRows) OnRowsChanged(DeleteSelectedRows(rows_, s.selected));
            return;
    }
}

// Does nothing once the list holds kMaxEventRows rows. The position is clamped into 0..size, so -1
// inserts at the top. OnRowsChanged selects the new row before the editor opens on it.
void TFormSetup::InsertDelayRow(int at, int ms, bool edit) {
    if (static_cast<int>(rows_.size()) >= kMaxEventRows) return;
    at = std::clamp(at, 0, static_cast<int>(rows_.size()));
    rows_.insert(rows_.begin() + at, DelayRow(ms));
    OnRowsChanged(at);
    if (edit) OpenDelayEditor(at);
}

void TFormSetup::OpenDelayEditor(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || !delayEdit_) return;
    delayRow_ = row;
    // Scrolling first makes the key column rect that of a visible item. That rect is then mapped
    // from list coordinates into this window's coordinates to place the editor over it.
    eventList_->scrollToItem(eventList_->item(row));
    const QRect r = eventList_->KeyColumnRect(row);
    delayEdit_->setGeometry(QRect(eventList_->mapTo(this, r.topLeft()), r.size()));
    delayEdit_->setText(rows_[static_cast<size_t>(row)].text);
    delayEdit_->show();
    delayEdit_->raise();
    delayEdit_->setFocus(Qt::OtherFocusReason);
    // All text is selected so that typing replaces the old delay.
    delayEdit_->selectAll();
    eventList_->setEnabled(false);
}

void TFormSetup::CloseDelayEditor(bool commit) {
    const int row = delayRow_;
    if (row < 0) return;
    // Cleared before anything else, so a repeated call returns at once.
    delayRow_ = -1;
    const QString text = delayEdit_->text();
    delayEdit_->hide();
    eventList_->setEnabled(true);
    // A cancel, or a row that no longer exists, leaves rows_ untouched. A commit replaces the row
    // with a delay parsed from the editor text.
    if (commit && row < static_cast<int>(rows_.size())) {
        rows_[static_cast<size_t>(row)] = DelayRow(DelayFromEditorText(text));
        RefreshEventList(row, true);
        AssembleMacro(false);
    }
    ApplyCommandRules();
}

void TFormSetup::MoveRows(int direction) {
    RowSelection s = CurrentSelection();
    // MoveSelectedRows shifts rows_ and rewrites the indexes in s in place. False means nothing
    // moved.
    if (!MoveSelectedRows(rows_, s, direction)) return;
    RefreshEventList(-1, true);
    // The list is rebuilt with no selection, then the moved rows are reselected at their new
    // indexes.
    SelectRows(s.selected, s.current);
    if (s.current >= 0) eventList_->scrollToItem(eventList_->item(s.current));
    AssembleMacro(false);
    ApplyCommandRules();
}

void TFormSetup::DeleteAllRows() {
    // Needs the deleteAll state and a confirmed question. OnRowsChanged(-1) then leaves no row
    // selected.
    if (!commands_.deleteAll ||
        !widgets_.Ask(QStringLiteral("skin_message.ini"), LanguageText(kTextDeleteAll),
                      LanguageText(kTextMacroManager), EnterAnswer::Cancel))
        return;
    rows_.clear();
    OnRowsChanged(-1);
}

// The clicked row index is unused. The menu opens at the global point only when some row command
// applies and no recording runs, and a choice without data is ignored.
void TFormSetup::OnRowRightClick(int, QPoint global) {
    ApplyCommandRules();
    if (!commands_.AnyRowCommand() || recorder_.recording) return;
    if (QAction* chosen = editMenu_->exec(global); chosen && chosen->data().isValid())
        RunRowCommand(static_cast<RowCommand>(chosen->data().toInt()));
}

void TFormSetup::SetRecording(bool on, int position) {
    // Asking for the state already in force does nothing.
    if (on == recorder_.recording) return;
    if (on) {
        // Starting without a selected macro shows a hint and redraws the record buttons in their
        // not-recording state.
        if (SelectedMacro() < 0) {
            widgets_.Ask(QStringLiteral("skin_message_hint.ini"), LanguageText(kTextSelectFirst),
                         LanguageText(kTextMacroManager), EnterAnswer::Ok);
            ShowRecordButtons();
            update();
            return;
        }
        // An open delay edit is committed before recording starts.
        if (delayRow_ >= 0) CloseDelayEditor(true);
        // Named before the list is emptied, as naming reselects the macro.
        NameUnnamedMacros(true);
        ShowMacroName(MacroName(Working()));
        recorder_.recording = true;
        recorder_.insertPosition = position;
        // A negative position replaces the macro: the block is reset to the default and all rows
        // are cleared. Otherwise the rows stay and recording inserts at insertPosition.
        if (position < 0) {
            Working().block = kMacroDefaultBlock;
            rows_.clear();
            RefreshEventList(-1, false);
        }
        ShowRecordButtons();
        ApplyCommandRules();
        // Keyboard capture starts only after the recording state and buttons are set.
        SetKeyboardCapture(true);
        return;
    }
    recorder_.recording = false;
    SetKeyboardCapture(false);
    // Scroll position and current row are saved, because reloading the macro rebuilds the list.
    const int top = eventList_->verticalScrollBar()->value();
    const int current = eventList_->currentRow();
    // A recording that gave no row leaves the stored macro as it was.
    if (!rows_.empty()) AssembleMacro(false);
    // Reloads the stored macro into the working copy and the fields. The list therefore shows what
    // was stored, which is the previous macro if nothing was recorded or assembly failed.
    LoadWorkingMacro(SelectedMacro());
    FillFromWorking(false);
    RefreshEventList(current, false);
    eventList_->verticalScrollBar()->setValue(top);
    ShowRecordButtons();
    ShowInsertPageControls();
    ApplyCommandRules();
}

void TFormSetup::ShowRecordButtons() {
    const QString caption = LanguageText(recorder_.recording ? kTextStop : kTextStart);
    // Updates the main skin and the first insert-page skin, skipping either when absent.
    for (TSkin* skin : {skin_.get(), insertSkins_[0].get()}) {
        if (!skin) continue;
        skin->SetCaptionColors4(QStringLiteral("BUTTON_Start_Record"), caption, kAlignCentre,
                                kButtonSize, kFontBold, kButtonNormal, kButtonOver, kButtonDown,
                                kButtonDisabled);
        skin->SetChecked(QStringLiteral("BUTTON_Start_Record"), recorder_.recording);
        skin->Flush(false);
    }
}

void TFormSetup::OnRecorded(const RecordOutcome& outcome) {
    if (outcome.rowsChanged) {
        // An appended row scrolls to the bottom. An inserted row keeps the scroll position and
        // centres the selected row.
        RefreshEventList(outcome.selectRow, !outcome.appended);
        if (outcome.appended)
            eventList_->scrollToBottom();
        else if (QListWidgetItem* item = eventList_->item(outcome.selectRow))
            eventList_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
        ShowInsertPageControls();
    }
    if (outcome.stop) SetRecording(false, -1);
}

}  // namespace z310
