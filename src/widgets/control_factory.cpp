// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "widgets/control_factory.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>

#include "skin/skin.h"
#include "skin/skin_text.h"
#include "widgets/skin_accessible.h"

namespace z310 {

namespace {

// What overlay controls show before they are placed: the skins' dark face.
constexpr uint32_t kDefaultText = 0xFFFFFF;
// Callers pass kNoColour to leave a colour alone, so these two are only the starting look that
// SetUpEdit gives each new edit until PlaceControl or PlaceOnElement recolours it.
constexpr uint32_t kDefaultBack = 0x000000;

// Takes the skin's 0x00BBGGRR value apart into channels, so 0x0000FF comes out as pure red.
QColor ToQColor(uint32_t colour) {
    return QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour));
}

// The colour panel and track bar declare no Q_OBJECT, so only dynamic_cast can recognise them;
// qobject_cast covers the Qt classes.
bool IsOverlayKind(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
           dynamic_cast<TColourPanel*>(w) || dynamic_cast<TColourTrackBar*>(w);
}

// Edits and lists that are parts of compound widgets belong to those, not to the form.
bool InsideCompound(QWidget* w, QWidget* form) {
    // Walks up only as far as the form. A combo box's own line edit meets the combo on the way and
    // counts as inside, so the form-wide hiding leaves it to its combo.
    for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return true;
    return false;
}

// Edits and lists wear a style sheet: the desktop style would otherwise draw its own frame
// and colours over the palette. The sheet names the colours itself, since it replaces the
// palette when it is applied.
void FlattenStyle(QWidget* w) {
    // Other widgets get no sheet at all: only edits and item views would have the desktop style
    // draw over the palette.
    const char* kind = qobject_cast<QLineEdit*>(w)           ? "QLineEdit"
                       : qobject_cast<QAbstractItemView*>(w) ? "QAbstractItemView"
                                                             : nullptr;
    if (!kind) return;
    // The sheet copies the palette as it stands now, so this must run after the palette change;
    // both colour setters call it last, and each call rewrites the sheet with both the current
    // Base and Text colours.
    const QPalette& p = w->palette();
    w->setStyleSheet(QStringLiteral("%1 { border: none; padding: 0px; background-color: %2;"
                                    " color: %3; }")
                         .arg(QLatin1String(kind), p.color(QPalette::Base).name(),
                              p.color(QPalette::Text).name()));
}

// Sets all three text roles so one value covers edits, labels and buttons alike.
void SetTextColour(QWidget* w, uint32_t colour) {
    QPalette p = w->palette();
    const QColor c = ToQColor(colour);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(role, c);
    w->setPalette(p);
    FlattenStyle(w);
}

// Base fills edits and lists, Window and Button fill plain and button-like widgets.
void SetBackColour(QWidget* w, uint32_t colour) {
    QPalette p = w->palette();
    const QColor c = ToQColor(colour);
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        p.setColor(role, c);
    w->setPalette(p);
    // Without auto-fill a plain widget leaves its Window colour unpainted and the skin shows
    // through.
    w->setAutoFillBackground(true);
    FlattenStyle(w);
}

// Below 0x20 lets backspace, tab and return through, and 0x7F is delete, so a number edit can
// still be corrected with the keyboard.
bool IsDigitOrControl(QChar key) {
    const char16_t c = key.unicode();
    return (c >= u'0' && c <= u'9') || c < 0x20 || c == 0x7F;
}

// Focus is only moved inside the window that is already active; placing a control in a background
// window never pulls the keyboard away from the window the user works in.
bool CanTakeFocus(QWidget* control) {
    return QApplication::activeWindow() && QApplication::activeWindow() == control->window() &&
           control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

}  // namespace

TCenterEdit::TCenterEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
}

void TCenterEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The base class may select the whole text on a Tab entry; with auto-select off that selection
    // is dropped again, leaving the caret where it is.
    if (!autoSelect_ && hasSelectedText()) deselect();
}

// Example: a rect from 10 to 40 (height 30) and a line of 14 gives top 10 + 8 = 18 and bottom 32.
// A line taller than the rect yields a negative offset, so the line then starts above the rect.
SkinRect CentreTextLine(const SkinRect& rect, int lineHeight) {
    SkinRect r = rect;
    r.top = rect.top + (rect.Height() - lineHeight) / 2;
    r.bottom = r.top + lineHeight;
    return r;
}

// findChildren searches the whole tree, so controls nested in panels are reached; widgets already
// hidden are skipped.
void HideOverlayControls(QWidget* form) {
    if (!form) return;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (!w->isHidden() && IsOverlayKind(w) && !InsideCompound(w, form)) w->hide();
}

// The tag lets a handler tell items apart by QAction::data rather than by caption.
QAction* AddMenuItem(QMenu* menu, const QString& caption, int tag) {
    if (!menu) return nullptr;
    QAction* item = menu->addAction(caption);
    item->setData(tag);
    return item;
}

// Indexes count every action of the menu, separators included, in the order they were added.
void SetMenuItemCaption(QMenu* menu, int index, const QString& caption, bool isDefault) {
    if (!menu) return;
    const QList<QAction*> items = menu->actions();
    if (index < 0 || index >= items.size()) return;
    QAction* item = items[index];
    item->setText(caption);
    // The menu's painter draws its default item bold.
    if (isDefault)
        menu->setDefaultAction(item);
    else if (menu->defaultAction() == item)
        menu->setDefaultAction(nullptr);
}

// Installed on every factory edit; it turns each character key press into a call of that edit's
// key callback.
class ControlFactory::KeyFilter final : public QObject {
public:
    explicit KeyFilter(ControlFactory& factory) : factory_(factory) {}

protected:
    // Returning false passes the event on to the edit; returning true swallows it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Only keys that type a character reach the key callbacks, as character messages do.
        if (!edit || text.isEmpty()) return false;
        // Only the first character of the event's text is offered to the callback.
        QChar key = text.front();
        const QChar typed = key;
        // A callback that blanked the key drops it, e.g. 'a' in a number edit.
        if (!factory_.OnEditKey(edit, key)) return true;
        // An unchanged key goes on to the edit's normal handling; a replaced key is inserted by
        // hand instead and the original press is eaten.
        if (key == typed) return false;
        edit->insert(QString(key));
        return true;
    }

private:
    ControlFactory& factory_;
};

// Creation refuses once a table holds kMaxEntries, so these reservations mean the vectors never
// reallocate; the indexes captured by timer and picker lambdas and the pointers FindEdit returns
// stay valid for the factory's life.
ControlFactory::ControlFactory(QWidget* mainWindow)
    : mainWindow_(mainWindow), keyFilter_(std::make_unique<KeyFilter>(*this)) {
    // Every skinned window is built with the factory: its elements are accessible from the
    // first one on.
    InstallSkinAccessibility();
    // Callbacks may create controls; entries must not move while one runs.
    menus_.reserve(kMaxEntries);
    textEdits_.reserve(kMaxEntries);
    centredEdits_.reserve(kMaxEntries);
    timers_.reserve(kMaxEntries);
    pickers_.reserve(kMaxEntries);
}

ControlFactory::~ControlFactory() = default;

bool ControlFactory::CreatePopupMenu(QMenu*& slot, QWidget* owner) {
    // A filled slot is reported as success without making a second menu, so creation can be called
    // again on every show.
    if (slot) return true;
    if (PopupMenuCount() >= kMaxEntries) return false;
    // Captions keep their own '&' marks; no hot keys are added. The look is the one every
    // popup menu of the program has (skin_menu); a style sheet here would draw it over.
    auto* menu = new QMenu(OwnerOr(owner));
    menus_.push_back(menu);
    slot = menu;
    return true;
}

void ControlFactory::SetUpEdit(QLineEdit* edit, bool readOnly, int maxLength) {
    // Edits stay hidden until a Place call positions them over an element.
    edit->hide();
    edit->setFrame(false);
    edit->setTextMargins(0, 0, 0, 0);
    edit->setReadOnly(readOnly);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    // Focus comes from a click or from PlaceControl; an edit that took it by itself when its
    // window shows would blink its caret in a window the user only looks at.
    edit->setFocusPolicy(Qt::ClickFocus);
    SetTextColour(edit, kDefaultText);
    SetBackColour(edit, kDefaultBack);
    // One shared filter serves all edits; it finds each edit's callbacks through FindEdit.
    edit->installEventFilter(keyFilter_.get());
}

void ControlFactory::Attach(std::vector<EditEntry>& table, QLineEdit* edit) {
    // context_ as the connection's context drops the connection when the factory goes, so a later
    // text change cannot call into a destroyed factory.
    QObject::connect(edit, &QLineEdit::textChanged, &context_,
                     [this, edit] { OnEditChange(edit); });
    // The entry starts with empty callbacks; the Create methods fill them right after.
    table.push_back(EditEntry{edit, {}, {}});
}

bool ControlFactory::CreateTextEdit(QLineEdit*& slot, bool readOnly, QWidget* owner,
                                    EditChangeCallback onChange, EditKeyCallback onKey,
                                    int maxLength) {
    if (slot) return true;
    if (TextEditCount() >= kMaxEntries) return false;
    auto* edit = new QLineEdit(OwnerOr(owner));
    SetUpEdit(edit, readOnly, maxLength);
    Attach(textEdits_, edit);
    textEdits_.back().onChange = std::move(onChange);
    textEdits_.back().onKey = std::move(onKey);
    slot = edit;
    return true;
}

bool ControlFactory::CreateCentredEdit(TCenterEdit*& slot, bool readOnly, QWidget* owner,
                                       EditChangeCallback onChange, EditKeyCallback onKey,
                                       int maxLength) {
    if (slot) return true;
    if (CentredEditCount() >= kMaxEntries) return false;
    auto* edit = new TCenterEdit(OwnerOr(owner));
    SetUpEdit(edit, readOnly, maxLength);
    // Tab into the edit keeps the caret in place instead of selecting everything.
    edit->SetAutoSelect(false);
    Attach(centredEdits_, edit);
    centredEdits_.back().onChange = std::move(onChange);
    centredEdits_.back().onKey = std::move(onKey);
    slot = edit;
    return true;
}

bool ControlFactory::CreateNumberEdit(TCenterEdit*& slot, bool readOnly, QWidget* owner,
                                      EditChangeCallback onChange, int maxLength) {
    return CreateCentredEdit(
        slot, readOnly, owner, std::move(onChange),
        [](QLineEdit*, QChar& key) {
            // Blanking the key tells KeyFilter to drop it, leaving only digits and control
            // characters.
            if (!IsDigitOrControl(key)) key = QChar();
        },
        maxLength);
}

bool ControlFactory::CreateTimer(Timer*& slot, int intervalMs, QWidget* owner,
                                 TimerTickCallback onTick, bool enabled) {
    if (slot) return true;
    if (TimerCount() >= kMaxEntries) return false;
    const size_t index = timers_.size();
    // The tick looks its entry up by index at each call, so a callback set later into the entry is
    // the one that runs.
    auto timer = std::make_unique<Timer>([this, index] {
        TimerEntry& e = timers_[index];
        // Copied so the call runs on its own callable even if the entry's callback is replaced
        // while it runs.
        const TimerTickCallback tick = e.onTick;
        if (tick) tick(e.timer.get());
    });
    timer->SetInterval(intervalMs);
    if (enabled) timer->Start();
    Timer* t = timer.get();
    if (QWidget* form = OwnerOr(owner))
        QObject::connect(form, &QObject::destroyed, &context_, [t] { t->Stop(); });
    timers_.push_back(TimerEntry{std::move(timer), std::move(onTick)});
    slot = t;
    return true;
}

bool ControlFactory::CreateColourPicker(ColourPickerControls& slot, ColourCallback onColour,
                                        QWidget* owner, EditChangeCallback onEditChange) {
    if (slot.panel) return true;
    if (ColourPickerCount() >= kMaxEntries) return false;
    QWidget* form = OwnerOr(owner);
    TCenterEdit* red = nullptr;
    TCenterEdit* green = nullptr;
    TCenterEdit* blue = nullptr;
    // Each edit takes at most three digits, enough for 0..255.
    if (!CreateNumberEdit(red, false, form, {}, 3) ||
        !CreateNumberEdit(green, false, form, {}, 3) ||
        !CreateNumberEdit(blue, false, form, {}, 3)) {
        delete red;
        delete green;
        delete blue;
        return false;
    }

    auto* panel = new TColourPanel(form);
    auto* bar = new TColourTrackBar(form);
    if (onEditChange)
        for (QLineEdit* edit : {red, green, blue})
            FindEdit(edit)->onChange = [this](QLineEdit* e) { ClampColourEdit(e); };

    panel->hide();
    panel->SetReversed(true, true);
    panel->SetCrossHairColour(0xFFFFFF);
    bar->hide();
    bar->SetArrowWidth(5);
    panel->SetTrackBar(bar);  // also gives the bar the cross-hair colour for its arrows

    const size_t index = pickers_.size();
    if (onColour) {
        // Panel and bar share one forwarder that reads the picker's callback through its index
        // when called.
        auto changed = [this, index](QWidget* sender) {
            const ColourCallback cb = pickers_[index].onColour;
            if (cb) cb(sender);
        };
        panel->onColourChanged = changed;
        bar->onColourChanged = changed;
    }
    slot = ColourPickerControls{panel, bar, red, green, blue};
    pickers_.push_back(PickerEntry{slot, std::move(onColour), std::move(onEditChange)});
    return true;
}

ControlFactory::EditEntry* ControlFactory::FindEdit(QLineEdit* edit) {
    for (auto* table : {&textEdits_, &centredEdits_})
        for (EditEntry& e : *table)
            if (e.edit == edit) return &e;
    return nullptr;
}

void ControlFactory::OnEditChange(QLineEdit* edit) {
    const EditEntry* e = FindEdit(edit);
    if (!e || !e->onChange) return;
    const EditChangeCallback cb = e->onChange;
    cb(edit);
}

bool ControlFactory::OnEditKey(QLineEdit* edit, QChar& key) {
    const EditEntry* e = FindEdit(edit);
    if (!e || !e->onKey) return true;
    const EditKeyCallback cb = e->onKey;
    cb(edit, key);
    return !key.isNull();
}

void ControlFactory::ClampColourEdit(QLineEdit* edit) {
    // Rewriting the text below comes back here through the change signal.
    if (clamping_) return;
    clamping_ = true;
    bool ok = false;
    int value = edit->text().toInt(&ok);
    // Text that does not parse, such as an empty edit, counts as below range and becomes "0";
    // "300" becomes "255".
    if (!ok) value = -1;
    if (value < 0)
        edit->setText(QStringLiteral("0"));
    else if (value >= 256)
        edit->setText(QStringLiteral("255"));
    clamping_ = false;

    // Only the picker whose red, green or blue edit this is gets told.
    for (const PickerEntry& p : pickers_) {
        const ColourPickerControls& c = p.controls;
        if (c.red != edit && c.green != edit && c.blue != edit) continue;
        const EditChangeCallback cb = p.onEditChange;
        if (cb) cb(edit);
        return;
    }
}

void ControlFactory::PlaceControl(const SkinRect& rect, QWidget* control, bool focus,
                                  uint32_t textColour, uint32_t backColour) {
    if (!control) return;
    control->setGeometry(rect.ToQRect());
    if (textColour != kNoColour) SetTextColour(control, textColour);
    QFont f = control->font();
    // Antialiasing is forced only when missing, so a font already set that way is not reassigned.
    if (!(f.styleStrategy() & QFont::PreferAntialias)) {
        f.setStyleStrategy(QFont::PreferAntialias);
        control->setFont(f);
    }
    // Background colour goes only to edits, lists and the colour controls; other widgets keep
    // theirs.
    if (backColour != kNoColour && IsOverlayKind(control)) SetBackColour(control, backColour);
    if (auto* bar = dynamic_cast<TColourTrackBar*>(control))
        bar->SetOrientation(rect.Width() >= rect.Height() ? Qt::Horizontal : Qt::Vertical);
    control->show();
    // Raised so the control sits above the skin picture it overlays.
    control->raise();
    if (focus && CanTakeFocus(control)) control->setFocus(Qt::OtherFocusReason);
}

bool ControlFactory::PlaceOnElement(TSkin* skin, const QString& element, QWidget* control,
                                    bool focus, uint32_t textColour, uint32_t backColour) {
    if (!control) return false;
    TSkinButton* b = skin ? skin->FindButton(element) : nullptr;
    // An unknown element or a missing skin hides the control rather than leaving it where it was.
    if (!b) {
        control->hide();
        return false;
    }
    control->setAccessibleName(SkinElementName(*skin, *b));
    SkinRect rect = b->textRect;
    // The element rect is in skin picture coordinates; adding the picture's position puts it in
    // the control's parent coordinates.
    if (const QWidget* image = skin->Image()) {
        QPoint at = image->pos();
        // The control may sit on another level of the owner than the picture does.
        if (QWidget* parent = control->parentWidget(); parent && parent->isAncestorOf(image))
            at = image->mapTo(parent, QPoint(0, 0));
        rect.left += at.x();
        rect.right += at.x();
        rect.top += at.y();
        rect.bottom += at.y();
    }
    // Colours not given by the caller come from the element itself.
    if (textColour == kNoColour) textColour = b->normalFont.colour;
    if (backColour == kNoColour) backColour = b->backColor;
    // The element would otherwise take the clicks meant for the control.
    b->enabled = false;

    QFont f = control->font();
    const QFont wanted =
        MakeSkinFont(fontFace_.isEmpty() ? skin->FontName() : fontFace_, b->normalFont);
    bool changed = false;
    // Each font property is applied only when it differs, and setFont runs only if one changed, so
    // placing the same control again leaves its font untouched.
    auto set = [&changed](auto current, auto value, auto apply) {
        if (current == value) return;
        apply(value);
        changed = true;
    };
    set(f.family(), wanted.family(), [&f](const QString& v) { f.setFamily(v); });
    set(f.pixelSize(), wanted.pixelSize(), [&f](int v) { f.setPixelSize(v); });
    set(f.bold(), wanted.bold(), [&f](bool v) { f.setBold(v); });
    set(f.italic(), wanted.italic(), [&f](bool v) { f.setItalic(v); });
    set(f.underline(), wanted.underline(), [&f](bool v) { f.setUnderline(v); });
    set(f.strikeOut(), wanted.strikeOut(), [&f](bool v) { f.setStrikeOut(v); });
    if (changed) control->setFont(f);

    if (qobject_cast<QLineEdit*>(control)) {
        // Edits always take the element's normal font colour, overriding any text colour the
        // caller passed.
        textColour = b->normalFont.colour;
        // The sample text holds ascenders and descenders, so its height covers a full line; the
        // edit is shrunk to that line centred in the element.
        const int lineHeight = QFontMetrics(f).size(Qt::TextSingleLine, "jqglih").height();
        rect = CentreTextLine(rect, lineHeight);
    }
    PlaceControl(rect, control, focus, textColour, backColour);
    return true;
}

bool ControlFactory::PlaceOnElementSampled(TSkin* skin, const QString& element, QWidget* control,
                                           int sampleX, int sampleY, bool focus) {
    const TSkinButton* b = skin ? skin->FindButton(element) : nullptr;
    uint32_t back = kNoColour;
    if (b) {
        const QImage& canvas = skin->CanvasPicture();
        // The sample point is in picture coordinates, before any offset PlaceOnElement adds.
        const QPoint at(b->textRect.left + sampleX, b->textRect.top + sampleY);
        // A point outside the canvas leaves kNoColour, so PlaceOnElement falls back to the
        // element's own background colour.
        if (QRect(QPoint(0, 0), LogicalSize(canvas)).contains(at))
            back = SampleColour(canvas, at.x(), at.y());
    }
    return PlaceOnElement(skin, element, control, focus, kNoColour, back);
}

}  // namespace z310
