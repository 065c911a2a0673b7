// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The macro manager and the macro selection of the setup window: the macro list, the macro
// commands, renaming and the options.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "base/plain_message.h"
#include "lang/language.h"
#include "lang/own_texts.h"
#include "macro/key_function_text.h"
#include "macro_ui/macro_lists.h"
#include "macro_ui/setup_window.h"
#include "platform/key_codes.h"
#include "skin/file_dialog.h"
#include "skin/skin.h"
#include "skin/skin_scroll_bar.h"
#include "widgets/skin_accessible.h"
#include "widgets/widgets.h"

namespace z310 {

namespace {

// Builds and drives the macro parts of the setup window in two modes. The macro select mode shows
// only the repeat options and the repeat edit. The manager mode adds the macro and event lists,
// the delay and record-place options, the name edit, the row and insert menus and the insert
// pages. Edits write straight into the working record and, when a macro is selected, call
// AssembleMacro to store it; FillFromWorking goes the other way, rebuilding rows and controls with
// filling_ set so the edits' callbacks don't write back. Renaming and the in-place delay editor
// end by keys, by focus loss or by a right click seen through an application-wide filter, and a
// held right button means discard.
constexpr uint32_t kCaptionColour = 0xFFFFFF;
constexpr int kAlignLeft = -1;
constexpr int kCaptionSize = 10;
constexpr int kListFontSize = 9;
constexpr uint32_t kToggleNormal = 0x808080, kToggleOver = 0xC0C0C0, kToggleDown = 0xFFFFFF,
                   kToggleDisabled = 0x4B4B4B;
// Ranges the numeric edits clamp to; 255 is also the largest value the one-byte kTimes field
// holds.
constexpr int kMinRepeat = 1, kMaxRepeat = 255;
constexpr int kMinFixedDelay = 1, kMaxFixedDelay = 1000;
constexpr int kNameFuchsia = 0xFF00FF;

struct Caption {
    const char* element;
    int text;  // -1: the literal "ms"
};
// Captions for the manager mode; kSelectCaptions takes their place in the select mode.
constexpr Caption kManagerCaptions[] = {
    {"Caption Macro Select", 185},
    {"Caption Macro Name", 158},
    {"Caption Macro Data", 159},
    {"Caption Edit Times", 163},
    {"Caption BUTTON_LoopTimes_Until_Press", 164},
    {"Caption BUTTON_LoopTimes_Until_Release", 165},
    {"Caption Delay Time", 186},
    {"Caption Delay On", 160},
    {"Caption Delay Off", 161},
    {"Caption Delay Fixed", 162},
    {"Caption Edit Delay", -1},
    {"Caption Record Mode", 187},
    {"Caption Record Before", 142},
    {"Caption Record After", 143},
    {"Caption Key SeqEx NO", 188},
    {"Caption Key SeqEx Device", 189},
    {"Caption Key SeqEx Action", 190},
    {"Caption Key SeqEx Key", 191},
    {"Caption Insert Option", 184},
};
constexpr Caption kSelectCaptions[] = {
    {"Caption Macro Select", 193},
    {"Caption Repeat Times", 163},
    {"Caption Repeat Always", 164},
    {"Caption Repeat Break", 165},
};

// Radio groups: element names and what each one stands for.
const char* const kLoopNames[] = {"BUTTON_LoopTimes", "BUTTON_LoopTimes_Until_Press",
                                  "BUTTON_LoopTimes_Until_Release"};
// Repeat buttons of the select mode, in the same order as kLoopNames, so one index means the same
// repeat mode in both.
const char* const kSelectRepeatNames[] = {"Repeat Times", "Repeat Always", "Repeat Break"};
const char* const kDelayNames[] = {"BUTTON_Delay_ON", "BUTTON_Delay_OFF", "BUTTON_Delay_ON_FIXED"};
// Values each delay radio button writes over the two low option bits, in the order of kDelayNames.
constexpr uint8_t kDelayOptions[] = {MacroRecord::kRecordDelays, 0,
                                     MacroRecord::kRecordDelays | MacroRecord::kFixedDelayOption};
const char* const kRecordPlaceNames[] = {"Record Before", "Record After"};
// Group ids passed to MakeCheckButtons; the buttons given one id form one radio group.
enum Group : int { kGroupLoop = 1, kGroupDelay = 2, kGroupPlace = 3 };

// Skin elements that give each event list column its position and width; they are hidden once
// read.
const char* const kColumnElements[] = {
    "BUTTON_List_key_sequence_ex_No", "BUTTON_List_key_sequence_ex_Device",
    "BUTTON_List_key_sequence_ex_Action", "BUTTON_List_key_sequence_ex_Key"};

QStringList Names(const char* const* names, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << QLatin1String(names[i]);
    return list;
}

// Runs a key handler before an edit sees the key.
class KeyHook final : public QObject {
public:
    KeyHook(QObject* parent, std::function<bool(int key)> onKey)
        : QObject(parent), onKey_(std::move(onKey)) {}

protected:
    // Events other than key presses always pass; for a key press the handler's result decides, and
    // true keeps the key from the edit.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        return onKey_(static_cast<QKeyEvent*>(event)->key());
    }

private:
    std::function<bool(int key)> onKey_;
};

// Presses of the right button anywhere in the application, for the window to act on those
// that land in it.
class RightClickHook final : public QObject {
public:
    RightClickHook(QWidget* window, std::function<void(QWidget* target)> onPress)
        : QObject(window), window_(window), onPress_(std::move(onPress)) {}

protected:
    // Installed on the application, so it sees presses on every widget; it reports only those
    // whose top-level window is the setup window and never consumes the event, so the click still
    // reaches its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress ||
            static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
            return false;
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == window_) onPress_(target);
        return false;
    }

private:
    QWidget* window_;
    std::function<void(QWidget*)> onPress_;
};

// An edit that loses its focus to a right click is left as by Escape.
bool RightButtonHeld() {
    // Read when an edit finishes: a held right button means the focus was lost to a right click,
    // which discards instead of committing.
    return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
}

QRect ElementRect(const TSkin& skin, const QString& name) {
    const TSkinButton* b = skin.FindButton(name);
    // A missing element gives an empty rect, which PlaceLists treats as no list.
    return b ? b->body.rect.ToQRect() : QRect();
}

}  // namespace

void TFormSetup::CreateMacroControls() {
    macroList_ = new TSkinnedList(TSkinnedList::Content::MacroNames, this);
    eventList_ = new TSkinnedList(TSkinnedList::Content::EventRows, this);
    // List clicks are ignored during a recording, so the macro being recorded stays selected.
    macroList_->onClick = [this](int row) {
        if (row >= 0 && !recorder_.recording) SelectMacro(row);
    };
    macroList_->onDoubleClick = [this](int row) {
        // Double-click renames only in the manager mode, where the name edit is placed.
        if (row >= 0 && mode_ == kSetupMacroManager && !recorder_.recording) StartRenaming();
    };
    QObject::connect(eventList_, &QListWidget::itemSelectionChanged, this, [this] {
        // filling_ suppresses command rule updates while FillFromWorking repopulates the list.
        if (!filling_) ApplyCommandRules();
    });
    eventList_->onRightClick = [this](int row, QPoint global) { OnRowRightClick(row, global); };
    eventList_->onDoubleClick = [this](int row) {
        // Only a double-click on a delay row opens the delay editor; other rows and the empty area
        // do nothing.
        if (row >= 0 && row < static_cast<int>(rows_.size()) &&
            rows_[static_cast<size_t>(row)].kind == kKindDelay)
            RunRowCommand(RowCommand::EditDelay);
    };

    // Makes an edit that clamps its text to the range on each change and passes the clamped value
    // on, except while filling_ is set, so FillFromWorking's setText doesn't write back into the
    // record.
    auto numberEdit = [this](int minimum, int maximum, std::function<void(int)> onValue) {
        QLineEdit* edit =
            widgets_.CreateEdit(this, true, [this, minimum, maximum, onValue](QLineEdit* e) {
                const int value = ClampEditNumber(e, minimum, maximum);
                if (onValue && !filling_) onValue(value);
            });
        if (edit) edit->setContextMenuPolicy(Qt::NoContextMenu);
        return edit;
    };
    // The repeat count goes into the kTimes byte and is stored at once only in the manager mode
    // with a macro selected.
    repeatEdit_ = numberEdit(kMinRepeat, kMaxRepeat, [this](int value) {
        Working().head[MacroRecord::kTimes] = static_cast<uint8_t>(value);
        if (SelectedMacro() >= 0 && mode_ == kSetupMacroManager) AssembleMacro(false);
    });
    fixedDelayEdit_ = numberEdit(kMinFixedDelay, kMaxFixedDelay, [this](int value) {
        Working().SetFixedDelay(value);
        if (SelectedMacro() >= 0) AssembleMacro(false);
    });
    // Writes insertSettings_, not the macro's own fixed delay.
    fixedDelay1Edit_ = numberEdit(kMinFixedDelay, kMaxFixedDelay, [this](int value) {
        insertSettings_.SetFixedDelay(value);
        // A running insert recording reads its options from the working record.
        if (snapshot_.taken) Working().SetFixedDelay(value);
    });
    // No callback, because the insert delay is read only when Ok is pressed.
    insertDelayEdit_ = numberEdit(kMinFixedDelay, kMaxFixedDelay, {});
    if (insertDelayEdit_) insertDelayEdit_->setText(QStringLiteral("20"));

    nameEdit_ = widgets_.CreateEdit(this, false, {});
    if (nameEdit_) {
        nameEdit_->setMaxLength(MacroRecord::kMaxNameChars);
        nameEdit_->setContextMenuPolicy(Qt::NoContextMenu);
        // textChanged fires both for typing and for setText, so the clash colour follows names set
        // by code too; textEdited fires only for typing and starts a rename, remembering the
        // selected macro.
        QObject::connect(nameEdit_, &QLineEdit::textChanged, this, [this] { ShowNameColour(); });
        QObject::connect(nameEdit_, &QLineEdit::textEdited, this, [this] {
            if (!renaming_) {
                renaming_ = true;
                renameFrom_ = SelectedMacro();
            }
        });
        // Focus loss ends a rename: it is committed normally, and discarded when a right click
        // took the focus.
        QObject::connect(nameEdit_, &QLineEdit::editingFinished, this, [this] {
            if (!renaming_) return;
            if (RightButtonHeld())
                CancelRename();
            else
                CommitRename();
        });
        // Escape and Enter are swallowed only during a rename; otherwise the edit handles them
        // itself.
        nameEdit_->installEventFilter(new KeyHook(nameEdit_, [this](int key) {
            if (!renaming_) return false;
            if (key == Qt::Key_Escape) {
                CancelRename();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommitRename();
                return true;
            }
            return false;
        }));
    }
    // In-place edit for a delay row's value; delayRow_ >= 0 marks it as open.
    delayEdit_ = new QLineEdit(this);
    delayEdit_->setContextMenuPolicy(Qt::NoContextMenu);
    delayEdit_->setFrame(false);
    QObject::connect(delayEdit_, &QLineEdit::editingFinished, this, [this] {
        if (delayRow_ >= 0) CloseDelayEditor(!RightButtonHeld());
    });
    // A right click elsewhere in the window is Escape for the open edit; one on a control
    // that takes the focus has already ended it through the focus loss.
    qApp->installEventFilter(new RightClickHook(this, [this](QWidget* target) {
        // A right click away from the name edit cancels the rename, except during a recording; the
        // delay editor is closed without keeping its value.
        if (renaming_ && !recorder_.recording && target != nameEdit_) CancelRename();
        if (delayRow_ >= 0 && target != delayEdit_) CloseDelayEditor(false);
    }));
    delayEdit_->installEventFilter(new KeyHook(delayEdit_, [this](int key) {
        // Return and Enter commit the delay and Escape discards it; the key is consumed in all
        // three cases.
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            CloseDelayEditor(key != Qt::Key_Escape);
            return true;
        }
        return false;
    }));

    macroMenu_ = std::make_unique<QMenu>(this);
    editMenu_ = std::make_unique<QMenu>(this);
    const struct {
        RowCommand command;
        int text;
    } rowCommands[] = {
        {RowCommand::StartRecordBefore, 142}, {RowCommand::StartRecordAfter, 143},
        {RowCommand::InsertDelayBefore, 196}, {RowCommand::InsertDelayAfter, 197},
        {RowCommand::EditDelay, 146},         {RowCommand::Delete, 147},
    };
    // Actions are created without text; the command is the action data and the language index is a
    // property, so SetMacroCaptions can set and later redo the texts.
    for (const auto& c : rowCommands) {
        QAction* a = editMenu_->addAction(QString());
        a->setData(static_cast<int>(c.command));
        a->setProperty("text index", c.text);
    }
    insertMenu_ = std::make_unique<QMenu>(this);
    // Each insert menu action carries its insert mode 0..3 as data.
    for (int mode = 0; mode < 4; ++mode) insertMenu_->addAction(QString())->setData(mode);
    HideMacroControls();
}

void TFormSetup::HideMacroControls() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{macroList_, eventList_, nameEdit_, delayEdit_, repeatEdit_,
                                         fixedDelayEdit_, fixedDelay1Edit_, insertDelayEdit_})
        if (w) w->hide();
    // Marks the delay editor as closed, since it was hidden here without going through
    // CloseDelayEditor.
    delayRow_ = -1;
}

void TFormSetup::LayEditPicture(TSkin& skin, const char* element, const char* picture) const {
    const QString file = QLatin1String(picture);
    // The same picture serves all four states of the element.
    skin.SetButtonPictures(QLatin1String(element), widgets_.SkinFolder(), file, file, file, file,
                           false);
}

void TFormSetup::SetUpMacroPage() {
    TSkin& skin = *skin_;
    SetMacroCaptions();
    LayEditPicture(skin, "Edit_Times", "Macro_RepeatEdit.bmp");
    LayEditPicture(skin, "Edit_Fixed_Delay", "Macro_DelayEdit.bmp");
    auto place = [this](TSkin* s, const char* element, QWidget* control) {
        if (control) widgets_.PlaceOnElement(s, QLatin1String(element), control, false);
    };
    // The select mode has only the repeat group and edit; everything after this is manager-only.
    if (mode_ == kSetupMacroSelect) {
        skin.MakeCheckButtons(Names(kSelectRepeatNames, 3), kGroupLoop);
        place(skin_.get(), "Edit_Times", repeatEdit_);
        return;
    }
    skin.MakeCheckButtons(Names(kLoopNames, 3), kGroupLoop);
    skin.MakeCheckButtons(Names(kDelayNames, 3), kGroupDelay);
    skin.MakeCheckButtons(Names(kRecordPlaceNames, 2), kGroupPlace);
    skin.MakeCheckButton(QStringLiteral("BUTTON_Start_Record"), -1, false);
    skin.MakeCheckButton(QStringLiteral("BUTTON_Delay_ON_OFF"), -1, false);
    skin.MakeCheckButton(QStringLiteral("Macro_Item_Insert"), -1, false);
    place(skin_.get(), "Edit_Times", repeatEdit_);
    place(skin_.get(), "Edit_Fixed_Delay", fixedDelayEdit_);
    if (nameEdit_)
        widgets_.PlaceOnElement(skin_.get(), QStringLiteral("Edit_Macro_Name"), nameEdit_, false);
    PlaceLists();
    // Insert skins are made after the main skin is set up, because they are placed at its Page
    // Insert Option element.
    CreateInsertSkins();
    ShowRecordButtons();
}

void TFormSetup::SetMacroCaptions() {
    TSkin& skin = *skin_;
    auto captions = [&skin](const auto& table) {
        for (const Caption& c : table)
            skin.SetCaptionFont(QLatin1String(c.element),
                                c.text < 0 ? QStringLiteral("ms") : LanguageText(c.text),
                                kAlignLeft, kCaptionSize, kCaptionColour, kFontBold);
    };
    if (mode_ == kSetupMacroSelect)
        captions(kSelectCaptions);
    else
        captions(kManagerCaptions);
    // Menu texts are set from the language on every call, so a language change also reaches the
    // row and insert menus.
    for (QAction* a : editMenu_->actions())
        a->setText(MenuCaptionOf(LanguageText(a->property("text index").toInt())));
    // Indexed by insert mode; these are the same indices as the first four row commands.
    constexpr int kInsertModeTexts[] = {142, 143, 196, 197};
    const QList<QAction*> modes = insertMenu_->actions();
    for (int i = 0; i < modes.size(); ++i)
        modes[i]->setText(MenuCaptionOf(LanguageText(kInsertModeTexts[i])));
}

void TFormSetup::PlaceLists() {
    TSkin& skin = *skin_;
    const QRect names = ElementRect(skin, QStringLiteral("BUTTON_List_MacroName"));
    const QRect events = ElementRect(skin, QStringLiteral("BUTTON_List_key_sequence_ex"));
    QFont font = this->font();
    font.setPointSize(kListFontSize);
    auto set = [&](TSkinnedList* list, const QRect& r, const QString& element) {
        // A list whose element is missing stays hidden.
        if (r.isEmpty()) return;
        if (const TSkinButton* b = skin.FindButton(element))
            list->setAccessibleName(SkinElementName(skin, *b));
        // The skin element under the list is disabled so it doesn't react to clicks meant for the
        // list.
        skin.SetEnabled(element, false);
        list->SetFocusColour(skin.FocusMarkColour());
        SkinListBoxScrollBars(list);
        list->setFont(font);
        // Element rects are in skin image coordinates, so the image's position in the window is
        // added.
        list->setGeometry(r.translated(image_->pos()));
        // The list is painted over a copy of the skin picture area it covers.
        list->SetBackground(CopyOfArea(skin.NormalPicture(), r));
        list->show();
    };
    const QRect itemHeight = ElementRect(skin, QStringLiteral("BUTTON_List_MacroName ItemHeight"));
    macroList_->SetRowHeight(itemHeight.height());
    set(macroList_, names, QStringLiteral("BUTTON_List_MacroName"));
    EventColumns columns;
    int* fields[][2] = {{&columns.numberLeft, &columns.numberWidth},
                        {&columns.deviceLeft, &columns.deviceWidth},
                        {&columns.actionLeft, &columns.actionWidth},
                        {&columns.keyLeft, &columns.keyWidth}};
    int rowHeight = 0;
    // Column left edges are stored relative to the event list; for example, a list at x 40 and a
    // key column at x 200 give keyLeft 160. The row height comes from the last column element.
    for (int i = 0; i < 4; ++i) {
        const QString element = QLatin1String(kColumnElements[i]);
        const QRect r = ElementRect(skin, element);
        skin.SetVisible(element, false);
        *fields[i][0] = r.left() - events.left();
        *fields[i][1] = r.width();
        rowHeight = r.height();
    }
    eventList_->SetColumns(columns);
    // 16 is used when the column elements give no height.
    eventList_->SetRowHeight(rowHeight > 0 ? rowHeight : 16);
    set(eventList_, events, QStringLiteral("BUTTON_List_key_sequence_ex"));
}

void TFormSetup::OnMacroClick(TSkinButton& element) {
    const QString& name = element.name;
    using Handler = void (TFormSetup::*)();
    static const struct {
        const char* element;
        Handler handler;
    } kCommands[] = {
        {"BUTTON_New", &TFormSetup::NewMacro},
        {"BUTTON_Delete", &TFormSetup::DeleteSelectedMacro},
        {"BUTTON_Copy", &TFormSetup::CopyMacro},
        {"BUTTON_ExportMacro", &TFormSetup::ExportSelectedMacro},
        {"BUTTON_ImportMacro", &TFormSetup::ImportMacroFile},
        {"Macro_Item_Delete_All", &TFormSetup::DeleteAllRows},
    };
    // Command buttons are looked up in the table above; names that don't match go on to the checks
    // below and finally to the radio groups.
    for (const auto& c : kCommands)
        if (name == QLatin1String(c.element)) {
            (this->*c.handler)();
            return;
        }
    if (name == QLatin1String("Macro_Select") || name == QLatin1String("Macro Select")) {
        // No menu is shown when it has no entries.
        if (!macroMenu_->actions().isEmpty())
            widgets_.ShowMenu(*macroMenu_, *skin_, element, [this](int index) {
                // The chosen index is checked against the store's current count before use.
                if (!skin_ || index < 0 || index >= TheMacroStore().Count()) return;
                ShowMacroName(MacroName(TheMacroStore().records[static_cast<size_t>(index)]));
                SelectMacro(index);
            });
        return;
    }
    if (name == QLatin1String("BUTTON_Start_Record") ||
        name == QLatin1String("BUTTON_Record_Start") ||
        name == QLatin1String("BUTTON_Record_Stop")) {
        SetRecording(!recorder_.recording, -1);
        return;
    }
    if (name == QLatin1String("Insert_Delay")) return RunRowCommand(RowCommand::InsertDelayBefore);
    if (name == QLatin1String("Macro_Item_Delete")) return RunRowCommand(RowCommand::Delete);
    if (name == QLatin1String("Macro_Item_Up")) return MoveRows(-1);
    if (name == QLatin1String("Macro_Item_Down")) return MoveRows(1);
    if (name == QLatin1String("Macro_Item_Insert")) {
        // Checking the insert button reopens the last insert mode; unchecking it acts as Cancel
        // and restores any snapshot.
        if (element.checked)
            OpenInsertPage(insertMode_);
        else
            InsertPageCancel();
        return;
    }
    OnRadioClick(name);
}

void TFormSetup::OnRadioClick(const QString& name) {
    MacroRecord& w = Working();
    const char* const* loop = mode_ == kSetupMacroSelect ? kSelectRepeatNames : kLoopNames;
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(loop[i])) {
            SetRepeatMode(w, i);
            // In the select mode the repeat choice stays in the working record without being
            // reassembled.
            if (mode_ == kSetupMacroManager && SelectedMacro() >= 0) AssembleMacro(false);
            return;
        }
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(kDelayNames[i])) {
            uint8_t& options = w.head[MacroRecord::kRecordOptions];
            options = static_cast<uint8_t>((options & ~0x03) | kDelayOptions[i]);
            if (SelectedMacro() >= 0) AssembleMacro(false);
            return;
        }
    for (int i = 0; i < 2; ++i)
        if (name == QLatin1String(kRecordPlaceNames[i])) {
            uint8_t& options = w.head[MacroRecord::kRecordOptions];
            // Record after sets kRecordAfter; record before clears it.
            options = static_cast<uint8_t>(i ? options | MacroRecord::kRecordAfter
                                             : options & ~MacroRecord::kRecordAfter);
            if (SelectedMacro() >= 0) AssembleMacro(false);
            return;
        }
}

void TFormSetup::ShowOptions() {
    if (!skin_) return;
    const MacroRecord& w = Working();
    TSkin& skin = *skin_;
    const char* const* loop = mode_ == kSetupMacroSelect ? kSelectRepeatNames : kLoopNames;
    // RepeatModeOf gives an index in the same order as both name tables.
    skin.SetChecked(QLatin1String(loop[RepeatModeOf(w)]), true);
    if (mode_ == kSetupMacroSelect) return;
    const uint8_t options = w.head[MacroRecord::kRecordOptions];
    // Same mapping as on the insert page: no delays gives OFF (1), fixed delay gives 2, otherwise
    // ON (0).
    const int delay = !(options & MacroRecord::kRecordDelays)      ? 1
                      : (options & MacroRecord::kFixedDelayOption) ? 2
                                                                   : 0;
    skin.SetChecked(QLatin1String(kDelayNames[delay]), true);
    skin.SetChecked(QLatin1String(kRecordPlaceNames[(options & MacroRecord::kRecordAfter) ? 1 : 0]),
                    true);
}

void TFormSetup::ShowMacroSelect(const QString& name) {
    if (!skin_) return;
    // The select button has a different element name in each mode's skin.
    const QString element = mode_ == kSetupMacroSelect ? QStringLiteral("Macro Select")
                                                       : QStringLiteral("Macro_Select");
    skin_->SetCaptionColors4(element, name, kAlignLeft, kCaptionSize, kFontBold, kToggleDown,
                             kToggleDown, kToggleOver, kToggleDisabled);
}

void TFormSetup::RebuildMacroPopup() {
    macroMenu_->clear();
    const MacroStoreImage& store = TheMacroStore();
    for (int i = 0; i < store.Count(); ++i) {
        QString caption = MacroName(store.records[static_cast<size_t>(i)]);
        // An ampersand is doubled so the menu shows it instead of taking it as a shortcut marker.
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The action data is the store index, which the menu callback in OnMacroClick uses.
        macroMenu_->addAction(caption)->setData(i);
    }
}

int TFormSetup::SelectedMacro() const {
    const int row = macroList_->currentRow();
    // A current row that isn't also selected, or that lies past the store, counts as no selection
    // (-1).
    return row >= 0 && row < TheMacroStore().Count() && macroList_->item(row)->isSelected() ? row
                                                                                            : -1;
}

void TFormSetup::SelectMacro(int index) {
    SelectItem(index);
    // An out-of-range index loads no macro (-1) and clears the list selection.
    LoadWorkingMacro(index >= 0 && index < TheMacroStore().Count() ? index : -1);
    FillFromWorking(true);
}

void TFormSetup::FillFromWorking(bool fullRefresh) {
    MacroRecord& w = Working();
    rows_.clear();
    for (int i = 0; i < w.block.UsedEvents(); ++i) {
        const uint16_t word = w.block.Event(i);
        const std::optional<EventRow> row = RowOfEvent(word);
        // Words that don't decode to a row are skipped, and rows beyond kMaxEventRows are dropped.
        if (!row || static_cast<int>(rows_.size()) >= kMaxEventRows) continue;
        // A delay row in the events turns on kRecordDelays in the working record, so the options
        // match the data.
        if (row->kind == kKindDelay)
            w.head[MacroRecord::kRecordOptions] |= MacroRecord::kRecordDelays;
        rows_.push_back(*row);
    }
    // The last row is made current and the list is scrolled to the end.
    RefreshEventList(static_cast<int>(rows_.size()) - 1, false);
    eventList_->scrollToBottom();
    if (fullRefresh) {
        // filling_ keeps the edits' callbacks from writing these values back.
        filling_ = true;
        if (repeatEdit_)
            repeatEdit_->setText(QString::number(std::max<int>(1, w.head[MacroRecord::kTimes])));
        if (fixedDelayEdit_) fixedDelayEdit_->setText(QString::number(w.FixedDelay()));
        if (fixedDelay1Edit_)
            fixedDelay1Edit_->setText(QString::number(insertSettings_.FixedDelay()));
        filling_ = false;
        const int selected = SelectedMacro();
        ShowMacroName(selected >= 0 ? MacroName(w) : QString());
        ShowOptions();
        ShowInsertPageControls();
    }
    ApplyCommandRules();
}

void TFormSetup::NewMacro() {
    if (!commands_.newMacro) return;
    const QString typed =
        nameEdit_ ? nameEdit_->text().left(MacroRecord::kMaxNameChars) : QString();
    const int previous = SelectedMacro();
    // A name typed into the name edit is used for the new macro only if no macro has it yet.
    const bool typedFree = !typed.isEmpty() && FindMacroByName(typed) < 0;
    // A slot with an empty name is reused before a new one is added.
    int index = FindMacroByName(QString());
    if (index >= 0) {
        NewMacroRecord(Working());
        SetMacroName(index, typedFree ? typed : QString(), true);
    } else {
        index = AddMacro(typedFree ? typed : QString());
    }
    if (index < 0) return;
    RebuildMacroPopup();
    SelectMacro(index);
    StartRenaming();
    // Set after StartRenaming, which stored the new macro, so that cancelling the rename returns
    // to the macro that was selected before.
    renameFrom_ = previous;
}

void TFormSetup::DeleteSelectedMacro() {
    const int selected = SelectedMacro();
    if (selected < 0 ||
        !widgets_.Ask(QStringLiteral("skin_message.ini"), LanguageText(kTextDeleteMacro),
                      LanguageText(kTextMacroManager), EnterAnswer::Cancel))
        return;
    DeleteMacro(selected);
    RebuildMacroPopup();
    // Selects the entry now at the deleted index, or the last one; for example, deleting index 4
    // of 5 leaves 4 macros and selects index 3.
    SelectMacro(macroList_->currentRow() >= 0 && TheMacroStore().Count() > 0
                    ? std::min(selected, TheMacroStore().Count() - 1)
                    : -1);
}

void TFormSetup::CopyMacro() {
    if (!commands_.copyMacro) return;
    QString name;
    // Names Copy-00000, Copy-00001 and so on are tried in turn and the first unused one is taken;
    // if none of the kCapacity names is free, nothing is copied.
    for (int j = 0; j < MacroStoreImage::kCapacity && name.isEmpty(); ++j) {
        const QString candidate = QString::asprintf("Copy-%05d", j);
        if (FindMacroByName(candidate) < 0) name = candidate;
    }
    if (name.isEmpty()) return;
    // Pending edits are assembled first so the copy carries them.
    AssembleMacro(false);
    const MacroRecord copy = Working();
    const int previous = SelectedMacro();
    const int index = AddMacro(QString());
    if (index < 0) return;
    // The copy taken before AddMacro is written back into the working record after it.
    Working() = copy;
    SetMacroName(index, name, true);
    RebuildMacroPopup();
    SelectMacro(index);
    StartRenaming();
    renameFrom_ = previous;
}

QString TFormSetup::ChooseMacroFile(bool save, const QString& suggested) {
    QString path;
    // An assigned macroFileChooser replaces the file dialog.
    if (macroFileChooser) {
        path = macroFileChooser(save, suggested);
    } else {
        FileRequest request;
        request.save = save;
        request.title = LanguageText(save ? kTextExport : kTextImport);
        request.nameFilters = {
            QStringLiteral("%1 (*%2)").arg(QStringLiteral("Macro"), QStringLiteral(".macro"))};
        request.defaultSuffix = QStringLiteral("macro");
        request.fileName = suggested;
        path = ChooseFile(this, request);
    }
    return path;
}

void TFormSetup::ExportSelectedMacro() {
    if (!commands_.exportMacro) return;
    AssembleMacro(false);
    // A macro without events is not exported.
    if (Working().block.EventCount() == 0) return;
    const QString path = ChooseMacroFile(true, MacroName(Working()) + QStringLiteral(".macro"));
    if (path.isEmpty()) return;
    if (!ExportMacro(path)) ShowPlainMessage(OwnLanguageText(OwnText::MacroNotWritten).arg(path));
}

void TFormSetup::ImportMacroFile() {
    // Import is refused outright when the store is at capacity.
    if (!commands_.newMacro || TheMacroStore().Count() >= MacroStoreImage::kCapacity) return;
    const QString path = ChooseMacroFile(false, QString());
    if (path.isEmpty()) return;
    if (!ImportMacro(path)) {
        ShowPlainMessage(OwnLanguageText(OwnText::MacroImportRefused).arg(path));
        return;
    }
    RebuildMacroPopup();
    // Selects whatever row the list has current after the import.
    SelectMacro(macroList_->currentRow());
}

void TFormSetup::StartRenaming() {
    if (!nameEdit_ || mode_ != kSetupMacroManager) return;
    renaming_ = true;
    // The macro being renamed is recorded for CancelRename; NewMacro and CopyMacro overwrite it
    // afterwards.
    renameFrom_ = SelectedMacro();
    nameEdit_->setFocus(Qt::OtherFocusReason);
    nameEdit_->selectAll();
}

void TFormSetup::CommitRename() {
    // A rename is not committed during a recording, and renaming_ then stays set.
    if (!nameEdit_ || recorder_.recording) return;
    renaming_ = false;
    const QString text = nameEdit_->text().left(MacroRecord::kMaxNameChars);
    const int selected = SelectedMacro();
    if (selected < 0) {
        ShowNameColour();
        return;
    }
    const QString own = MacroName(TheMacroStore().records[static_cast<size_t>(selected)]);
    const int holder = text.isEmpty() ? -1 : FindMacroByName(text);
    // Three outcomes: empty text unnames the macro, a free name is given to it, and a name held by
    // another macro selects that macro; when holder equals selected nothing changes.
    if (text.isEmpty()) {
        SetMacroName(selected, QString(), true);
        NameUnnamedMacros(true);
    } else if (holder < 0) {
        SetMacroName(selected, text, true);
    } else if (holder != selected) {
        // The name of another macro selects that macro; an unnamed one was never wanted.
        if (own.isEmpty()) {
            // Deleting shifts the indices after it, so the holder is looked up again by name.
            DeleteMacro(selected);
            SelectMacro(FindMacroByName(text));
        } else {
            SelectMacro(holder);
        }
    }
    RebuildMacroPopup();
    ShowMacroName(MacroName(Working()));
    ApplyCommandRules();
}

void TFormSetup::CancelRename() {
    renaming_ = false;
    const int selected = SelectedMacro();
    // Cancelling doesn't leave an unnamed macro selected: it is deleted.
    if (selected >= 0 && TheMacroStore().records[static_cast<size_t>(selected)].Name().empty()) {
        // renameFrom_ is reused only if it lies before the deleted index, since later indices
        // shift down by one on deletion; otherwise the list's current row is used.
        const int back = renameFrom_ >= 0 && renameFrom_ < selected ? renameFrom_ : -1;
        DeleteMacro(selected);
        RebuildMacroPopup();
        SelectMacro(back >= 0 ? back : macroList_->currentRow());
        return;
    }
    ShowMacroName(selected >= 0 ? MacroName(Working()) : QString());
}

void TFormSetup::ShowNameColour() {
    if (!nameEdit_) return;
    const int holder = nameEdit_->text().isEmpty() ? -1 : FindMacroByName(nameEdit_->text());
    // A name clashes only if another macro holds it; the selected macro's own name does not.
    const bool clash = holder >= 0 && holder != SelectedMacro();
    QPalette pal = nameEdit_->palette();
    pal.setColor(QPalette::Base,
                 clash ? QColor(kNameFuchsia >> 16, (kNameFuchsia >> 8) & 0xFF, kNameFuchsia & 0xFF)
                       : palette().color(QPalette::Base));
    nameEdit_->setPalette(pal);
    nameEdit_->setProperty("name in use", clash);
}

bool TFormSetup::ReloadIfChanged() {
    // Does nothing unless a change was flagged and the window has a skin and is in a macro mode;
    // the flag is cleared before reloading.
    if (!storeChanged_ || !skin_ || !MacroMode()) return false;
    storeChanged_ = false;
    // Open editors, a recording and any snapshot are dropped without restoring, since the reloaded
    // store replaces them.
    if (delayRow_ >= 0) CloseDelayEditor(false);
    if (recorder_.recording) SetRecording(false, -1);
    snapshot_ = InsertSnapshot{};
    CloseInsertPage();
    const QString name = MacroName(Working());
    LoadMacroStore(true);
    RebuildMacroPopup();
    // The macro is found again by name, because its index may differ after reloading; if it is
    // gone, the reloaded working record is shown as is.
    const int found = FindMacroByName(name);
    if (found >= 0) {
        ShowMacroName(name);
        SelectMacro(found);
    } else {
        FillFromWorking(true);
    }
    return true;
}

int TFormSetup::ItemCount() const {
    return macroList_->count();
}

void TFormSetup::SetItems(const QStringList& names) {
    quietSelect_ = true;
    macroList_->clear();
    macroList_->addItems(names);
    quietSelect_ = false;
}

void TFormSetup::AppendItem(const QString& text) {
    macroList_->addItem(text);
}

void TFormSetup::SetItemText(int index, const QString& text) {
    if (QListWidgetItem* item = macroList_->item(index)) item->setText(text);
}

void TFormSetup::RemoveItem(int index) {
    quietSelect_ = true;
    // takeItem hands back ownership, so the removed item is deleted here.
    delete macroList_->takeItem(index);
    quietSelect_ = false;
}

int TFormSetup::SelectedIndex() const {
    return SelectedMacro();
}

void TFormSetup::SelectItem(int index) {
    // The store reloads the working record itself; the list only follows it.
    quietSelect_ = true;
    if (index >= 0 && index < macroList_->count())
        macroList_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    else
        macroList_->clearSelection();
    quietSelect_ = false;
}

void TFormSetup::ShowMacroName(const QString& name) {
    if (nameEdit_ && nameEdit_->text() != name) {
        // renaming_ is restored after setText, so a name shown by code leaves the rename state as
        // it was.
        const bool was = renaming_;
        nameEdit_->setText(name);
        renaming_ = was;
    }
    ShowMacroSelect(name);
}

void TFormSetup::RebuildMacroMenu() {
    RebuildMacroPopup();
}

void TFormSetup::StoreChangedOutside() {
    storeChanged_ = true;
    // While the window is hidden the flag is kept for a later ReloadIfChanged.
    if (isVisible()) ReloadIfChanged();
}

}  // namespace z310
