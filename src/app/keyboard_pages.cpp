#include "app/keyboard_pages.h"

#include <QLineEdit>
#include <QWidget>
#include <memory>

#include "app/colour_picker.h"
#include "app/control_factory.h"
#include "device/class_device5294.h"
#include "device/page_skin.h"
#include "lang/language.h"
#include "model/profile_store.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_colours.h"

namespace z310 {

namespace {

using namespace skin_colour;

enum : int { kLeft = -1, kCentre = 0, kRight = 1 };

const char* const kPageFiles[] = {"Z310/skin_performance.ini", "Z310/skin_backlight.ini",
                                  "Z310/skin_assignment.ini"};

// A page skin as the device object keeps it; the keyboard picture shows over every page.
class SkinPage final : public PageSkin {
public:
    SkinPage(std::unique_ptr<TSkin> skin, TSkin* picture)
        : skin_(std::move(skin)), picture_(picture) {}
    void ShowPage() override {
        skin_->ShowPage();
        skin_->BringToFront();
        if (picture_) {
            picture_->ShowPage();
            picture_->BringToFront();
        }
    }
    void HidePage() override {
        skin_->HidePage();
        if (picture_) picture_->HidePage();
    }
    void SetPageFont(const QString& face, int charset, bool relayout) override {
        skin_->SetPageFont(face, charset, relayout);
        if (picture_) picture_->SetPageFont(face, charset, relayout);
    }
    TSkin& Skin() { return *skin_; }

private:
    std::unique_ptr<TSkin> skin_;
    TSkin* picture_;
};

// The caption styles of the pages.
enum class Style { Title, SubCaption, Radio, MenuButton, Grey10, White10 };

void Caption(TSkin& s, const QString& name, const QString& text, Style style, int align = kCentre) {
    switch (style) {
        case Style::Title: s.SetCaptionFont(name, text, align, 12, kWhite, kFontBold); break;
        case Style::SubCaption: s.SetCaptionFont(name, text, align, 10, kGrey, kFontBold); break;
        case Style::Radio:
            s.SetCaptionColors4(name, text, align, 10, kFontBold, kGrey, kLightGrey, kWhite,
                                kDarkGrey);
            break;
        case Style::MenuButton:
            s.SetCaptionColors3(name, text, align, 10, kFontBold, kGrey, kLightGrey, kRed);
            break;
        case Style::Grey10: s.SetCaptionFont(name, text, align, 10, kGrey, 0); break;
        case Style::White10: s.SetCaptionFont(name, text, align, 10, kWhite, 0); break;
    }
}

struct PageText {
    int page;
    const char* element;
    int text;
    Style style;
};

// Texts of the pages in the active language.
const PageText kPageTexts[] = {
    {0, "Key Mode Caption", 94, Style::Title},
    {0, "Key Std Mode Caption", 96, Style::SubCaption},
    {0, "Key Std Mode", 96, Style::Radio},
    {0, "Key Game Mode Caption", 97, Style::SubCaption},
    {0, "Key Game Mode", 97, Style::Radio},
    {0, "Slow Caption", 98, Style::SubCaption},
    {0, "Repeat Speed Slow Caption", 98, Style::SubCaption},
    {0, "Fast Caption", 99, Style::SubCaption},
    {0, "Repeat Speed Fast Caption", 99, Style::SubCaption},
    {0, "Test Repeat Caption", 85, Style::Grey10},
    {0, "Repeat Delay Caption", 95, Style::Title},
    {0, "Repeat Speed Caption", 100, Style::Title},
    {1, "LightEffect", 110, Style::Radio},
    {1, "Backlight Effect Caption", 110, Style::Title},
    {1, "LightEffect UserMode", 133, Style::Radio},
    {1, "Basic Color Caption", 109, Style::Title},
    {1, "Brightness Caption", 111, Style::Title},
    {1, "Brightness Dark Caption", 112, Style::SubCaption},
    {1, "Brightness Light Caption", 113, Style::SubCaption},
    {1, "Speed Caption", 114, Style::Title},
    {1, "Speed Slow Caption", 98, Style::SubCaption},
    {1, "Speed Fast Caption", 99, Style::SubCaption},
    {1, "Color Preview Caption", 115, Style::SubCaption},
    {2, "Macro Button Caption", 116, Style::Title},
    {2, "G Mode On Caption", 117, Style::SubCaption},
    {2, "G Mode On", 117, Style::Radio},
    {2, "G Mode Off Caption", 118, Style::SubCaption},
    {2, "G Mode Off", 118, Style::Radio},
    {2, "G Mode Function Caption", 119, Style::Title},
    {2, "G Mode Option Dis Alt_Tab", 120, Style::Radio},
    {2, "G Mode Option Dis Alt_F4", 121, Style::Radio},
    {2, "G Mode Option Dis Shift_Tab", 122, Style::Radio},
    {2, "G Mode Option Dis win", 123, Style::White10},
    {2, "G Mode Option Swap WASD", 176, Style::Radio},
};

const char* const kGameOptions[] = {"G Mode Option Dis Alt_Tab", "G Mode Option Dis Alt_F4",
                                    "G Mode Option Dis Shift_Tab", "G Mode Option Swap WASD"};

QStringList Names(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* n : names) list << QLatin1String(n);
    return list;
}

}  // namespace

KeyboardPages::KeyboardPages(std::function<void(bool)> setUiBusy, QWidget* window,
                             ControlFactory& factory)
    : setUiBusy_(std::move(setUiBusy)),
      window_(window),
      factory_(factory),
      colourControls_(std::make_unique<ColourPickerControls>()) {}

KeyboardPages::~KeyboardPages() = default;

TSkin* KeyboardPages::Page(int index) const {
    return index >= 0 && index < 3 ? pages_[index] : nullptr;
}

int KeyboardPages::BuildPages(TClassDevice5294& device, const QString& skinFolder, QWidget* owner,
                              int left, int top) {
    if (!factory_.CreateTextEdit(repeatTestField_, false, window_) ||
        !factory_.CreatePopupMenu(effectMenu_, window_) ||
        !factory_.CreateColourPicker(*colourControls_, {}, window_))
        return 0;
    device_ = &device;
    picture_.reset();
    std::unique_ptr<TSkin> skins[3];
    int built = 0;
    for (int i = 0; i < 3; ++i) {
        pages_[i] = nullptr;
        skins[i] = CreateSkin(
            skinFolder, QLatin1String(kPageFiles[i]), owner,
            [this, i](TSkin*, TSkinButton* b) { OnPageEvent(i, b); }, left, top);
        if (!skins[i]) break;
        skins[i]->SetMovable(false);
        skins[i]->HidePage();
        pages_[i] = skins[i].get();
        built |= 1 << i;
    }
    if (pages_[0]) SetUpPerformance(*pages_[0]);
    if (pages_[1]) {
        SetUpBacklight(*pages_[1]);
        picture_ = BuildPicture(*pages_[1], skinFolder, owner, left, top);
        if (picture_) picture_->HidePage();
    }
    if (pages_[2]) SetUpAssignment(*pages_[2]);
    for (int i = 0; i < 3; ++i)
        if (skins[i])
            device.pages[static_cast<size_t>(i)] =
                std::make_unique<SkinPage>(std::move(skins[i]), picture_.get());
    return built == 7 ? built : 0;
}

void KeyboardPages::SetUpPerformance(TSkin& page) {
    page.MakeCheckButtons(Names({"Key Std Mode", "Key Game Mode"}), 1);
    page.MakeSlider(QStringLiteral("Repeat Delay"), 0, 3, 1, false, true, false, 0, 0, 0, 0, false);
    page.MakeSlider(QStringLiteral("Repeat Speed"), 0, 31, 31, false, true, false, 0, 0, 0, 0,
                    false);
}

void KeyboardPages::SetUpBacklight(TSkin& page) {
    page.MakeCheckButtons(Names({"LightEffect", "LightEffect UserMode"}), 1);
    Caption(page, QStringLiteral("Backlight Effect UserMode"), QString(), Style::Grey10);
    for (int i = 1; i <= 9; ++i) {
        const QString swatch = QStringLiteral("Basic Color%1").arg(i);
        page.MakeCheckButton(swatch, 0, false);
        page.MakeSwatch(swatch, false);
    }
    page.SetRainbow(QStringLiteral("Basic Color9"), true);
    for (const char* c : {"R", "G", "B"}) {
        Caption(page, QStringLiteral("Color Preview %1 Caption").arg(QLatin1String(c)),
                QStringLiteral("%1:").arg(QLatin1String(c)), Style::SubCaption, kRight);
        const QString bar = QStringLiteral("Color Preview %1").arg(QLatin1String(c));
        page.MakePercentBar(bar, 0, 255, 0, 0, false, false);
    }
    page.MakeSwatch(QStringLiteral("Color Preview"), false);
    page.SetEnabled(QStringLiteral("Color Preview"), false);
    page.MakeSlider(QStringLiteral("Brightness"), 0, 5, 0, false, true, false, 0, 0, 0, 0, false);
    page.MakeSlider(QStringLiteral("Speed"), 0, 5, 0, false, true, false, 0, 0, 0, 0, false);
    page.SetEnabledMany(Names({"Color Select Panel", "Color Select Panel1", "Color Preview Edit R",
                               "Color Preview Edit G", "Color Preview Edit B"}),
                        false);
}

std::unique_ptr<TSkin> KeyboardPages::BuildPicture(TSkin& page, const QString& skinFolder,
                                                   QWidget* owner, int left, int top) {
    const TSkinButton* pos = page.FindButton(QStringLiteral("Keyboard Pos"));
    if (!pos) return nullptr;
    page.SetVisible(QStringLiteral("Keyboard Pos"), false);
    auto picture = CreateSkin(
        skinFolder, QStringLiteral("Z310/skin_keyboard.ini"), owner,
        [this](TSkin*, TSkinButton* b) { OnPageEvent(3, b); }, left + pos->body.rect.left,
        top + pos->body.rect.top);
    if (!picture) return nullptr;
    picture->SetMovable(false);
    picture->SetBoxSelect(true);
    for (const auto& b : picture->Buttons()) {
        if (b->name == QLatin1String("KEY_ENTER_EXT")) continue;
        picture->MakeTint(b->name, 100);
        b->enabled = false;  // keys take paint only in custom mode
    }
    picture->LinkArea(QStringLiteral("KEY_ENTER"), QStringLiteral("KEY_ENTER_EXT"), false, true,
                      false);
    // Kept as tinted elements, but not shown.
    picture->SetVisibleMany(
        Names({"KEY_G6", "KEY_G7", "KEY_G8", "KEY_G9", "KEY_G10", "KEY_SCROLL_FUNC",
               "KEY_PREV_TRACK", "KEY_PLAY_PAUSE", "KEY_NEXT_TRACK", "STATE_LED_WIN_LOCK",
               "STATE_LED_NUM_LOCK", "STATE_LED_CAPS_LOCK", "STATE_LED_SCROLL_LOCK",
               "STATE_LED_BTL"}),
        false);
    picture->Redraw(QString(), false);
    return picture;
}

void KeyboardPages::SetUpAssignment(TSkin& page) {
    for (int k = 1; k <= 10; ++k) {
        const QString button = QStringLiteral("Macro Button%1").arg(k);
        page.LinkArea(button, QStringLiteral("MacroExtRect%1").arg(k), false, false, false);
        Caption(page, QStringLiteral("MacroLabel%1").arg(k), QStringLiteral("G%1").arg(k),
                Style::White10);
    }
    page.MakeCheckButtons(Names({"G Mode On", "G Mode Off"}), 1);
    for (const char* option : kGameOptions) page.MakeCheckButton(QLatin1String(option), 0, false);
    page.SetChecked(QStringLiteral("G Mode Option Dis win"), true);
}

void KeyboardPages::ApplyLanguage() {
    for (const PageText& t : kPageTexts)
        if (TSkin* page = Page(t.page))
            Caption(*page, QLatin1String(t.element), LanguageText(t.text), t.style);
}

void KeyboardPages::RefreshPages() {
    if (!device_) return;
    const ProfileRecord& record = TheProfileStore()[static_cast<size_t>(
        std::clamp(device_->editProfile, 0, TClassDevice::kProfileCount - 1))];
    const auto& s = record.settingsBlock;
    if (TSkin* page = Page(0))
        page->SetChecked(s[settings_block::kRollover] ? QStringLiteral("Key Game Mode")
                                                      : QStringLiteral("Key Std Mode"),
                         true);
    if (TSkin* page = Page(1))
        page->SetSliderPosition(QStringLiteral("Brightness"), s[settings_block::kBrightness]);
    if (TSkin* page = Page(2))
        page->SetChecked(s[settings_block::kGameMode] ? QStringLiteral("G Mode On")
                                                      : QStringLiteral("G Mode Off"),
                         true);
}

void KeyboardPages::PlaceRepeatTestField() {
    if (!repeatTestField_) return;
    repeatTestField_->clear();
    factory_.PlaceOnElement(Page(0), QStringLiteral("Repeat Delay Test"), repeatTestField_, false);
}

void KeyboardPages::RefreshBacklightPage() {
    TSkin* page = Page(1);
    const ColourPickerControls& c = *colourControls_;
    if (!page || !c.panel) return;
    factory_.PlaceOnElement(page, QStringLiteral("Color Select Panel"), c.panel, false);
    factory_.PlaceOnElement(page, QStringLiteral("Color Select Panel1"), c.bar, false);
    factory_.PlaceOnElement(page, QStringLiteral("Color Preview Edit R"), c.red, false);
    factory_.PlaceOnElement(page, QStringLiteral("Color Preview Edit G"), c.green, false);
    factory_.PlaceOnElement(page, QStringLiteral("Color Preview Edit B"), c.blue, false);
}

void KeyboardPages::SetUiBusy(bool busy) {
    if (setUiBusy_) setUiBusy_(!busy);
}

bool KeyboardPages::MainWindowVisible() const {
    return window_ && window_->isVisible();
}

bool KeyboardPages::LedViewPossible(const TClassDevice& device) const {
    return MainWindowVisible() && &device == device_ && device.shownPage >= 0 && paintable_;
}

void KeyboardPages::OnPageEvent(int, TSkinButton*) {
    // The page handlers of the key assignment, backlight and performance settings hang here.
}

}  // namespace z310
