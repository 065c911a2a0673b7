// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>
#include <algorithm>
#include <future>
#include <tuple>

#include "skin/skin_accessible.h"
#include "skin/skin_file.h"
#include "skin/skin_hint.h"
#include "skin/skin_picture.h"
#include "skin/skin_text.h"

namespace z310 {

namespace {

// Counts the SkinCallbackScope objects alive, one per nesting level of callbacks (a handler that
// fires another adds a second); SkinCallbacksInProgress reports it.
int g_callbacks = 0;

// Font family and charset set by SetSkinDefaultFont and taken by each skin built afterwards; an
// empty family means the application's font (see CreateSkinOnImage).
struct DefaultFont {
    QString family;
    int charset = 1;
};

// A function-local static, built on first use.
DefaultFont& TheDefaultFont() {
    static DefaultFont font;
    return font;
}

// KeyColourOfArrow matches index / 2 against kArrowUp, kArrowDown and kArrowLeft, and odd indexes
// are the disabled pictures, so the pairs must keep the order of those constants. ReadArrows fills
// arrows_[k] and arrowKeys_[k] in this order.
const char* const kArrowFiles[8] = {
    "scroll_arrow_up.bmp",       "scroll_arrow_up_dis.bmp",    "scroll_arrow_down.bmp",
    "scroll_arrow_down_dis.bmp", "scroll_arrow_left.bmp",      "scroll_arrow_left_dis.bmp",
    "scroll_arrow_right.bmp",    "scroll_arrow_right_dis.bmp",
};

// Each arrow picture names its own transparent colour by a pixel on its open side.
uint32_t KeyColourOfArrow(int index, const QImage& picture) {
    // For a 16 by 8 picture, up reads (0, 4), down (15, 4), left (8, 0), and right, the default,
    // (8, 7). A null picture has no valid point, so its key is 0.
    const int w = picture.width(), h = picture.height();
    QPoint at;
    switch (index / 2) {
        case kArrowUp: at = {0, h / 2}; break;
        case kArrowDown: at = {w - 1, h / 2}; break;
        case kArrowLeft: at = {w / 2, 0}; break;
        default: at = {w / 2, h - 1}; break;
    }
    return picture.valid(at) ? RgbToColour(picture.pixel(at)) : 0;
}

// Size and style come from the caption font. A colour of kNoColour keeps the record's present
// colour. The record is built as size, style, colour, while CaptionFont is built as size, colour,
// style (see SetCaptionFont).
SkinFontRecord Apply(const SkinFontRecord& present, const CaptionFont& f) {
    return {f.size, f.style, f.colour == kNoColour ? present.colour : f.colour};
}

// One thread reads ahead, skin after skin in the order they were asked for (the order they
// are shown in), and leaves the other core to the user-interface thread.
QThreadPool& ReadAheadThread() {
    // Created once and never deleted.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // With one thread, queued reads run one at a time, in the order they were started.
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

}  // namespace

int SkinCallbacksInProgress() {
    return g_callbacks;
}

// Counts while the scope lives; the destructor takes it back, also when the callback throws.
SkinCallbackScope::SkinCallbackScope() {
    ++g_callbacks;
}

SkinCallbackScope::~SkinCallbackScope() {
    --g_callbacks;
}

// registerEventType returns the hint when it is free, else another unused type. The static
// registers it once, so each call gives the same type.
QEvent::Type SkinWindowMovedEvent::EventType() {
    static const QEvent::Type type =
        static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + 200));
    return type;
}

// Only skins built afterwards take these; a skin that exists keeps its own font until SetSkinFont.
void SetSkinDefaultFont(const QString& family, int charset) {
    TheDefaultFont() = {family, charset};
}

TSkin::TSkin() : hoverTimer_([this] { HoverTick(); }) {}

// alive_ goes false first, so a shape update already queued by Flush returns without touching this
// skin. The read-ahead is waited for before the members it fills away go. The image is unbound,
// and deleted only when this skin created it (imageGiven_ false).
TSkin::~TSkin() {
    *alive_ = false;
    hoverTimer_.Stop();
    ReadAhead(false);
    if (image_) {
        image_->Bind(nullptr);
        if (!imageGiven_) delete image_.data();
    }
}

// Returns null when the file is not a regular file, the ini does not load, or the normal picture
// cannot be read. Otherwise the skin is built asleep, with its elements placed and coloured from
// the normal picture's rows.
std::unique_ptr<TSkin> CreateSkinOnImage(const QString& folder, const QString& file, QWidget* owner,
                                         TSkinImage* image, OnSkinEvent onEvent, int left, int top,
                                         int maxWidth, int maxHeight) {
    const QString path = SkinPath(folder, file);
    ProfileIni ini;
    if (!QFileInfo(path).isFile() || !ini.Load(path)) return nullptr;
    const QString pictureFolder = FolderOf(path);
    const QString screen = QStringLiteral("SCREEN");
    // Picture names in SCREEN are relative to the ini's own folder. An empty value gives an empty
    // path, which means the skin has no such picture.
    auto picturePath = [&](const char* key) {
        const QString name = ini.Value(screen, QLatin1String(key));
        return name.isEmpty() ? QString() : SkinPath(pictureFolder, name);
    };

    std::unique_ptr<TSkin> skin(new TSkin);
    TSkin::PictureFiles& files = skin->files_;
    // The order follows PictureFiles: normal, over, down, disable, hide, colour mask, then the two
    // limits.
    files = {picturePath("Normal"),
             picturePath("Over"),
             picturePath("Down"),
             picturePath("Disable"),
             picturePath("Hide"),
             picturePath("ColorMask"),
             maxWidth,
             maxHeight};
    // Built asleep: every picture is read only when the skin is first seen; the elements'
    // colours come straight from the normal picture's file.
    skin->awake_ = false;
    // Only the size and the sampled rows of the normal picture are read here.
    const SkinPictureRows normal(files.normal);
    if (normal.IsNull()) return nullptr;
    // A picture of 800 by 600 with maxWidth 640 and maxHeight 0 gives a skin of 640 by 600. A
    // limit of 0 or less leaves that side as the picture has it.
    skin->size_ = {maxWidth > 0 ? std::min(normal.Width(), maxWidth) : normal.Width(),
                   maxHeight > 0 ? std::min(normal.Height(), maxHeight) : normal.Height()};
    std::vector<uint32_t> row(static_cast<size_t>(skin->size_.width()));
    // Reads row y up to pixel x and gives the colour at x. A point outside the skin gives 0.
    auto sample = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= skin->size_.width() || y >= skin->size_.height()) return 0;
        normal.ReadRow(y, x + 1, row.data());
        return RgbToColour(row[static_cast<size_t>(x)]);
    };
    // The normal picture always counts as present. Each other state counts only when it is named
    // and readable; SetButtonPictures skips states without a picture.
    skin->hasPicture_[0] = true;
    for (size_t k = 1; k < 4; ++k) {
        const QString& state = k == 1 ? files.over : k == 2 ? files.down : files.disable;
        skin->hasPicture_[k] = !state.isEmpty() && !SkinPictureRows(state).IsNull();
    }
    skin->owner_ = owner;
    skin->onEvent_ = std::move(onEvent);
    // A key colour is taken only with an owner. The owner's Window palette role takes that colour,
    // and keyShaping_ makes UpdateWindowShape cut the pixels of that colour from the window.
    if (owner) {
        uint32_t key = 0;
        if (ParseTransparentColor(ini.Value(screen, QStringLiteral("TransparentColor")), &key)) {
            QPalette palette = owner->palette();
            palette.setColor(QPalette::Window, QColor::fromRgb(ColourToRgb(key)));
            owner->setPalette(palette);
            skin->keyShaping_ = true;
            skin->transparentColour_ = key;
        }
    }
    uint32_t focus = 0;
    // Without a parsable FocusColor, focusColour_ keeps its default.
    if (ParseTransparentColor(ini.Value(screen, QStringLiteral("FocusColor")), &focus))
        skin->focusColour_ = focus;
    const QString mask = ini.Value(screen, QStringLiteral("Mask"));
    if (!mask.isEmpty()) skin->maskPath_ = SkinPath(pictureFolder, mask);
    // Both offsets default to 0 and move every element PlaceElement places.
    const int offsetX = ParseIniInt(ini.Value(screen, QStringLiteral("OffsetX")), 0);
    const int offsetY = ParseIniInt(ini.Value(screen, QStringLiteral("OffsetY")), 0);

    // Arrows come from the skin's own folder, not the pictures' folder, at the scale the skin has
    // now.
    skin->arrowFolder_ = folder;
    skin->ReadArrows();

    // Each entry whose value parses becomes one element, in entry order; other entries are
    // skipped. The name comes from the parsed line, and FindButton finds the first of any
    // duplicate names.
    for (const auto& [key, value] : ini.SectionEntries(QStringLiteral("BUTTONPOS"))) {
        const std::optional<ElementLine> line = ParseElementLine(value);
        if (!line) continue;
        const ElementGeometry g =
            PlaceElement(*line, offsetX, offsetY, skin->size_.width(), skin->size_.height());
        auto b = std::make_unique<TSkinButton>();
        b->name = line->name;
        b->body.rect = b->loadedRect = g.body;
        b->textRect = g.textRect;
        b->slantLeft = g.slantLeft;
        b->slantRight = g.slantRight;
        // The background is the colour at the body's centre. For a body from (10, 20) to (50, 40),
        // sample(30, 30) is read. The text colour inverts the low 24 bits: 0x202020 gives
        // 0xDFDFDF.
        b->backColor = sample(g.body.left + g.body.Width() / 2, g.body.top + g.body.Height() / 2);
        b->textColor = b->backColor ^ 0xFFFFFFu;
        // All four state fonts start with that text colour.
        for (SkinFontRecord* f : {&b->normalFont, &b->overFont, &b->downFont, &b->disabledFont})
            f->colour = b->textColor;
        b->once = line->once;
        skin->buttons_.push_back(std::move(b));
    }

    const DefaultFont& font = TheDefaultFont();
    skin->fontName_ = font.family.isEmpty() ? QGuiApplication::font().family() : font.family;
    skin->charset_ = font.charset;

    // A given image is only unbound by the destructor, never deleted. One created here has the
    // owner as its parent.
    skin->imageGiven_ = image != nullptr;
    skin->image_ = image ? image : new TSkinImage(owner);
    skin->image_->Bind(skin.get());
    skin->image_->setEnabled(true);
    skin->image_->unsetCursor();
    skin->image_->setFixedSize(skin->size_);
    skin->image_->move(left, top);
    // An image without a parent would become a window of its own.
    if (skin->image_->parentWidget()) skin->image_->show();
    // A hidden image leaves the skin asleep. Its pictures are read on the first WakeUp.
    if (skin->image_->isVisible()) skin->WakeUp();
    return skin;
}

std::unique_ptr<TSkin> CreateSkin(const QString& folder, const QString& file, QWidget* owner,
                                  OnSkinEvent onEvent, int left, int top, int maxWidth,
                                  int maxHeight) {
    // Same as CreateSkinOnImage with an image that the skin creates and owns.
    return CreateSkinOnImage(folder, file, owner, nullptr, std::move(onEvent), left, top, maxWidth,
                             maxHeight);
}

void DestroySkin(std::unique_ptr<TSkin>& skin) {
    // The destructor does the rest.
    skin.reset();
}

int IndexOfName(const QString& name, const QStringList& names) {
    // Gives -1 when the name is absent.
    return static_cast<int>(names.indexOf(name));
}

// Null entries are skipped. Gives the first match, or -1.
int IndexOfName(const QString& name, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (names[i] && name == QString::fromUtf8(names[i])) return i;
    return -1;
}

// Called at creation and again by WakeUp when the scale changes, so arrows and their key colours
// follow scale_.
void TSkin::ReadArrows() {
    for (int k = 0; k < 8; ++k) {
        QImage& arrow = arrows_[static_cast<size_t>(k)];
        arrow = LoadSkinPictureAt(SkinPath(arrowFolder_, QLatin1String(kArrowFiles[k])), scale_);
        arrowKeys_[static_cast<size_t>(k)] = KeyColourOfArrow(k, arrow);
    }
}

// The first case that holds decides. Hidden: hide, else normal. Checked, unless ignoreChecked:
// down, so a checked element under the mouse still shows down. Enabled: down if hot and pressed,
// over if hot (normal for a noHover check), else normal. Disabled: disable, else normal. When the
// chosen layer is null the result is null, not the normal picture.
const SkinLayer* TSkin::StatePicture(const TSkinButton& b, const SkinPart& part) const {
    // Reading any state picture needs the pictures read, so a sleeping skin wakes here.
    Wake();
    auto present = [](const SkinLayer& layer) { return layer.isNull() ? nullptr : &layer; };
    if (!b.visible) return present(hide_.isNull() ? normalLayer_ : hide_);
    if (b.checked && !b.ignoreChecked) return present(down_);
    if (b.EffectivelyEnabled()) {
        if (part.hot && part.pressed) return present(down_);
        if (part.hot)
            return (b.kind == kKindCheck && b.noHover) ? present(normalLayer_) : present(over_);
        return present(normalLayer_);
    }
    return present(disable_.isNull() ? normalLayer_ : disable_);
}

QFont TSkin::MakeFont(const SkinFontRecord& record) const {
    return MakeSkinFont(fontName_, record);
}

// A linear search; null when no element has that name.
TSkinButton* TSkin::FindButton(const QString& name) const {
    for (const auto& b : buttons_)
        if (b->name == name) return b.get();
    return nullptr;
}

bool TSkin::SetText(const QString& name, const QString& text) {
    // False for an unknown name, else what LayoutCaption reports.
    TSkinButton* b = FindButton(name);
    return b && b->LayoutCaption(*this, text);
}

bool TSkin::SetCaption(const QString& name, const QString& text, int align,
                       const CaptionFont& normal, const CaptionFont& over, const CaptionFont& down,
                       const CaptionFont& disabled, bool disabledFlag, bool wordWrap, bool autoSize,
                       const SkinRect& textArea) {
    return SetCaption(FindButton(name), text, align, normal, over, down, disabled, disabledFlag,
                      wordWrap, autoSize, textArea);
}

bool TSkin::SetCaption(TSkinButton* b, const QString& text, int align, const CaptionFont& normal,
                       const CaptionFont& over, const CaptionFont& down,
                       const CaptionFont& disabled, bool disabledFlag, bool wordWrap, bool autoSize,
                       const SkinRect& textArea) {
    // Each field is written only when it differs, so changed means some setting really moved. An
    // empty textArea keeps the present text rectangle.
    if (!b) return false;
    bool changed = false;
    auto set = [&changed](auto& field, const auto& value) {
        if (field == value) return;
        field = value;
        changed = true;
    };
    set(b->align, align);
    set(b->normalFont, Apply(b->normalFont, normal));
    set(b->overFont, Apply(b->overFont, over));
    set(b->downFont, Apply(b->downFont, down));
    set(b->disabledFont, Apply(b->disabledFont, disabled));
    set(b->enabled, !disabledFlag);
    set(b->wordWrap, wordWrap);
    set(b->autoSize, autoSize);
    if (!textArea.IsEmpty()) set(b->textRect, textArea);
    const SkinRect bodyBefore = b->body.rect;
    // LayoutCaption may resize the body (autoSize), and that also counts as a change.
    const bool textChanged = b->LayoutCaption(*this, text);
    if (!(b->body.rect == bodyBefore)) changed = true;
    // A change that LayoutCaption reports gets no Redraw here. Only changed settings with the text
    // as it was are drawn at this point.
    if (changed && !textChanged) Redraw(b);
    return changed || textChanged;
}

bool TSkin::SetCaptionFont(const QString& name, const QString& text, int align, int size,
                           uint32_t colour, int style, bool disabledFlag, bool wordWrap,
                           bool autoSize, const SkinRect& textArea) {
    // One font for all four states.
    const CaptionFont f{size, colour, style};
    return SetCaption(name, text, align, f, f, f, f, disabledFlag, wordWrap, autoSize, textArea);
}

bool TSkin::SetCaptionFonts3(const QString& name, const QString& text, int align,
                             const CaptionFont& normal, const CaptionFont& over,
                             const CaptionFont& down, bool disabledFlag, bool wordWrap,
                             bool autoSize, const SkinRect& textArea) {
    // The disabled state takes the normal font.
    return SetCaption(name, text, align, normal, over, down, normal, disabledFlag, wordWrap,
                      autoSize, textArea);
}

bool TSkin::SetCaptionColors3(const QString& name, const QString& text, int align, int size,
                              int style, uint32_t normal, uint32_t over, uint32_t down,
                              bool disabledFlag, bool wordWrap, bool autoSize,
                              const SkinRect& textArea) {
    // The disabled colour is the normal one.
    return SetCaptionColors4(name, text, align, size, style, normal, over, down, normal,
                             disabledFlag, wordWrap, autoSize, textArea);
}

bool TSkin::SetCaptionColors4(const QString& name, const QString& text, int align, int size,
                              int style, uint32_t normal, uint32_t over, uint32_t down,
                              uint32_t disabled, bool disabledFlag, bool wordWrap, bool autoSize,
                              const SkinRect& textArea) {
    return SetCaptionColors4(FindButton(name), text, align, size, style, normal, over, down,
                             disabled, disabledFlag, wordWrap, autoSize, textArea);
}

bool TSkin::SetCaptionColors4(TSkinButton* b, const QString& text, int align, int size, int style,
                              uint32_t normal, uint32_t over, uint32_t down, uint32_t disabled,
                              bool disabledFlag, bool wordWrap, bool autoSize,
                              const SkinRect& textArea) {
    return SetCaption(b, text, align, {size, normal, style}, {size, over, style},
                      {size, down, style}, {size, disabled, style}, disabledFlag, wordWrap,
                      autoSize, textArea);
}

void TSkin::SetEnabled(const QString& name, bool enabled) {
    TSkinButton* b = FindButton(name);
    // An unknown name, or no change, draws nothing.
    if (!b || b->enabled == enabled) return;
    b->enabled = enabled;
    Redraw(b);
}

void TSkin::SetEnabledMany(const QStringList& names, bool enabled) {
    for (const QString& n : names) SetEnabled(n, enabled);
}

void TSkin::SetVisible(const QString& name, bool visible) {
    TSkinButton* b = FindButton(name);
    if (!b || b->visible == visible) return;
    b->visible = visible;
    // Shown, the element draws itself. Hidden, what lies under it is drawn by DrawHidden, then
    // flushed.
    if (visible) {
        Redraw(b);
    } else {
        DrawHidden(b);
        Flush(false);
    }
}

void TSkin::DrawHidden(TSkinButton* b) {
    // Tint elements, and non-picture elements marked to draw when hidden, still draw themselves.
    // Others get their hidden picture (hide, else normal) copied over their loaded area, slants
    // included. Asleep, the copy is owed to the wake.
    if (b->kind == kKindTint || (b->drawWhenHidden && b->kind != kKindPicture)) {
        b->DrawButton(*this);
        return;
    }
    if (PutOffDraw(*b, kDrawHidden)) return;
    if (const SkinLayer* pic = StatePicture(*b, b->body))
        CopyArea(canvas_, *pic, b->loadedRect, b->slantLeft, b->slantRight);
    dirty_ = true;
}

void TSkin::SetVisibleMany(const QStringList& names, bool visible) {
    for (const QString& n : names) SetVisible(n, visible);
}

void TSkin::SetDrawWhenHidden(const QString& name, bool on) {
    if (TSkinButton* b = FindButton(name)) b->drawWhenHidden = on;
}

void TSkin::SetChecked(const QString& name, bool checked) {
    SetChecked(FindButton(name), checked);
}

// Only b is reported through NotifySkinChange. After any change of b, each other checked element
// of the same group (group 0 or more) is unchecked and redrawn. For example, with A checked in
// group 2, SetChecked(B, true) leaves only B checked.
void TSkin::SetChecked(TSkinButton* b, bool checked) {
    if (!b || b->checked == checked) return;
    b->checked = checked;
    Redraw(b);
    NotifySkinChange(*this, *b, SkinChange::Value);
    if (b->group < 0) return;
    for (const auto& other : buttons_) {
        if (other.get() == b || other->group != b->group || !other->checked) continue;
        other->checked = false;
        Redraw(other.get());
    }
}

void TSkin::SetCheckedMany(const QStringList& names, bool checked) {
    for (const QString& n : names) SetChecked(n, checked);
}

bool TSkin::IsChecked(const QString& name) const {
    const TSkinButton* b = FindButton(name);
    return b && b->checked;
}

bool TSkin::IsEnabled(const QString& name) const {
    const TSkinButton* b = FindButton(name);
    return b && b->EffectivelyEnabled();
}

// Active means visible, effectively enabled and in any mouse state: hot, pressed, captured or
// clicked.
bool TSkin::IsActive(const QString& name) const {
    const TSkinButton* b = FindButton(name);
    return b && b->visible && b->EffectivelyEnabled() &&
           (b->body.hot || b->body.pressed || b->body.captured || b->body.clicked);
}

// A group below 0 puts the element in no group (see SetChecked and FocusStops).
void TSkin::MakeCheckButton(const QString& name, int group, bool noHover) {
    TSkinButton* b = FindButton(name);
    if (!b) return;
    b->kind = kKindCheck;
    b->group = group;
    b->noHover = noHover;
}

void TSkin::MakeCheckButtons(const QStringList& names, int group) {
    for (const QString& n : names) MakeCheckButton(n, group, false);
}

void TSkin::MakeSwatch(const QString& name, bool recolourWhite) {
    TSkinButton* b = FindButton(name);
    if (!b) return;
    b->kind = kKindSwatch;
    b->recolourWhite = recolourWhite;
}

void TSkin::MakeTint(const QString& name, int tintLevel) {
    TSkinButton* b = FindButton(name);
    if (!b) return;
    b->kind = kKindTint;
    b->tintLevel = tintLevel;
}

// Only the low 8 bits of the level are kept: 0x1FF gives 255. Drawing is skipped only for a tint
// element with the same colour and level. The kind is left as it is, the rainbow is turned off,
// and a false flush lets callers batch several swatches before one Flush.
void TSkin::SetSwatchColor(const QString& name, uint32_t colour, int tintLevel, bool flush) {
    TSkinButton* b = FindButton(name);
    if (!b) return;
    const int level = tintLevel & 0xFF;
    if (b->kind == kKindTint && b->swatchColor == colour && b->tintLevel == level) return;
    b->swatchColor = colour;
    b->tintLevel = level;
    b->rainbow = false;
    b->DrawButton(*this);
    if (flush) Flush(false);
}

void TSkin::SetRainbow(const QString& name, bool on) {
    TSkinButton* b = FindButton(name);
    if (!b || b->rainbow == on) return;
    b->rainbow = on;
    Redraw(b);
}

void TSkin::SetTextColor(const QString& name, uint32_t colour, bool redraw) {
    TSkinButton* b = FindButton(name);
    if (!b) return;
    for (SkinFontRecord* f : {&b->normalFont, &b->overFont, &b->downFont, &b->disabledFont})
        f->colour = colour;
    if (redraw) Redraw(b);
}

void TSkin::SetBackColor(const QString& name, uint32_t colour, bool redraw) {
    TSkinButton* b = FindButton(name);
    if (!b) return;
    b->backColor = colour;
    if (redraw) Redraw(b);
}

void TSkin::MakeSpin(const QString& name, int minimum, int maximum, int value, bool showNumber,
                     const QString& text) {
    TSkinButton* b = FindButton(name);
    if (!b) return;
    b->MakeSpin(minimum, maximum, value, showNumber, text);
    Redraw(b);
}

void TSkin::SetSpinValue(const QString& name, int value, const QString& text) {
    TSkinButton* b = FindButton(name);
    // Only spin elements take a value; the change is reported to the listener after the draw.
    if (!b || b->kind != kKindSpin) return;
    b->SetSpinValue(value, text);
    Redraw(b);
    NotifySkinChange(*this, *b, SkinChange::Value);
}

void TSkin::MakeSlider(const QString& name, int minimum, int maximum, int position, bool reversed,
                       bool withThumb, bool direction, int markerLeft, int markerTop,
                       int markerRight, int markerBottom, bool showWhenDisabled) {
    TSkinButton* b = FindButton(name);
    if (!b) return;
    b->MakeSlider(*this, minimum, maximum, position, reversed, withThumb, direction,
                  {markerLeft, markerTop, markerRight, markerBottom}, showWhenDisabled);
    Redraw(b);
}

void TSkin::SetSliderPosition(const QString& name, int position) {
    TSkinButton* b = FindButton(name);
    // Only slider elements take a position.
    if (!b || b->kind != kKindSlider) return;
    b->SetSliderPosition(position);
    Redraw(b);
    NotifySkinChange(*this, *b, SkinChange::Value);
}

void TSkin::MakePercentBar(const QString& name, int minimum, int maximum, int value, int threshold,
                           bool showText, bool reversed) {
    TSkinButton* b = FindButton(name);
    if (!b) return;
    b->MakePercentBar(minimum, maximum, value, threshold, showText, reversed);
    Redraw(b);
}

void TSkin::SetPercentRange(const QString& name, int minimum, int maximum, int value) {
    TSkinButton* b = FindButton(name);
    // Only percent bars are touched; the new range is always redrawn.
    if (!b || b->kind != kKindPercent) return;
    b->percentMin = minimum;
    b->percentMax = maximum;
    b->SetPercentValue(value, true);
    Redraw(b);
}

void TSkin::SetPercentValue(const QString& name, int value) {
    TSkinButton* b = FindButton(name);
    if (!b || b->kind != kKindPercent) return;
    // A value that SetPercentValue reports as unchanged is neither drawn nor reported.
    if (!b->SetPercentValue(value, false)) return;
    Redraw(b);
    NotifySkinChange(*this, *b, SkinChange::Value);
}

// The box becomes a disabled picture element that shows its pictures through the source element's
// rectangle. The source element is hidden, so what lies under it is drawn.
void TSkin::MakePictureBox(const QString& name, const QString& sourceName) {
    TSkinButton* b = FindButton(name);
    const TSkinButton* source = FindButton(sourceName);
    if (!b || !source) return;
    b->kind = kKindPicture;
    b->enabled = false;
    b->pictureSource = source->body.rect;
    SetVisible(sourceName, false);
}

void TSkin::ShowPicture(const QString& name, const QString& folder, const QString& file) {
    TSkinButton* b = FindButton(name);
    if (!b || b->kind != kKindPicture) return;
    const QString path = SkinPath(folder, file);
    // Only a new path is drawn, or owed while asleep. The Flush after it shows nothing unless some
    // draw marked the canvas dirty.
    if (path != b->picturePath) {
        b->picturePath = path;
        if (!PutOffDraw(*b, kDrawPicture)) DrawPicture(b);
    }
    Flush(false);
}

// With no picture, the normal picture erases the body. Otherwise the source rectangle is cut to
// fit the body, the picture and itself, moved back inside the picture, and held at 0 or more.
void TSkin::DrawPicture(TSkinButton* b) {
    const QImage picture = LoadSkinPictureAt(b->picturePath, scale_);
    const QSize size = LogicalSize(picture);
    const SkinRect& body = b->body.rect;
    if (!picture.isNull()) {
        SkinRect source = b->pictureSource;
        // An empty source, or one starting beyond the body's size, means the body's size from the
        // picture's top-left corner.
        if (source.IsEmpty() || source.left >= body.Width() || source.top >= body.Height())
            source = {0, 0, body.Width(), body.Height()};
        const int w = std::min({body.Width(), size.width(), source.Width()});
        const int h = std::min({body.Height(), size.height(), source.Height()});
        // Take a body of 100 by 80, a picture of 60 by 200 and a source (10, 150, 110, 230). Then
        // w is 60 and h is 80, left moves to 0 and top to 120, and (0, 120, 60, 200) is copied to
        // the body's corner.
        if (source.left + w > size.width()) source.left = size.width() - w;
        if (source.top + h > size.height()) source.top = size.height() - h;
        source.left = std::max(source.left, 0);
        source.top = std::max(source.top, 0);
        CopyAreaTo(canvas_, body.left, body.top, picture,
                   {source.left, source.top, source.left + w, source.top + h});
    } else {
        CopyArea(canvas_, normal_, body);
    }
    dirty_ = true;
}

// The first element takes the second's loaded area, name and pointer. The second's visibility and
// its handling of checked are set here, without a redraw.
void TSkin::LinkArea(const QString& name, const QString& secondName, bool secondVisible,
                     bool hitIncludesSecond, bool secondIgnoresChecked) {
    TSkinButton* p = FindButton(name);
    TSkinButton* q = FindButton(secondName);
    if (!p || !q) return;
    p->linkRect = q->loadedRect;
    p->linkName = q->name;
    p->linked = q;
    p->linkHit = hitIncludesSecond;
    q->ignoreChecked = secondIgnoresChecked;
    q->visible = secondVisible;
}

void TSkin::SetButtonPictures(const QString& name, const QString& folder, const QString& normalFile,
                              const QString& overFile, const QString& downFile,
                              const QString& disableFile, bool keepPosition) {
    TSkinButton* b = FindButton(name);
    if (!b) return;
    // A missing disabled file falls back to the normal file.
    const QString files[4] = {normalFile, overFile, downFile,
                              disableFile.isEmpty() ? normalFile : disableFile};
    const SkinRect& body = b->body.rect;
    // With keepPosition, the picture is read at the body's own coordinates; without it, from its
    // top-left corner.
    const SkinRect source = keepPosition ? body : SkinRect{0, 0, body.Width(), body.Height()};
    bool copied = false;
    for (size_t k = 0; k < 4; ++k) {
        // A state is skipped when it has no file, the skin has no picture for it, the same path
        // was already laid, or the file is unreadable.
        if (files[k].isEmpty() || !hasPicture_[k]) continue;
        const QString path = SkinPath(folder, files[k]);
        if (b->pictureFiles[k] == path) continue;
        QImage picture = LoadSkinPictureAt(path, scale_);
        if (picture.isNull()) continue;
        LaidPicture laid{static_cast<int>(k), QPoint(body.left, body.top), std::move(picture),
                         source, path};
        // The picture is laid now only when awake, but always kept, so each wake can lay it again
        // on the pictures it reads.
        if (awake_) Lay(laid);
        KeepLaid(std::move(laid));
        b->pictureFiles[k] = path;
        copied = true;
    }
    // A hidden element is not redrawn here.
    if (copied && b->visible) Redraw(b);
}

void TSkin::Lay(const LaidPicture& laid) {
    const int x = laid.at.x(), y = laid.at.y();
    // States 1 to 3 are pasted into the over, down or disable layer; state 0 goes into the normal
    // picture below.
    if (laid.state > 0) {
        SkinLayer* const layers[4] = {nullptr, &over_, &down_, &disable_};
        layers[laid.state]->Paste(x, y, laid.picture, laid.source);
        return;
    }
    // The state pictures read the normal one where they do not differ from it.
    const SkinRect at{x, y, x + laid.source.Width(), y + laid.source.Height()};
    // Done before the copy into normal_, while that area still holds the old pixels, so the state
    // layers there no longer follow the normal picture's change.
    for (SkinLayer* layer : {&over_, &down_, &disable_, &hide_}) layer->Detach(at);
    CopyAreaTo(normal_, x, y, laid.picture, laid.source);
}

void TSkin::KeepLaid(LaidPicture laid) {
    laid_.push_back(std::move(laid));
    // Asleep, the canvas still needs the pictures laid before it fell asleep.
    if (awake_) CompactLaid();
}

// Walks from the end. For each later picture, earlier ones with the same state, place, source and
// logical size are erased, and i is lowered because the later entry moved down one.
void TSkin::CompactLaid() {
    // A later picture at the same place covers an earlier one entirely.
    for (size_t i = laid_.size(); i-- > 0;) {
        const LaidPicture& later = laid_[i];
        for (size_t j = i; j-- > 0;) {
            const LaidPicture& p = laid_[j];
            if (p.state == later.state && p.at == later.at && p.source == later.source &&
                LogicalSize(p.picture) == LogicalSize(later.picture)) {
                laid_.erase(laid_.begin() + static_cast<std::ptrdiff_t>(j));
                --i;
            }
        }
    }
}

void TSkin::SetHint(const QString& name, const QString& hint, bool showHint, bool captionAsHint) {
    TSkinButton* b = FindButton(name);
    if (!b) return;
    b->hint = hint;
    b->showHint = showHint;
    // The caption serves as the hint only when no hint text is given.
    b->hintIsCaption = captionAsHint && hint.isEmpty();
}

void TSkin::SetSkinFont(const QString& fontName, int charset, bool relayout) {
    bool changed = false;
    // An empty font name keeps the present family.
    if (!fontName.isEmpty() && fontName != fontName_) {
        fontName_ = fontName;
        changed = true;
    }
    if (charset != charset_) {
        charset_ = charset;
        changed = true;
    }
    // A change is drawn only when relayout is asked for; then every element is laid out again and
    // redrawn.
    if (relayout && changed) Redraw(QString(), true);
}

void TSkin::Redraw(const QString& name, bool relayout) {
    // With relayout, auto-sized elements lay out their present caption again before drawing.
    auto one = [&](TSkinButton* b) {
        if (relayout && b->autoSize) b->LayoutCaption(*this, b->caption);
        b->DrawButton(*this);
    };
    if (name.isEmpty()) {
        for (const auto& b : buttons_) one(b.get());
    } else if (TSkinButton* b = FindButton(name)) {
        one(b);
    }
    // Flushes even when the name matched nothing.
    Flush(false);
}

void TSkin::Redraw(TSkinButton* b) {
    b->DrawButton(*this);
    Flush(false);
}

void TSkin::Flush(bool force) {
    // Asleep nothing is shown; awake, only a dirty canvas is shown unless force is set. dirty_ is
    // cleared before the image test.
    if (!awake_ || (!dirty_ && !force)) return;
    dirty_ = false;
    if (!image_) return;
    image_->SetPicture(canvas_);
    // shapeQueued_ lets only one update wait at a time. Flushes until it runs add nothing, and
    // alive_ stops it if the skin is gone first.
    if (keyShaping_ && !shapeQueued_ && owner_) {
        // Captions change one after the other; the shape follows once they are all drawn.
        shapeQueued_ = true;
        QMetaObject::invokeMethod(
            owner_,
            [this, alive = alive_] {
                if (!*alive) return;
                shapeQueued_ = false;
                UpdateWindowShape();
            },
            Qt::QueuedConnection);
    }
}

// Lets const methods that read pictures wake the skin first.
TSkin& TSkin::Woken() const {
    TSkin& self = const_cast<TSkin&>(*this);
    self.WakeUp();
    return self;
}

// Touches no skin member, since the read-ahead thread runs it with copies of the files, size and
// scale.
std::unique_ptr<TSkin::Pictures> TSkin::ReadPictures(const PictureFiles& files, QSize size,
                                                     int scale) {
    auto read = [&files, scale](const QString& path) {
        return path.isEmpty()
                   ? QImage()
                   : CutPicture(LoadSkinPictureAt(path, scale), files.maxWidth, files.maxHeight);
    };
    auto pictures = std::make_unique<Pictures>();
    pictures->scale = scale;
    QImage& normal = pictures->normal;
    normal = read(files.normal);
    // A file changed or gone since the skin was built must not change the canvas size.
    if (normal.size() != size * scale || PictureScale(normal) != scale) {
        QImage fitted(size * scale, QImage::Format_RGB32);
        fitted.setDevicePixelRatio(scale);
        fitted.fill(Qt::black);
        if (PictureScale(normal) == scale) {
            const QSize logical = LogicalSize(normal);
            CopyAreaTo(fitted, 0, 0, normal, {0, 0, logical.width(), logical.height()});
        }
        normal = fitted;
    }
    pictures->colorMask = read(files.colorMask);
    // The state pictures keep only where they differ from the normal one; a twin is read row
    // by row as the plain picture is, a missing one made from the plain picture.
    auto layer = [&](const QString& path) {
        if (path.isEmpty()) return SkinLayer();
        // At scale 2, TwinFile gives the twin file, or empty when there is none. The plain picture
        // is then read at that scale and held against the normal one.
        const QString file = scale == 1 ? path : TwinFile(path, scale);
        if (!file.isEmpty())
            return SkinLayer(SkinPictureRows(file), files.maxWidth, files.maxHeight, &normal);
        return SkinLayer(read(path), &normal);
    };
    pictures->over = layer(files.over);
    pictures->down = layer(files.down);
    pictures->disable = layer(files.disable);
    pictures->hide = layer(files.hide);
    return pictures;
}

void TSkin::ReadAhead(bool on) {
    if (!on) {
        // Waited for, so that no reading outlives the skin, or the program.
        if (readAhead_.valid()) readAhead_.wait();
        readAhead_ = {};
        return;
    }
    // Nothing starts for an awake skin or while a read is pending.
    if (awake_ || readAhead_.valid()) return;
    // The promise is shared with the task and the future kept here. The scale is noted, so WakeUp
    // uses the result only at that scale.
    auto promise = std::make_shared<std::promise<std::unique_ptr<Pictures>>>();
    readAhead_ = promise->get_future();
    readAheadScale_ = WantedScale();
    ReadAheadThread().start([promise, files = files_, size = size_, scale = readAheadScale_] {
        promise->set_value(ReadPictures(files, size, scale));
    });
}

int TSkin::WantedScale() const {
    // No image, or a pixel ratio of 1 or less, gives 1. Above that, 2 only when the normal picture
    // has a twin at 2. The twin test is made once and kept in hasTwins_.
    if (!image_ || image_->devicePixelRatio() <= 1.0) return 1;
    // Only the twin's header is read here; its pixels wait for the wake.
    if (!hasTwins_) hasTwins_ = HasTwin(files_.normal, 2);
    return *hasTwins_ ? 2 : 1;
}

void TSkin::FollowScale() {
    // Asleep, nothing is done, since WakeUp takes the wanted scale itself. Awake at another scale,
    // the pictures are dropped and read again.
    if (!awake_ || WantedScale() == scale_) return;
    Sleep();
    WakeUp();
}

void TSkin::DrawEveryElement() {
    // Hidden elements are drawn first, so visible elements that overlap them are drawn on top.
    // Picture boxes without a path are skipped.
    for (const auto& b : buttons_)
        if (!b->visible) DrawHidden(b.get());
    for (const auto& b : buttons_) {
        if (!b->visible) continue;
        if (b->kind != kKindPicture)
            b->DrawButton(*this);
        else if (!b->picturePath.isEmpty())
            DrawPicture(b.get());
    }
}

void TSkin::Sleep() {
    if (!awake_) return;
    // Only the canvas's difference from the normal picture is kept, with the count of laid
    // pictures, so WakeUp can rebuild the canvas. Every picture is dropped.
    canvasDiff_ = SkinLayer(canvas_, &normal_);
    laidAtSleep_ = laid_.size();
    canvas_ = normal_ = colorMask_ = QImage();
    for (SkinLayer* layer : {&normalLayer_, &over_, &down_, &disable_, &hide_})
        *layer = SkinLayer();
    awake_ = false;
}

void TSkin::WakeUp() {
    if (awake_) return;
    // Set first, so the draws below are not put off again (PutOffDraw tests awake_).
    awake_ = true;
    const int scale = WantedScale();
    std::unique_ptr<Pictures> read;
    // A read-ahead at another scale is waited for and thrown away, and the pictures are read here
    // instead.
    if (readAhead_.valid() && readAheadScale_ == scale) read = readAhead_.get();
    ReadAhead(false);
    if (!read) read = ReadPictures(files_, size_, scale);
    // The canvas kept asleep was drawn at the old scale: at a new one it is drawn again.
    const bool redraw = scale != scale_ && !canvasDiff_.isNull();
    if (scale != scale_) {
        scale_ = scale;
        ReadArrows();
        // Laid pictures are read again at the new scale. If a file is gone, the old picture is
        // stretched instead: 20 by 10 logical at scale 2 becomes 40 by 20 pixels, with a ratio of
        // 2.
        for (LaidPicture& laid : laid_) {
            QImage again = LoadSkinPictureAt(laid.path, scale_);
            laid.picture = again.isNull() ? laid.picture.scaled(LogicalSize(laid.picture) * scale_)
                                          : std::move(again);
            laid.picture.setDevicePixelRatio(scale_);
        }
    }
    if (redraw) canvasDiff_ = SkinLayer();
    normal_ = std::move(read->normal);
    normalLayer_ = SkinLayer(&normal_);
    colorMask_ = std::move(read->colorMask);
    SkinLayer* const layers[] = {&over_, &down_, &disable_, &hide_};
    SkinLayer* const readLayers[] = {&read->over, &read->down, &read->disable, &read->hide};
    for (size_t k = 0; k < 4; ++k) {
        *layers[k] = std::move(*readLayers[k]);
        // The same pixels, now held by normal_.
        layers[k]->Rebase(&normal_);
    }
    auto layNormal = [this](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (laid_[i].state == 0) Lay(laid_[i]);
    };
    // The canvas was kept against the normal picture as it was when the skin fell asleep.
    layNormal(0, laidAtSleep_);
    canvas_ = canvasDiff_.isNull() ? normal_.copy() : canvasDiff_.ToImage();
    canvasDiff_ = SkinLayer();
    layNormal(laidAtSleep_, laid_.size());
    for (const LaidPicture& laid : laid_)
        if (laid.state > 0) Lay(laid);
    laidAtSleep_ = 0;
    CompactLaid();
    // After a scale change the kept canvas was dropped, so every element is drawn again; then the
    // draws owed during the sleep are made.
    if (redraw) DrawEveryElement();
    MakeOwedDraws();
    dirty_ = true;
    // Forced, so the image gets the new canvas even when no draw marked it dirty.
    Flush(true);
    UpdateWindowShape();
}

bool TSkin::PutOffDraw(TSkinButton& b, SkinDraw draw) {
    // Asleep, the draw gets the next number in a count shared by all elements. A later request of
    // the same kind for the same element overwrites its number, so only the last is kept.
    if (awake_) return false;
    b.owedDraws[static_cast<size_t>(draw)] = ++drawsPutOff_;
    return true;
}

void TSkin::MakeOwedDraws() {
    // The last draw of each kind, in the order they were asked for: a later draw of an
    // element covers what its earlier draws of the same kind drew.
    std::vector<std::tuple<uint64_t, TSkinButton*, SkinDraw>> owed;
    for (const auto& b : buttons_) {
        for (size_t d = 0; d < b->owedDraws.size(); ++d) {
            // Each number is taken and cleared, so a draw is owed once.
            if (b->owedDraws[d]) owed.emplace_back(b->owedDraws[d], b.get(), SkinDraw(d));
            b->owedDraws[d] = 0;
        }
    }
    // The numbers are unique, so the sort restores request order. For example, A hidden as 3, B
    // drawn as 5 and A drawn as 7 run in that order.
    std::sort(owed.begin(), owed.end());
    for (const auto& [order, b, draw] : owed) {
        if (draw == kDrawButton)
            b->DrawButton(*this);
        else if (draw == kDrawHidden)
            DrawHidden(b);
        else
            DrawPicture(b);
    }
}

void TSkin::ResetMouse() {
    ProcessMouse(0, 0, false, false);
    TheSkinBalloonHint().Close();
}

void TSkin::BringToFront() {
    if (image_) image_->raise();
}

bool TSkin::TakesFocus(const TSkinButton& b) const {
    return b.visible && b.EffectivelyEnabled() && ReactsToMouse(b);
}

bool TSkin::ReactsToMouse(const TSkinButton& b) const {
    const SkinRect& r = b.body.rect;
    // An empty body, or a middle row whose slanted span is empty, never takes the mouse.
    if (r.right <= r.left || r.bottom <= r.top) return false;
    // An area with no pixel to hit (child skins lie over it) is no element to go to.
    int left = 0, right = 0;
    SlantedRow(r, b.slantLeft, b.slantRight, (r.top + r.bottom) / 2, &left, &right);
    if (left >= right) return false;
    // Check, spin, slider and swatch elements always react. Push elements react only when the over
    // or down picture differs from the normal one somewhere in their body. Every other kind never
    // reacts.
    switch (b.kind) {
        case kKindCheck:
        case kKindSpin:
        case kKindSlider:
        case kKindSwatch: return true;
        case kKindPush: break;
        default: return false;
    }
    // The comparison needs the pictures, so the skin is woken.
    const TSkin& s = Woken();
    for (const SkinLayer* state : {&s.over_, &s.down_}) {
        if (state->isNull()) continue;
        for (int y = r.top; y < std::min(r.bottom, state->height()); ++y)
            for (int x = r.left; x < std::min(r.right, state->width()); ++x)
                if (state->pixel(x, y) != s.normalLayer_.pixel(x, y)) return true;
    }
    return false;
}

std::vector<TSkinButton*> TSkin::FocusStops() const {
    std::vector<TSkinButton*> stops;
    // Stops follow element order. For a group holding A, B (checked) and C, one stop stands at A's
    // place and holds B.
    for (const auto& p : buttons_) {
        TSkinButton* b = p.get();
        if (!TakesFocus(*b)) continue;
        if (b->kind == kKindCheck && b->group >= 0) {
            // One stop for the group: its checked element, else the first one met.
            auto same = std::find_if(stops.begin(), stops.end(), [b](const TSkinButton* o) {
                return o->kind == kKindCheck && o->group == b->group;
            });
            if (same != stops.end()) {
                if (b->checked && !(*same)->checked) *same = b;
                continue;
            }
        }
        stops.push_back(b);
    }
    return stops;
}

void TSkin::SetFocusedElement(TSkinButton* b) {
    if (focused_ == b) return;
    focused_ = b;
    // Repaints the image so the focus mark moves. The change is reported only when some element
    // gains focus.
    if (image_) image_->update();
    if (b) NotifySkinChange(*this, *b, SkinChange::Focus);
}

void TSkin::FireEvent(const QString& name) {
    TSkinButton* b = FindButton(name);
    // An unknown name, or no handler, does nothing.
    if (!onEvent_ || !b) return;
    SkinCallbackScope scope;
    onEvent_(this, b);
}

void TSkin::ShowPage() {
    if (image_) image_->show();
}

void TSkin::HidePage() {
    // The mouse state is reset first, so no element stays hot or pressed while hidden.
    ResetMouse();
    if (image_) image_->hide();
}

void TSkin::CentreOver(const QWidget* window, uint32_t keyColour) {
    QRect over;
    if (window)
        over = window->geometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->geometry();
    // Without a window or a primary screen, the rectangle is empty. PlaceWindow then neither moves
    // nor sizes the window, but still reloads the mask and shapes it.
    PlaceWindow(over.left(), over.top(), over.left() + over.width(), over.top() + over.height(),
                true, keyColour);
}

void TSkin::ShowTitle(const QString& title) {
    // The title is set only when the owner is a window that holds the skin's image, or is that
    // image.
    if (owner_ && owner_->isWindow() && image_ &&
        (image_ == owner_ || owner_->isAncestorOf(image_)))
        owner_->setWindowTitle(title);
}

void TSkin::PlaceWindow(int left, int top, int right, int bottom, bool centre, uint32_t keyColour) {
    if (!owner_) return;
    if (right > left && bottom > top && image_) {
        const int w = size_.width(), h = size_.height();
        int x = left, y = top;
        // Over (0, 0, 1920, 1080), a skin of 800 by 600 goes to (560, 240). A skin wider than the
        // screen is pushed left, then held at 0.
        if (centre) {
            x = left + (right - left - w) / 2;
            y = top + (bottom - top - h) / 2;
        }
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->geometry().size();
            if (x + w > size.width()) x = size.width() - w;
            if (y + h > size.height()) y = size.height() - h;
        }
        owner_->move(std::max(x, 0), std::max(y, 0));
        owner_->resize(w, h);
    }
    QRegion region;
    // The mask is read again on each call; when it fails to load, the mask region is dropped.
    if (LoadMaskRegion(maskPath_, keyColour, &region))
        maskRegion_ = region;
    else
        maskRegion_.reset();
    UpdateWindowShape();
    owner_->update();
}

void TSkin::UpdateWindowShape() {
    // A sleeping skin's window is not shown; waking shapes it.
    if (!owner_ || (keyShaping_ && !awake_)) return;
    if (!maskRegion_ && !keyShaping_) {
        if (appliedShape_) owner_->clearMask();
        appliedShape_.reset();
        return;
    }
    QRegion shape = maskRegion_ ? *maskRegion_ : QRegion(owner_->rect());
    // No colour keys on this platform: pixels of the transparent colour are cut from the
    // window's shape instead.
    if (keyShaping_ && image_ && (image_ == owner_ || owner_->isAncestorOf(image_))) {
        // The image may lie inside the owner, so the cut-out pixels are moved into the owner's
        // coordinates.
        const QPoint at = image_->mapTo(owner_, QPoint(0, 0));
        shape -= keyRegion_.Of(image_->Picture(), transparentColour_).translated(at);
    }
    // An unchanged shape is not set again.
    if (appliedShape_ && *appliedShape_ == shape) return;
    // Wayland cuts only the input to a window's shape and shows every pixel, so there the
    // window has alpha and its picture is drawn inside the shape alone (TSkinImage).
    if (owner_->isWindow() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        owner_->setAttribute(Qt::WA_TranslucentBackground);
    owner_->setMask(shape);
    appliedShape_ = shape;
}

}  // namespace z310
