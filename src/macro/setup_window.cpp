/*
 * Runs the setup dialog of a programmable key on a skinned frame, editing a copy of the caller's
 * macro record that is copied back only on a successful "Ok". Each run destroys the previous skin,
 * loads the new one, captions it and builds the function page, then blocks in exec(). For the
 * shortcut and keyboard-fire modes, key capture installs an application-wide event filter. The
 * filter passes key events of the focused widget to the recorder, which puts the captured key's
 * name in the key edit and its press word in keyWord_. Every close goes through CloseWith, which
 * drops the capture before ending exec().
 */
#include "macro/setup_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "lang/language.h"
#include "macro/key_function_text.h"
#include "skin/key_codes.h"
#include "skin/skin.h"

namespace z310 {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kAlignCentre = 0;
constexpr int kTitleSize = 16;
constexpr int kButtonSize = 10;
constexpr uint32_t kButtonNormal = 0x808080, kButtonOver = 0xC0C0C0, kButtonDown = 0xFFFFFF,
                   kButtonDisabled = 0x4B4B4B;
constexpr int kTextOk = 80;
constexpr int kTextCancel = 82;

}  // namespace

// The text is trimmed before it is read, so " 12 " reads as 12; a missing edit gives the fallback.
int EditNumber(const QLineEdit* edit, int fallback) {
    if (!edit) return fallback;
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Reads as a 64-bit number, so a long string of digits is clamped to maximum instead of failing
// and falling to minimum. With minimum 1, the text "0" becomes "1" and "007" becomes "7"; the text
// is rewritten only when it differs.
int ClampEditNumber(QLineEdit* edit, int minimum, int maximum) {
    if (!edit) return minimum;
    bool ok = false;
    const qlonglong read = edit->text().trimmed().toLongLong(&ok);
    const int value = !ok              ? minimum
                      : read < minimum ? minimum
                      : read > maximum ? maximum
                                       : static_cast<int>(read);
    const QString text = QString::number(value);
    if (edit->text() != text) edit->setText(text);
    return value;
}

// The skin image is parented to the dialog and the edits are created once here, then reused by
// every later run.
TFormSetup::TFormSetup(QWidget* placement, SetupServices services)
    : QDialog(placement, Qt::Dialog | Qt::FramelessWindowHint),
      placement_(placement),
      services_(std::move(services)),
      image_(new TSkinImage(this)) {
    setWindowTitle(QStringLiteral("FormSetup"));
    image_->move(0, 0);
    CreateControls();
}

TFormSetup::~TFormSetup() {
    // Removes the application-wide filter, so that qApp does not keep a filter pointing at a
    // destroyed window.
    SetKeyboardCapture(false);
}

void TFormSetup::CreateControls() {
    // Without an edit factory, all three edits stay null, and every later use checks for that.
    if (!services_.createEdit) return;
    keyEdit_ = services_.createEdit(this, false, {});
    // Speed is held to 1..kMaxValue, and times to 0..kMaxValue, so zero is allowed only for times.
    speedEdit_ = services_.createEdit(
        this, true, [](QLineEdit* e) { ClampEditNumber(e, 1, FunctionState::kMaxValue); });
    timesEdit_ = services_.createEdit(
        this, true, [](QLineEdit* e) { ClampEditNumber(e, 0, FunctionState::kMaxValue); });
    if (keyEdit_) {
        // The captured key is the only way in; no caret, no context menu.
        keyEdit_->setReadOnly(true);
        keyEdit_->setContextMenuPolicy(Qt::NoContextMenu);
    }
    for (QLineEdit* e : {speedEdit_, timesEdit_})
        if (e) e->setContextMenuPolicy(Qt::NoContextMenu);
    // The edits start hidden, and each run hides them again.
    HideControls();
}

void TFormSetup::HideControls() {
    for (QLineEdit* e : {keyEdit_, speedEdit_, timesEdit_})
        if (e) e->hide();
}

int TFormSetup::RunSetupDialog(const QString& skinFile, int mode, MacroRecord& record) {
    // A mode with no dialog returns at once, without touching record or the current skin.
    if (mode < kSetupShortcut || mode > kSetupKeyboardFire) return kResultCancel;
    mode_ = mode;
    working_ = record;
    HideControls();
    // The previous run's skin is destroyed before a new one is loaded on the same image.
    DestroySkin(skin_);
    skin_ = CreateSkinOnImage(
        services_.skinFolder, skinFile, this, image_,
        [this](TSkin* skin, TSkinButton* element) { OnSkinClick(skin, element); }, 0, 0);
    int result = kResultCancel;
    if (skin_) {
        if (!fontFace_.isEmpty()) skin_->SetSkinFont(fontFace_, charset_, false);
        Place();
        SetCommonCaptions();
        // Capture is switched off first, so state left by the function page setup is reset; it is
        // then turned on only for the two modes that capture keys.
        SetKeyboardCapture(false);
        SetUpFunctionPage();
        if (mode_ == kSetupShortcut || mode_ == kSetupKeyboardFire) SetKeyboardCapture(true);
        skin_->ResetMouse();
        skin_->Flush(true);
        result = exec();
    }
    // This cleanup runs whether or not the skin loaded and whatever exec() returned.
    SetKeyboardCapture(false);
    HideControls();
    DestroySkin(skin_);
    if (result == kResultOk) record = working_;
    return result;
}

void TFormSetup::SetUiFont(const QString& face, int charset) {
    fontFace_ = face;
    charset_ = charset;
}

void TFormSetup::Place() {
    skin_->CentreOver(placement_, kWhite);
}

void TFormSetup::SetCommonCaptions() {
    const struct {
        const char* name;
        int text;
    } buttons[] = {{"Ok", kTextOk}, {"Cancel", kTextCancel}};
    for (const auto& b : buttons)
        skin_->SetCaptionColors4(QLatin1String(b.name), LanguageText(b.text), kAlignCentre,
                                 kButtonSize, kFontBold, kButtonNormal, kButtonOver, kButtonDown,
                                 kButtonDisabled);
    constexpr int kTitles[] = {19, 18, 17};  // "Combo Key", "Mouse click", "Keyboard keys"
    skin_->SetCaptionFont(QStringLiteral("Caption Title"), LanguageText(kTitles[mode_]),
                          kAlignCentre, kTitleSize, kWhite, kFontBold);
}

void TFormSetup::OnSkinClick(TSkin*, TSkinButton* element) {
    if (!element) return;
    const QString& name = element->name;
    if (name == QLatin1String("Ok")) {
        // When the record cannot be assembled, the dialog closes as Cancel, so the caller's record
        // is left unchanged.
        CloseWith(AssembleRecord() ? kResultOk : kResultCancel);
        return;
    }
    if (name == QLatin1String("Cancel") || name == QLatin1String("Exit")) {
        CloseWith(kResultCancel);
        return;
    }
    OnFunctionClick(*element);
}

void TFormSetup::CloseWith(int result) {
    // Capture is dropped before done(), so the filter stops taking keys before exec() returns.
    SetKeyboardCapture(false);
    done(result);
}

void TFormSetup::reject() {
    CloseWith(kResultCancel);
}

void TFormSetup::keyPressEvent(QKeyEvent* event) {
    // Only the skin's buttons answer; Escape and Enter must not close the window.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormSetup::SetKeyboardCapture(bool on) {
    // The recorder is told every time, but the filter is installed or removed only when the state
    // changes; filterInstalled_ keeps each install paired with exactly one removal.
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
    // All other events pass through untouched.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Key events travel up the parents; take each once, at the widget that has the focus.
    if (!widget || widget->window() != this || widget != QApplication::focusWidget()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Capturing applies only while this window is active and the visible key edit has the focus.
    const bool ours = isActiveWindow() && keyEdit_ && keyEdit_->isVisible() && keyEdit_->hasFocus();
    if (type == QEvent::ShortcutOverride) {
        // Keeps application shortcuts from taking keys that are to be captured.
        if (ours) event->accept();
        // Accepting ShortcutOverride claims the key for the widget, and the event still goes on to
        // arrive as a key press.
        return false;
    }
    // X11 turns a held key into repeated presses; the repeat flag marks the made-up releases.
    if (key->isAutoRepeat() && type == QEvent::KeyRelease) return ours;
    return OnKeyMessage(*key, type == QEvent::KeyRelease);
}

bool TFormSetup::OnKeyMessage(const QKeyEvent& event, bool release) {
    // The native scan code is used instead of Qt's key, so the physical key is identified whatever
    // the layout or modifiers.
    const NamedKeyCode key = KeyFromX11Keycode(static_cast<int>(event.nativeScanCode()));
    const KeyMessage message{key.code, key.name, release, static_cast<uint32_t>(event.timestamp())};
    RecordContext context;
    context.windowActive = isActiveWindow();
    context.captureEditFocused = keyEdit_ && keyEdit_->isVisible() && keyEdit_->hasFocus();
    // An empty row list is passed, since this window keeps no event rows of its own.
    std::vector<EventRow> none;
    const RecordOutcome outcome =
        recorder_.RecordKeyEvent(message, context, RecordOptions::Of(working_), none);
    if (outcome.captured && keyEdit_) {
        keyEdit_->setText(outcome.capturedName);
        // The press word is kept next to the displayed name for building the record.
        keyWord_ = outcome.capturedWord;
    }
    return outcome.swallow;
}

}  // namespace z310
