// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro_ui/setup_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "lang/language.h"
#include "macro/key_function_text.h"
#include "macro_ui/macro_lists.h"
#include "platform/key_codes.h"
#include "skin/modal.h"
#include "skin/skin.h"
#include "skin/skin_focus.h"
#include "widgets/widgets.h"

namespace z310 {

namespace {

// Passed to SetCaptionColors4 in this order (normal, over, down, disabled) for the Ok and Cancel
// captions.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kAlignCentre = 0;
constexpr int kTitleSize = 16;
constexpr int kButtonSize = 10;
constexpr uint32_t kButtonNormal = 0x808080, kButtonOver = 0xC0C0C0, kButtonDown = 0xFFFFFF,
                   kButtonDisabled = 0x4B4B4B;

}  // namespace

// Reads the trimmed text as an int. A null edit, an empty text, a text such as "12a", or a number
// outside int range gives fallback; " 42 " gives 42.
int EditNumber(const QLineEdit* edit, int fallback) {
    if (!edit) return fallback;
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The text is read as a 64-bit number, so a huge entry is clamped instead of failing. With minimum
// 1 and maximum M, "abc" becomes 1, "0" becomes 1 and "99999999999" becomes M.
int ClampEditNumber(QLineEdit* edit, int minimum, int maximum) {
    if (!edit) return minimum;
    bool ok = false;
    const qlonglong read = edit->text().trimmed().toLongLong(&ok);
    const int value = !ok              ? minimum
                      : read < minimum ? minimum
                      : read > maximum ? maximum
                                       : static_cast<int>(read);
    const QString text = QString::number(value);
    // The edit is rewritten only when its text differs from the canonical number: "5" is left
    // alone, but " 05" becomes "5".
    if (edit->text() != text) edit->setText(text);
    return value;
}

// The controls are built once here and start hidden, and each RunSetupDialog reuses them.
// insertSettings_ is filled by NewMacroRecord before any dialog opens.
TFormSetup::TFormSetup(QWidget* placement, Widgets& widgets)
    : QDialog(placement, Qt::Dialog | Qt::FramelessWindowHint),
      placement_(placement),
      widgets_(widgets),
      image_(new TSkinImage(this)) {
    image_->move(0, 0);
    CreateControls();
    CreateMacroControls();
    NewMacroRecord(insertSettings_);
}

// Turns the recorder's capture off and takes the application-wide filter out again if the dialog
// still had it in.
TFormSetup::~TFormSetup() {
    SetKeyboardCapture(false);
}

// In the macro modes the edited record is the store's working macro, reached with the namespace
// name because this member shares its name. In the other modes it is working_.
const MacroRecord& TFormSetup::WorkingMacro() const {
    return MacroMode() ? z310::WorkingMacro() : working_;
}

MacroRecord& TFormSetup::Working() {
    return MacroMode() ? z310::WorkingMacro() : working_;
}

void TFormSetup::CreateControls() {
    keyEdit_ = widgets_.CreateEdit(this, false, {});
    // Speed is forced into 1..kMaxValue through the callback CreateEdit is given.
    speedEdit_ = widgets_.CreateEdit(
        this, true, [](QLineEdit* e) { ClampEditNumber(e, 1, FunctionState::kMaxValue); });
    timesEdit_ = widgets_.CreateEdit(
        this, true, [](QLineEdit* e) { ClampEditNumber(e, 0, FunctionState::kMaxValue); });
    if (keyEdit_) {
        // The captured key is the only way in; no caret, no context menu.
        keyEdit_->setReadOnly(true);
        keyEdit_->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // The number edits lose their context menu as well, but they stay editable.
    for (QLineEdit* e : {speedEdit_, timesEdit_})
        if (e) e->setContextMenuPolicy(Qt::NoContextMenu);
    // Each page setup places and shows only the edits its mode uses.
    HideControls();
}

void TFormSetup::HideControls() {
    for (QLineEdit* e : {keyEdit_, speedEdit_, timesEdit_})
        if (e) e->hide();
}

int TFormSetup::RunSetupDialog(const QString& skinFile, int mode, MacroRecord& record) {
    // A mode outside kSetupShortcut..kSetupMacroSelect returns kResultCancel at once, leaving
    // record untouched and showing nothing.
    if (mode < kSetupShortcut || mode > kSetupMacroSelect) return kResultCancel;
    mode_ = mode;
    HideControls();
    HideMacroControls();
    // In the macro modes the record goes into the store's working macro. The state of an earlier
    // opening is reset: insert snapshot, recorder flags, insert page, renaming and the delay
    // editor row.
    if (MacroMode()) {
        z310::WorkingMacro() = record;
        snapshot_ = InsertSnapshot{};
        recorder_.recording = recorder_.inserting = false;
        insertPage_ = -1;
        renaming_ = false;
        delayRow_ = -1;
    } else {
        working_ = record;
    }
    // Skins left from the previous opening are destroyed before the new skin is built on the same
    // image. Its clicks come back through OnSkinClick.
    DestroySkin(skin_);
    for (auto& page : insertSkins_) DestroySkin(page);
    skin_ = CreateSkinOnImage(
        widgets_.SkinFolder(), skinFile, this, image_,
        [this](TSkin* skin, TSkinButton* element) { OnSkinClick(skin, element); }, 0, 0);
    int result = kResultCancel;
    // If the skin does not load, show stays false, nothing is shown and the result stays
    // kResultCancel.
    bool show = skin_ != nullptr;
    if (skin_) {
        if (!fontFace_.isEmpty()) skin_->SetSkinFont(fontFace_, charset_, false);
        Place();
        SetCommonCaptions();
        // Capture starts off on every page; only the shortcut and keyboard-fire pages switch it on
        // again below.
        SetKeyboardCapture(false);
        if (MacroMode()) {
            SetUpMacroPage();
            LoadMacroStore(true);
            storeChanged_ = false;
            // The macro selection opens only when the store holds at least one macro. With an
            // empty store, the dialog returns kResultCancel without showing.
            show = mode_ != kSetupMacroSelect || TheMacroStore().Count() > 0;
            if (show) {
                RebuildMacroPopup();
                // If the working macro's name is in the store, that macro is selected. Otherwise
                // the page is filled from the working record itself.
                const int found = FindMacroByName(MacroName(z310::WorkingMacro()));
                if (found >= 0) {
                    ShowMacroName(MacroName(z310::WorkingMacro()));
                    SelectMacro(found);
                } else {
                    FillFromWorking(true);
                }
            }
        } else {
            SetUpFunctionPage();
            if (mode_ == kSetupShortcut || mode_ == kSetupKeyboardFire) SetKeyboardCapture(true);
        }
    }
    if (show) {
        skin_->ResetMouse();
        skin_->Flush(true);
        result = ExecModal(*this);
    }
    // This clean-up runs after every opening, whatever the result and even when nothing was shown.
    // It leaves no capture, recording, hosted control or skin behind.
    SetKeyboardCapture(false);
    recorder_.recording = recorder_.inserting = false;
    HideControls();
    HideMacroControls();
    for (auto& page : insertSkins_) DestroySkin(page);
    insertPage_ = -1;
    DestroySkin(skin_);
    // record is replaced only on kResultOk. Working() picks the store's working macro in the macro
    // modes.
    if (result == kResultOk) record = Working();
    return result;
}

void TFormSetup::SetUiFont(const QString& face, int charset) {
    fontFace_ = face;
    charset_ = charset;
}

void TFormSetup::Place() {
    skin_->CentreOver(placement_, kWhite);
}

// In the macro manager the Ok button reads Save; everywhere else it reads Ok.
void TFormSetup::SetCommonCaptions() {
    const struct {
        const char* name;
        int text;
    } buttons[] = {{"Ok", mode_ == kSetupMacroManager ? kTextSave : kTextOk},
                   {"Cancel", kTextCancel}};
    for (const auto& b : buttons)
        skin_->SetCaptionColors4(QLatin1String(b.name), LanguageText(b.text), kAlignCentre,
                                 kButtonSize, kFontBold, kButtonNormal, kButtonOver, kButtonDown,
                                 kButtonDisabled);
    // "Combo Key", "Mouse click", "Keyboard keys", "Macro manager", "Select a macro"
    constexpr int kTitles[] = {19, 18, 17, 54, 55};
    // kTitles has one entry per mode and is indexed by mode_ directly.
    skin_->SetCaptionFont(QStringLiteral("Caption Title"), LanguageText(kTitles[mode_]),
                          kAlignCentre, kTitleSize, kWhite, kFontBold);
}

void TFormSetup::OnSkinClick(TSkin*, TSkinButton* element) {
    if (!element) return;
    const QString& name = element->name;
    // Any click other than BUTTON_New ends a running rename first. Macro_Select throws the new
    // name away; every other element keeps it.
    if (MacroMode() && renaming_ && name != QLatin1String("BUTTON_New")) {
        // A click elsewhere ends the renaming; the macro selector drops it.
        if (name == QLatin1String("Macro_Select"))
            CancelRename();
        else
            CommitRename();
    }
    if (name == QLatin1String("Ok")) {
        // The dialog closes either way. It closes with kResultOk only when AssembleRecord accepts
        // the controls' values, so a rejected entry ends as a cancel.
        if (!MacroMode()) {
            CloseWith(AssembleRecord() ? kResultOk : kResultCancel);
            return;
        }
        // An open delay edit is committed and recording is stopped before assembling, so both end
        // up in the saved macro.
        if (delayRow_ >= 0) CloseDelayEditor(true);
        if (recorder_.recording) SetRecording(false, -1);
        const bool ok = AssembleMacro(true);
        CloseWith(ok ? kResultOk : kResultCancel);
        return;
    }
    if (name == QLatin1String("Cancel") || name == QLatin1String("Exit")) {
        CloseWith(kResultCancel);
        return;
    }
    // Every other element goes to the handler of the current page kind.
    if (MacroMode())
        OnMacroClick(*element);
    else
        OnFunctionClick(*element);
}

// Clearing the wish to capture before done() keeps a later ApplicationActivate from switching the
// recorder's capture back on.
void TFormSetup::CloseWith(int result) {
    SetKeyboardCapture(false);
    captureWanted_ = false;
    done(result);
}

// Routes the QDialog dismissal path through CloseWith, so capture is dropped there too.
void TFormSetup::reject() {
    CloseWith(kResultCancel);
}

void TFormSetup::keyPressEvent(QKeyEvent* event) {
    // The edits with an Enter and Escape of their own, and a focused button, took them
    // already; here they answer as "Ok" and "Cancel" (or "Exit") do, on the insert page
    // while it is open.
    TSkin* insert = InsertSkin(insertPage_);
    TSkin* answering = insert ? insert : skin_.get();
    const int key = event->key();
    // In the macro manager, Pause starts or stops recording instead of reaching any control.
    if (key == Qt::Key_Pause && mode_ == kSetupMacroManager) {
        ToggleRecordingByKey();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        PressFirstOf(answering, {"Ok"});
        return;
    }
    if (key == Qt::Key_Escape) {
        // If no Cancel or Exit button took the key, the main page still closes as cancelled, while
        // an open insert page is left as it is.
        if (!PressFirstOf(answering, {"Cancel", "Exit"}) && !insert) CloseWith(kResultCancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Tab and Backtab move through the skin's own focus order instead of Qt's widget chain.
bool TFormSetup::focusNextPrevChild(bool next) {
    return MoveSkinFocus(this, next);
}

// The recorder hears every call. The application filter is installed or removed only when
// filterInstalled_ shows a change, and not at all without a QApplication.
void TFormSetup::SetKeyboardCapture(bool on) {
    captureWanted_ = on;
    recorder_.SetKeyboardCapture(on);
    if (on == filterInstalled_ || !qApp) return;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    filterInstalled_ = on;
}

bool TFormSetup::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Coming back to the program starts the capture afresh, as a new hook would.
    if (type == QEvent::ApplicationActivate && captureWanted_) {
        recorder_.SetKeyboardCapture(true);
        return false;
    }
    // Only key presses, releases and shortcut overrides are looked at; every other event passes
    // on.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Key events travel up the parents; take each once, at the widget that has the focus
    // (the window itself when no control has it).
    QWidget* focus = QApplication::focusWidget();
    if (!widget || widget->window() != this || widget != (focus ? focus : this)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool captureEdit = keyEdit_ && keyEdit_->isVisible() && keyEdit_->hasFocus();
    // Keys are the recorder's only while this window is active and either the capture edit has the
    // focus or a recording runs.
    const bool ours = isActiveWindow() && (captureEdit || recorder_.recording);
    if (type == QEvent::ShortcutOverride) {
        // Keeps application shortcuts from taking keys that are to be captured.
        if (ours) event->accept();
        // Accepting the override keeps the key away from application shortcuts. The filter itself
        // returns false, so the key event still arrives.
        return false;
    }
    // Pause toggles recording once per real press and is swallowed on press, repeat and release
    // alike.
    if (key->key() == Qt::Key_Pause && mode_ == kSetupMacroManager) {
        if (type == QEvent::KeyPress && !key->isAutoRepeat()) ToggleRecordingByKey();
        return true;
    }
    // Ctrl+Tab leaves the capture edit, which keeps every other key, Tab included.
    if (captureEdit && type == QEvent::KeyPress && key->modifiers().testFlag(Qt::ControlModifier) &&
        (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab))
        return MoveSkinFocus(this, key->key() == Qt::Key_Tab);
    // X11 turns a held key into repeated presses; the repeat flag marks the made-up releases.
    if (key->isAutoRepeat() && type == QEvent::KeyRelease) return ours;
    // All other keys go to the recorder, whose swallow flag decides whether Qt sees them.
    return OnKeyMessage(*key, type == QEvent::KeyRelease);
}

bool TFormSetup::OnKeyMessage(const QKeyEvent& event, bool release) {
    // Keys reach the recorder only while the program is the active one.
    if (!QApplication::activeWindow()) return false;
    // The key is identified by the X11 native scan code, not by Qt's key value, so the layout does
    // not change which key is recorded.
    const NamedKeyCode key = KeyFromX11Keycode(static_cast<int>(event.nativeScanCode()));
    const KeyMessage message{key.code, key.name, release, static_cast<uint32_t>(event.timestamp())};
    RecordContext context;
    context.windowActive = isActiveWindow();
    context.captureEditFocused = keyEdit_ && keyEdit_->isVisible() && keyEdit_->hasFocus();
    // Outside a macro recording the recorder gets an empty row list, so rows_ cannot change.
    std::vector<EventRow> none;
    const bool recording = MacroMode() && recorder_.recording;
    const RecordOutcome outcome = recorder_.RecordKeyEvent(
        message, context, RecordOptions::Of(Working()), recording ? rows_ : none);
    // A captured key shows its name in the key edit. Its press word is kept for
    // ReadFunctionControls.
    if (outcome.captured && keyEdit_) {
        keyEdit_->setText(outcome.capturedName);
        keyWord_ = outcome.capturedWord;
    }
    // Only a running macro recording gets the outcome to act on.
    if (recording) OnRecorded(outcome);
    return outcome.swallow;
}

}  // namespace z310
