// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Skin elements as accessible objects. The skin image's object has the elements as its first
// children, in the skin's element order, so that the skin's own change notices (focus, value,
// caption; skin/skin_accessible.h) name them by their index. Everything an element says comes
// from its record and the tables below; no window adds code of its own.
#include "widgets/skin_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "lang/accessible_names.h"
#include "skin/skin.h"
#include "skin/skin_accessible.h"
#include "skin/skin_button.h"
#include "skin/skin_focus.h"
#include "skin/skin_image.h"

namespace z310 {

namespace {

// Elements whose role their kind does not tell: buttons that open a menu, page tabs. A
// trailing '#' stands for a number.
struct RoleOf {
    const char* element;
    QAccessible::Role role;
};
// ListedRole stops at the first entry whose pattern matches the element's name, so table order
// decides between overlapping patterns. A name that matches no entry takes the role its kind
// gives.
constexpr RoleOf kRoles[] = {
    {"Macro Button#", QAccessible::ButtonMenu},
    {"Page#", QAccessible::PageTab},
    {"Language", QAccessible::ButtonMenu},
    {"Profile Select", QAccessible::ButtonMenu},
    {"Device Select Popup", QAccessible::ButtonMenu},
    {"Backlight Effect", QAccessible::ButtonMenu},
    {"Backlight Effect UserMode", QAccessible::ButtonMenu},
    {"Light Effect Select", QAccessible::ButtonMenu},
    {"Insert Mode Select", QAccessible::ButtonMenu},
    {"Macro_Select", QAccessible::ButtonMenu},
    {"Macro Select", QAccessible::ButtonMenu},
    {"btn", QAccessible::ButtonMenu},
};

// Controls whose words stand in a label element that is not named after them (the first
// of their labels the skin has). In UTF-16, as the names are compared; "executeable" is
// the skin files' own spelling.
struct LabelledBy {
    const char16_t* element;
    const char16_t* label;
};
// An element may have several entries; the executable path has two. LabelsOf keeps them in table
// order, and SkinElementName takes the first whose label exists with a non-empty caption.
constexpr LabelledBy kLabels[] = {
    {u"Edit_Macro_Name", u"Caption Macro Name"},
    {u"BUTTON_List_MacroName", u"Caption Macro Select"},
    {u"BUTTON_List_key_sequence_ex", u"Caption Macro Data"},
    {u"Edit_Times", u"Caption Edit Times"},
    {u"Edit_Fixed_Delay", u"Caption Edit Delay"},
    {u"BUTTON_Delay_ON", u"Caption Delay On"},
    {u"BUTTON_Delay_OFF", u"Caption Delay Off"},
    {u"BUTTON_Delay_ON_FIXED", u"Caption Delay Fixed"},
    {u"BUTTON_LoopTimes", u"Caption Edit Times"},
    {u"Profile name", u"Caption Profile Name"},
    {u"Gaming path to executeable", u"Hint Caption"},
    {u"Gaming path to executeable", u"Caption Profile Path"},
    {u"Light Speed TrackBar", u"Light Speed Caption"},
    {u"Light Bright TrackBar", u"Light Bright Caption"},
    {u"red", u"Color Preview R Caption"},
    {u"green", u"Color Preview G Caption"},
    {u"blue", u"Color Preview B Caption"},
    {u"red_edit", u"Color Preview R Caption"},
    {u"green_edit", u"Color Preview G Caption"},
    {u"blue_edit", u"Color Preview B Caption"},
    {u"Color Preview R", u"Color Preview R Caption"},
    {u"Color Preview G", u"Color Preview G Caption"},
    {u"Color Preview B", u"Color Preview B Caption"},
    {u"Color Preview Edit R", u"Color Preview R Caption"},
    {u"Color Preview Edit G", u"Color Preview G Caption"},
    {u"Color Preview Edit B", u"Color Preview B Caption"},
};

// Collects, in table order, every label listed for the element; the match is exact and
// case-sensitive. An element missing from the table gets an empty list.
QStringList LabelsOf(const QString& element) {
    QStringList labels;
    for (const LabelledBy& l : kLabels)
        if (element == QStringView(l.element)) labels << QString::fromUtf16(l.label);
    return labels;
}

// Gives the role of the first pattern the name matches, or nullopt so that role() falls back to
// the element's kind.
std::optional<QAccessible::Role> ListedRole(const QString& name) {
    for (const RoleOf& r : kRoles)
        if (MatchElementPattern(name, r.element)) return r.role;
    return std::nullopt;
}

// These three kinds carry a number. They alone get the value interface, and SkinElementName never
// takes their own caption as their name.
bool IsValueKind(int kind) {
    return kind == kKindSlider || kind == kKindSpin || kind == kKindPercent;
}

// Any kind other than slider or spin reads percentValue, so callers check IsValueKind first.
int ValueOf(const TSkinButton& b) {
    switch (b.kind) {
        case kKindSlider: return b.sliderPosition;
        case kKindSpin: return b.spinValue;
        default: return b.percentValue;
    }
}

// A keyboard picture: its keys are tinted elements, and it reads as a table of keys.
bool IsKeyTable(const TSkin& skin) {
    // One tinted element is enough: the image's role then becomes Table, and it offers the table
    // interface.
    return std::any_of(skin.Buttons().begin(), skin.Buttons().end(),
                       [](const auto& b) { return b->kind == kKindTint; });
}

class SkinImageAccessible;

// One element, found again by its image, skin and index on every call: skins are made and
// destroyed while a screen reader holds on to the object.
class ElementAccessible final : public QAccessibleInterface,
                                public QAccessibleActionInterface,
                                public QAccessibleValueInterface,
                                public QAccessibleTableCellInterface {
public:
    // skin and name are kept to recognise the element later: Element() reads skin_ only after it
    // has matched the image's bound skin.
    ElementAccessible(TSkinImage* image, const TSkin* skin, int index, const QString& name)
        : image_(image), skin_(skin), index_(index), name_(name) {}

    // Turns invalid once the image is gone, shows another skin, or the index names a differently
    // named record.
    bool isValid() const override { return Element() != nullptr; }
    // No QObject stands behind an element; it is reached only through its image.
    QObject* object() const override { return nullptr; }
    // The element belongs to the native window of the image's top-level widget.
    QWindow* window() const override { return image_ ? image_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return image_ ? QAccessible::queryAccessibleInterface(image_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    // Element rectangles are in image coordinates; the corner is mapped to screen coordinates and
    // the size kept.
    QRect rect() const override {
        const TSkinButton* b = Element();
        if (!b) return QRect();
        const QRect r = b->body.rect.ToQRect();
        return QRect(image_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    // The action interface is offered even for a stale element, whose actionNames() is then empty.
    // The value and cell interfaces are offered only while the element lives and has a fitting
    // kind.
    void* interface_cast(QAccessible::InterfaceType type) override {
        const TSkinButton* b = Element();
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::ValueInterface && b && IsValueKind(b->kind))
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TableCellInterface && b && b->kind == kKindTint)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // Actions: what a click or the keys on the focused element do.
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

    QVariant currentValue() const override {
        const TSkinButton* b = Element();
        return b ? QVariant(ValueOf(*b)) : QVariant();
    }
    // Deferred like every action. The value goes to the element found again when the queued call
    // runs, and is dropped if that element is gone.
    void setCurrentValue(const QVariant& value) override {
        const int v = value.toInt();
        Later([v](TSkin& skin, TSkinButton& b) { SetSkinValue(skin, b, v); });
    }
    QVariant maximumValue() const override {
        const TSkinButton* b = Element();
        if (!b) return QVariant();
        // Only value kinds get here through interface_cast; any kind but slider or spin answers
        // with the percent range.
        return b->kind == kKindSlider ? b->sliderMax
               : b->kind == kKindSpin ? b->spinMax
                                      : b->percentMax;
    }
    QVariant minimumValue() const override {
        const TSkinButton* b = Element();
        if (!b) return QVariant();
        return b->kind == kKindSlider ? b->sliderMin
               : b->kind == kKindSpin ? b->spinMin
                                      : b->percentMin;
    }
    QVariant minimumStepSize() const override { return 1; }

    // A key cell counts as selected while its element is checked.
    bool isSelected() const override {
        const TSkinButton* b = Element();
        return b && b->checked;
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Worked out from the image's table on each call; -1 when the element is stale or no shown
    // key.
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The table of a key cell is the image's own accessible object.
    QAccessibleInterface* table() const override { return parent(); }

    // Finds the live element. The image must exist and still be bound to the skin seen at
    // creation, the index must be in range, and the record there must still carry the creation
    // name. Any mismatch gives nullptr, which every method treats as a stale object.
    TSkinButton* Element() const {
        if (!image_ || image_->BoundSkin() != skin_) return nullptr;
        const auto& buttons = skin_->Buttons();
        if (index_ < 0 || index_ >= static_cast<int>(buttons.size())) return nullptr;
        TSkinButton* b = buttons[static_cast<size_t>(index_)].get();
        return b->name == name_ ? b : nullptr;
    }

private:
    // This may differ from skin_. Methods use it only together with a non-null Element(), which
    // proves the two match.
    TSkin* Skin() const { return image_ ? image_->BoundSkin() : nullptr; }
    // The handler runs from the event loop: a click may open a modal dialog, and the screen
    // reader's call must be answered first.
    template <class F>
    void Later(F f) {
        // With no image there is nothing to find again, and the request is dropped.
        if (!image_) return;
        // Copies rather than this: Sync may delete this object before the queued call runs.
        QPointer<TSkinImage> image = image_;
        const TSkin* skin = skin_;
        const int index = index_;
        const QString name = name_;
        // Queued with the image as context object, so Qt drops the call if the image is destroyed
        // first.
        QMetaObject::invokeMethod(
            image_.data(),
            [image, skin, index, name, f] {
                // A fresh lookup, because the skin may have changed between the request and the
                // call.
                const ElementAccessible again(image.data(), skin, index, name);
                // Dereferencing BoundSkin() is sound here: a non-null Element() means it equals
                // the captured skin.
                if (TSkinButton* b = again.Element()) f(*image->BoundSkin(), *b);
            },
            Qt::QueuedConnection);
    }
    const SkinImageAccessible* Table() const;

    QPointer<TSkinImage> image_;
    const TSkin* skin_;
    int index_;
    QString name_;
    // The decided role, kept for the life of this object; it is never cleared, and a skin change
    // replaces the object through Sync.
    mutable std::optional<QAccessible::Role> role_;
};

class SkinImageAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // Grouping is only the base's default; role() decides between Grouping and Table on each call.
    explicit SkinImageAccessible(TSkinImage* image)
        : QAccessibleWidget(image, QAccessible::Grouping) {}
    // Unregisters every element object this image created.
    ~SkinImageAccessible() override { Drop(); }

    TSkinImage* Image() const { return static_cast<TSkinImage*>(widget()); }

    QAccessible::Role role() const override {
        const TSkin* skin = Image()->BoundSkin();
        return skin && IsKeyTable(*skin) ? QAccessible::Table : QAccessible::Grouping;
    }
    // Elements come first, then the image's real child widgets, shifted by the element count. For
    // example, 12 elements and one overlay edit give 13 children, and child(12) is the edit.
    int childCount() const override { return ElementCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        const int elements = ElementCount();
        if (index < 0) return nullptr;
        if (index >= elements) return QAccessibleWidget::child(index - elements);
        // Sync must run before ids_ is indexed, since a skin swap changes its size.
        Sync();
        QAccessible::Id& id = ids_[static_cast<size_t>(index)];
        // Created on first request and registered with Qt. The id is kept so the same object is
        // handed out until the skin changes.
        if (!id) {
            TSkin* skin = Image()->BoundSkin();
            auto* element = new ElementAccessible(
                Image(), skin, index, skin->Buttons()[static_cast<size_t>(index)]->name);
            id = QAccessible::registerAccessibleInterface(element);
        }
        return QAccessible::accessibleInterface(id);
    }
    // Searches only element objects already created; a widget's index is shifted past the
    // elements, as in child().
    int indexOfChild(const QAccessibleInterface* child) const override {
        Sync();
        for (size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] && QAccessible::accessibleInterface(ids_[i]) == child)
                return static_cast<int>(i);
        const int widgetIndex = QAccessibleWidget::indexOfChild(child);
        return widgetIndex < 0 ? -1 : widgetIndex + ElementCount();
    }
    // x and y are screen coordinates; they are mapped into the image before being compared with
    // element rectangles.
    QAccessibleInterface* childAt(int x, int y) const override {
        const TSkin* skin = Image()->BoundSkin();
        const QPoint at = Image()->mapFromGlobal(QPoint(x, y));
        if (skin) {
            // The last element drawn lies on top.
            for (int i = ElementCount() - 1; i >= 0; --i) {
                const TSkinButton& b = *skin->Buttons()[static_cast<size_t>(i)];
                // Hidden elements are skipped, so a click point inside one finds the element below
                // it.
                if (b.visible && b.body.rect.ToQRect().contains(at)) return child(i);
            }
        }
        return QAccessibleWidget::childAt(x, y);
    }
    // An element is the focus child only while the image has keyboard focus and the skin has a
    // focused element. Otherwise the base answers, for example for an overlay edit.
    QAccessibleInterface* focusChild() const override {
        const TSkin* skin = Image()->BoundSkin();
        if (!skin || !Image()->hasFocus() || !skin->FocusedElement())
            return QAccessibleWidget::focusChild();
        return child(SkinElementIndex(*skin, skin->FocusedElement()));
    }
    // The table interface exists only while role() is Table, that is while some element is tinted.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface && role() == QAccessible::Table)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The table of keys: the shown keys in rows as they lie.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Rows are rebuilt from the visible tinted elements on each call; a row or column out of range
    // gives nullptr.
    QAccessibleInterface* cellAt(int row, int column) const override {
        const auto rows = Rows();
        if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
        const auto& r = rows[static_cast<size_t>(row)];
        if (column < 0 || column >= static_cast<int>(r.size())) return nullptr;
        return child(SkinElementIndex(*Image()->BoundSkin(), r[static_cast<size_t>(column)]));
    }
    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    // The checked keys, in row order.
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (const auto& row : Rows())
            for (TSkinButton* b : row)
                if (b->checked) cells << child(SkinElementIndex(*Image()->BoundSkin(), b));
        return cells;
    }
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    // Rows may differ in length: rows of 14, 13 and 12 keys give 14 columns, and cellAt(2, 13)
    // gives nullptr.
    int columnCount() const override {
        size_t widest = 0;
        for (const auto& row : Rows()) widest = std::max(widest, row.size());
        return static_cast<int>(widest);
    }
    int rowCount() const override { return static_cast<int>(Rows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // Keys are selected one by one (or by a box); rows and columns are not things to select.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // Where a key lies in the table; false for an element that is no shown key.
    bool CellPosition(const TSkinButton* b, int* row, int* column) const {
        const auto rows = Rows();
        for (size_t r = 0; r < rows.size(); ++r) {
            const auto at = std::find(rows[r].begin(), rows[r].end(), b);
            if (at == rows[r].end()) continue;
            *row = static_cast<int>(r);
            *column = static_cast<int>(at - rows[r].begin());
            return true;
        }
        return false;
    }

private:
    // Zero while no skin is bound, so child() then reaches only widgets.
    int ElementCount() const {
        const TSkin* skin = Image()->BoundSkin();
        return skin ? static_cast<int>(skin->Buttons().size()) : 0;
    }
    // Only visible tinted elements become keys. ReadingRows arranges them into rows.
    std::vector<std::vector<TSkinButton*>> Rows() const {
        const TSkin* skin = Image()->BoundSkin();
        std::vector<TSkinButton*> keys;
        if (skin)
            for (const auto& b : skin->Buttons())
                if (b->kind == kKindTint && b->visible) keys.push_back(b.get());
        return ReadingRows(std::move(keys));
    }
    // A new skin on the image (another language or skin, a dialog shown again): the old
    // elements' objects go.
    void Sync() const {
        const TSkin* skin = Image()->BoundSkin();
        const size_t count = skin ? skin->Buttons().size() : 0;
        if (skin == boundTo_ && ids_.size() == count) return;
        Drop();
        boundTo_ = skin;
        ids_.assign(count, 0);
    }
    // Each registered id is deleted through Qt, which also destroys the interface object.
    void Drop() const {
        for (QAccessible::Id id : ids_)
            if (id) QAccessible::deleteAccessibleInterface(id);
        ids_.clear();
    }

    // Mutable because the const accessors child() and indexOfChild() resync on demand.
    mutable const TSkin* boundTo_ = nullptr;
    mutable std::vector<QAccessible::Id> ids_;
};

// The image's accessible object. The dynamic cast gives nullptr when that object was not made by
// Factory.
const SkinImageAccessible* ElementAccessible::Table() const {
    return image_ ? dynamic_cast<const SkinImageAccessible*>(
                        QAccessible::queryAccessibleInterface(image_.data()))
                  : nullptr;
}

int ElementAccessible::columnIndex() const {
    int row = -1, column = -1;
    const SkinImageAccessible* table = Table();
    return table && table->CellPosition(Element(), &row, &column) ? column : -1;
}

int ElementAccessible::rowIndex() const {
    int row = -1, column = -1;
    const SkinImageAccessible* table = Table();
    return table && table->CellPosition(Element(), &row, &column) ? row : -1;
}

// A stale element says nothing at all.
QString ElementAccessible::text(QAccessible::Text t) const {
    const TSkin* skin = Skin();
    const TSkinButton* b = Element();
    if (!skin || !b) return QString();
    switch (t) {
        case QAccessible::Name: return SkinElementName(*skin, *b);
        case QAccessible::Value:
            return IsValueKind(b->kind) ? QString::number(ValueOf(*b)) : QString();
        case QAccessible::Description:
            // A key's description is its colour.
            if (b->kind == kKindTint) return AccessibleKeyColour(b->swatchColor);
            // What the button shows now: the language, the effect chosen.
            if (AccessibleNameOverCaption(b->name)) return b->caption;
            // The hint is read only when shown and different from the name, so the same words are
            // not spoken twice.
            return b->showHint && b->hint != SkinElementName(*skin, *b) ? b->hint : QString();
        default: return QString();
    }
}

// Once decided, the role is cached. A stale element gives NoRole without caching it.
QAccessible::Role ElementAccessible::role() const {
    if (role_) return *role_;
    const TSkin* skin = Skin();
    const TSkinButton* b = Element();
    if (!skin || !b) return QAccessible::NoRole;
    // A listed name overrides what its kind would give.
    if (const auto listed = ListedRole(b->name)) return *(role_ = listed);
    switch (b->kind) {
        case kKindCheck:
            // A check element in a group (group >= 0) reads as a radio button; otherwise it reads
            // as a check box.
            return *(role_ = b->group >= 0 ? QAccessible::RadioButton : QAccessible::CheckBox);
        case kKindSwatch: return *(role_ = QAccessible::Button);
        case kKindTint: return *(role_ = QAccessible::Cell);
        case kKindSpin: return *(role_ = QAccessible::SpinBox);
        case kKindSlider: return *(role_ = QAccessible::Slider);
        case kKindPercent: return *(role_ = QAccessible::ProgressBar);
        case kKindPicture: return *(role_ = QAccessible::Graphic);
        default: break;
    }
    const QAccessible::Role plain =
        b->caption.isEmpty() ? QAccessible::Graphic : QAccessible::StaticText;
    // Whether it is a button shows in its pictures, which a sleeping skin (a hidden page) has
    // let go: it is asked again once the skin is awake rather than woken for this.
    if (!skin->IsAwake()) return b->enabled ? QAccessible::Button : plain;
    return *(role_ = skin->ReactsToMouse(*b) ? QAccessible::Button : plain);
}

// A stale element reports only that it is invalid.
QAccessible::State ElementAccessible::state() const {
    QAccessible::State s;
    const TSkin* skin = Skin();
    const TSkinButton* b = Element();
    if (!skin || !b) {
        s.invalid = true;
        return s;
    }
    const QAccessible::Role r = role();
    // Only controls can be disabled; plain text and pictures are marked read-only instead.
    const bool control = r != QAccessible::StaticText && r != QAccessible::Graphic;
    // Hidden when the element's own flag is off or the whole image is hidden.
    s.invisible = !b->visible || !image_->isVisible();
    s.offscreen = s.invisible;
    s.disabled = control && !b->EffectivelyEnabled();
    s.focusable = skin->TakesFocus(*b);
    // Focused needs all three: the element takes focus, the image has keyboard focus, and it is
    // the skin's focused element.
    s.focused = s.focusable && image_->hasFocus() && skin->FocusedElement() == b;
    s.readOnly = !control;
    if (b->kind == kKindCheck) {
        s.checkable = true;
        s.checked = b->checked;
    }
    if (b->kind == kKindTint) {
        s.selectable = b->EffectivelyEnabled();
        s.selected = b->checked;
    }
    s.hasPopup = r == QAccessible::ButtonMenu;
    return s;
}

// Nothing is offered for a stale, hidden or disabled element. A radio button falls to default and
// is pressed.
QStringList ElementAccessible::actionNames() const {
    const TSkin* skin = Skin();
    const TSkinButton* b = Element();
    if (!skin || !b || !b->visible || !b->EffectivelyEnabled()) return {};
    QStringList names;
    switch (role()) {
        case QAccessible::CheckBox: names << toggleAction(); break;
        case QAccessible::Slider:
        case QAccessible::SpinBox: names << increaseAction() << decreaseAction(); break;
        case QAccessible::ButtonMenu: names << pressAction() << showMenuAction(); break;
        case QAccessible::StaticText:
        case QAccessible::Graphic:
        case QAccessible::ProgressBar: break;
        default: names << pressAction(); break;
    }
    // The focus action is added for any element that takes focus, whatever its role.
    if (skin->TakesFocus(*b)) names << setFocusAction();
    return names;
}

void ElementAccessible::doAction(const QString& action) {
    // Only an action offered right now runs, so a request made just before an element hid or
    // disabled is ignored.
    if (!actionNames().contains(action)) return;
    if (action == setFocusAction()) {
        Later([](TSkin& skin, TSkinButton& b) {
            skin.SetFocusedElement(&b);
            if (skin.Image()) skin.Image()->setFocus(Qt::OtherFocusReason);
        });
    } else if (action == increaseAction() || action == decreaseAction()) {
        // Increase acts as the Right arrow key and decrease as the Left, both passed to
        // StepSkinValue.
        const int key = action == increaseAction() ? Qt::Key_Right : Qt::Key_Left;
        Later([key](TSkin& skin, TSkinButton& b) { StepSkinValue(skin, b, key); });
    } else {
        // Press, toggle and show-menu all come down to pressing the element.
        Later([](TSkin& skin, TSkinButton& b) { skin.PressElement(&b); });
    }
}

// Focus, increase and decrease report no keys.
QStringList ElementAccessible::keyBindingsForAction(const QString& action) const {
    if (action == pressAction() || action == toggleAction()) return {QStringLiteral("Space")};
    if (action == showMenuAction()) return {QStringLiteral("Shift+F10")};
    return {};
}

// Only skin images get a SkinImageAccessible. Besides them, only non-dialog top-level widgets that
// have a skin image among their direct children get an object here, with role Window. Everything
// else gets nullptr, which leaves it to Qt's own factories.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* image = dynamic_cast<TSkinImage*>(object)) return new SkinImageAccessible(image);
    // A skinned main window is a window (a frame) to a screen reader, as dialogs are dialogs,
    // rather than the bare pane Qt takes a frameless top-level widget for.
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow() || qobject_cast<QDialog*>(widget)) return nullptr;
    // The skin image has no meta-object of its own, so only a dynamic cast tells it apart.
    const QObjectList& children = widget->children();
    // Only direct children are checked, not deeper descendants.
    const bool skinned = std::any_of(children.begin(), children.end(), [](const QObject* child) {
        return dynamic_cast<const TSkinImage*>(child) != nullptr;
    });
    return skinned ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
}

}  // namespace

// Example: "Edit_Times" with no own name and an empty caption tries "Caption Edit Times" from the
// table, then "Edit_Times Caption" and "Caption Edit_Times". The first of these with a non-empty
// caption gives the name.
QString SkinElementName(const TSkin& skin, const TSkinButton& b) {
    const QString own = AccessibleElementName(b.name);
    if (!own.isEmpty() && AccessibleNameOverCaption(b.name)) return own;
    // A value control never takes its own caption as its name.
    if (!b.caption.isEmpty() && !IsValueKind(b.kind)) return b.caption;
    // A control whose words stand beside it in an element of their own.
    for (const QString& label :
         LabelsOf(b.name) +
             QStringList{b.name + QLatin1String(" Caption"), QLatin1String("Caption ") + b.name}) {
        const TSkinButton* l = skin.FindButton(label);
        if (l && !l->caption.isEmpty()) return l->caption;
    }
    if (!own.isEmpty()) return own;
    if (b.showHint && !b.hint.isEmpty()) return b.hint;
    // A control nobody named yet is better read by its element's name than not at all;
    // a picture or an empty label has nothing to say.
    if (skin.IsAwake() && !skin.ReactsToMouse(b) && !IsValueKind(b.kind)) return QString();
    // Underscores become spaces, so "Edit_Fixed_Delay" reads "Edit Fixed Delay".
    QString plain = b.name;
    return plain.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// call_once makes repeated or concurrent calls install the factory once only.
void InstallSkinAccessibility() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(Factory); });
}

}  // namespace z310
