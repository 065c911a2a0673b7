// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The main window's skin: building it, the element table, clicks and the element operations
// the registry calls.
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QUrl>
#include <array>

#include "app/help.h"
#include "app/main_window.h"
#include "base/folders.h"
#include "base/plain_message.h"
#include "device/class_device.h"
#include "lang/language.h"
#include "lang/own_texts.h"
#include "shell/registry.h"
#include "shell/shell_state.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_colours.h"
#include "skin/skin_focus.h"
#include "update/update_window.h"
#include "widgets/control_factory.h"
#include "widgets/hint_dialog.h"

namespace z310 {

namespace {

using namespace skin_colour;

// Where an element's text comes from when it is not a text of the table.
enum : int {
    // Builds the main skin from skin_main.ini, places it on the available desktop, and has each
    // device build its pages where the "Page Pos" marker stood. kElements gives each named element
    // its text source, size, alignment, four-state colours and weight, which ApplyLook applies.
    // kClickActions maps element names to handlers that OnSkinClick dispatches. The registry can
    // rename page buttons, so pageButtons_ holds their current names while both tables keep
    // "Page1" to "Page4". Ctrl shortcuts press skin buttons, and the remaining methods are guarded
    // wrappers over the skin for the registry to call.
    kFromRegistry = -2,  // captions the registry sets (device, profile, versions, pages)
    kWebAddress = -3,
};

// Passed unchanged to SetCaptionColors4 as the alignment.
enum Align : int { kLeft = -1, kCentre = 0, kRight = 1 };

// One row per element: text is a language table index or one of the negative sources above, and
// size is the font size passed to the skin.
struct ElementLook {
    const char* name;
    int text;
    int size;
    Align align;
    std::array<uint32_t, 4> colours;  // normal, hover, pressed, disabled
    bool bold;
};

// Brightens when hovered, turns white when pressed and dark when disabled.
constexpr std::array<uint32_t, 4> kGreySet{kGrey, kLightGrey, kWhite, kDarkGrey};
// A pressed link turns red, and a disabled one keeps the normal grey.
constexpr std::array<uint32_t, 4> kLinkSet{kGrey, kLightGrey, kRed, kGrey};

// One colour for all four states, for elements whose text does not react to the mouse.
constexpr std::array<uint32_t, 4> Flat(uint32_t c) {
    return {c, c, c, c};
}

const ElementLook kElements[] = {
    {"Ok", 80, 12, kCentre, kGreySet, true},
    {"Apply", 83, 12, kCentre, kGreySet, true},
    {"Cancel", 82, 12, kCentre, kGreySet, true},
    {"Web", kWebAddress, 10, kCentre, kLinkSet, true},
    {"Language", kTextLanguageName, 10, kCentre, kLinkSet, true},
    {"Profile Select", kFromRegistry, 14, kCentre, kGreySet, true},
    {"Profile Management", 198, 14, kCentre, {kGrey, kLightGrey, kRed, kDarkGrey}, true},
    {"Update Tool", kFromRegistry, 7, kCentre, Flat(kWhite), false},
    {"Device Select Popup", kFromRegistry, 14, kCentre, {kGrey, kLightGrey, kWhite, kGrey}, true},
    {"RESET DEFAULT", 90, 12, kCentre, kGreySet, true},
    {"Reset", 84, 12, kCentre, kGreySet, true},
    {"Import", 166, 12, kCentre, kGreySet, true},
    {"Export", 167, 12, kCentre, kGreySet, true},
    {"Light Sync", 182, 14, kCentre, kGreySet, true},
    {"Update Button", 209, 12, kCentre, {kYellow, kLightGrey, kWhite, kDarkGrey}, true},
    {"Page1", kFromRegistry, 14, kCentre, kGreySet, true},
    {"Page2", kFromRegistry, 14, kCentre, kGreySet, true},
    {"Page3", kFromRegistry, 14, kCentre, kGreySet, true},
    {"Page4", kFromRegistry, 14, kCentre, kGreySet, true},
    {"Device Caption1", kFromRegistry, 10, kCentre, Flat(kGrey), true},
    {"Device Caption", kFromRegistry, 10, kRight, Flat(kGrey), true},
    {"Page Caption", kFromRegistry, 10, kLeft, Flat(kGrey), true},
    {"SW/FW Version", kFromRegistry, 10, kLeft, Flat(kWhite), true},
    {"SW Version", kFromRegistry, 10, kCentre, Flat(kWhite), true},
    {"HW Version", kFromRegistry, 10, kCentre, Flat(kWhite), true},
    {"Not Support Caption", kFromRegistry, 14, kCentre, Flat(kYellow), true},
};

// The look of an element by its name as the skin knows it now (page buttons are renamed).
const ElementLook* LookOf(const QString& name) {
    // A linear match on the name; a renamed page button finds nothing here.
    for (const ElementLook& e : kElements)
        if (name == QLatin1String(e.name)) return &e;
    return nullptr;
}

// Slot names in page order, so the index is the page number.
const char* const kPageButtons[] = {"Page1", "Page2", "Page3", "Page4"};

}  // namespace

// Cancel and Exit both close; Update Tool and Update Button both reach OnUpdate, which tells them
// apart through clickedElement_.
const TForm1::ClickAction TForm1::kClickActions[] = {
    {"Min", &TForm1::OnMinimise},
    {"Exit", &TForm1::OnClose},
    {"Cancel", &TForm1::OnClose},
    {"Ok", &TForm1::OnOk},
    {"Apply", &TForm1::OnApply},
    {"Help", &TForm1::OnHelp},
    {"Web", &TForm1::OnWeb},
    {"Language", &TForm1::OnLanguage},
    {"Prev Device Page", &TForm1::OnPreviousDevice},
    {"Next Device Page", &TForm1::OnNextDevice},
    {"Profile Select", &TForm1::OnProfileSelect},
    {"Profile Management", &TForm1::OnProfileManagement},
    {"Device Select Popup", &TForm1::OnDeviceSelect},
    {"RESET DEFAULT", &TForm1::OnResetDefault},
    {"Reset", &TForm1::OnReset},
    {"Import", &TForm1::OnImport},
    {"Export", &TForm1::OnExport},
    {"Light Sync", &TForm1::OnLightSync},
    {"Update Tool", &TForm1::OnUpdate},
    {"Update Button", &TForm1::OnUpdate},
};

bool TForm1::BuildMainWindow() {
    // The old skin is released before the new one is created, so the two never exist together.
    mainSkin_.reset();
    mainSkin_ = CreateSkin(
        SkinFolder(), QStringLiteral("skin_main.ini"), this,
        [this](TSkin*, TSkinButton* b) { OnSkinClick(b); }, 0, 0);
    if (!mainSkin_) return false;
    // Without a primary screen, a 1280 by 1024 area at the origin is assumed.
    const QRect desktop = QGuiApplication::primaryScreen()
                              ? QGuiApplication::primaryScreen()->availableGeometry()
                              : QRect(0, 0, 1280, 1024);
    // QRect's right and bottom are inclusive, so one is added: a 1920-wide area at 0 has right()
    // 1919 and passes 1920.
    mainSkin_->PlaceWindow(desktop.left(), desktop.top(), desktop.right() + 1, desktop.bottom() + 1,
                           true, kWhite);
    const TSkinButton* pagePos = mainSkin_->FindButton(QStringLiteral("Page Pos"));
    // Without the marker the pages have no position, so the build fails.
    if (!pagePos) return false;
    pageLeft_ = pagePos->body.rect.left;
    pageTop_ = pagePos->body.rect.top;
    // The marker only gives a position and is never shown.
    mainSkin_->SetVisible(QStringLiteral("Page Pos"), false);
    if (TSkinButton* image = mainSkin_->FindButton(QStringLiteral("Device Image"))) {
        image->kind = kKindPicture;  // empty until a device shows its picture
        image->enabled = false;
    }
    for (int i = 0; i < Registry().Count(); ++i) {
        // Runs pending clock work before each device builds its pages.
        TheClock().PumpPending();
        // Any device that fails to build its pages fails the whole build.
        if (!Registry().Device(i)->BuildPages(SkinFolder(), this, pageLeft_, pageTop_))
            return false;
    }
    // true, so that registry-captioned elements get their look, with empty text, before the
    // registry fills them.
    ApplyElementTexts(true);
    QStringList pages;
    for (const char* p : kPageButtons) pages << QLatin1String(p);
    mainSkin_->MakeCheckButtons(pages, 1);
    // Stays off until RefreshUpdateButton finds an open device that needs an update.
    mainSkin_->SetEnabled(QStringLiteral("Update Button"), false);
    Registry().currentDevice = 0;
    return true;
}

void TForm1::ApplyElementTexts(bool withRegistryCaptions) {
    const QString address = ConfiguredWebAddress();
    for (const ElementLook& e : kElements) {
        // Later refreshes skip registry captions so that the texts the registry set are not
        // blanked.
        if (e.text == kFromRegistry && !withRegistryCaptions) continue;
        const QString text = e.text == kWebAddress ? address
                             : e.text >= 0         ? LanguageText(e.text)
                                                   : QString();
        ApplyLook(QLatin1String(e.name), text, kKeepColour);
    }
    // Without an address there is nothing to show or open there.
    if (mainSkin_) mainSkin_->SetVisible(QStringLiteral("Web"), !address.isEmpty());
}

void TForm1::ApplyLook(const QString& element, const QString& text, uint32_t colour) {
    if (!mainSkin_) return;
    // A renamed page button keeps the look of the slot it stands in.
    QString lookName = element;
    // A name missing from the table that still names a button is looked up among the current page
    // names: if pageButtons_[1] is "X", "X" takes the look of "Page2".
    if (!LookOf(element) && mainSkin_->FindButton(element)) {
        for (int i = 0; i < 4; ++i)
            if (pageButtons_[static_cast<size_t>(i)] == element) lookName = kPageButtons[i];
    }
    const ElementLook* look = LookOf(lookName);
    // Elements outside the table only get their text.
    if (!look) {
        mainSkin_->SetText(element, text);
        return;
    }
    std::array<uint32_t, 4> c = look->colours;
    // An explicit colour is used for all four states; kKeepColour keeps the table's set.
    if (colour != kKeepColour) c = Flat(colour);
    mainSkin_->SetCaptionColors4(element, text, look->align, look->size, look->bold ? kFontBold : 0,
                                 c[0], c[1], c[2], c[3]);
}

void TForm1::OnSkinClick(TSkinButton* b) {
    if (!b) return;
    const QString& name = b->name;
    // Page buttons are matched by their current names before the action table is searched.
    for (int i = 0; i < 4; ++i) {
        if (name == pageButtons_[static_cast<size_t>(i)]) {
            ShowPage(i);
            return;
        }
    }
    for (const ClickAction& a : kClickActions) {
        if (name == QLatin1String(a.element)) {
            // Set only for the duration of the handler; ShowButtonMenu and OnUpdate read it.
            clickedElement_ = b;
            (this->*a.handler)();
            clickedElement_ = nullptr;
            return;
        }
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Only Ctrl alone counts; Ctrl with Shift or Alt goes to the base handler.
    if (event->modifiers() != Qt::ControlModifier) return QWidget::keyPressEvent(event);
    const int key = event->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_4) {
        // Ctrl+1 presses pageButtons_[0], and Ctrl+4 presses pageButtons_[3].
        PressFirstOf(mainSkin_.get(), {pageButtons_[static_cast<size_t>(key - Qt::Key_1)]});
        return;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        // Finds the checked page, or 4 when none is checked.
        int shown = 0;
        while (shown < 4 &&
               !(mainSkin_ && mainSkin_->IsChecked(pageButtons_[static_cast<size_t>(shown)])))
            ++shown;
        // Stepping by 3 modulo 4 moves one page back: from page 1, PageUp tries 0, then 3, then 2,
        // stopping at the first press that succeeds.
        const int step = key == Qt::Key_PageDown ? 1 : 3;
        for (int n = 1; n < 4; ++n)
            if (PressFirstOf(mainSkin_.get(),
                             {pageButtons_[static_cast<size_t>((shown + step * n) % 4)]}))
                break;
        return;
    }
    if (key == Qt::Key_S) {
        PressFirstOf(mainSkin_.get(), {"Apply"});
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TForm1::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab move between skin elements instead of Qt widgets.
    return MoveSkinFocus(this, next);
}

void TForm1::ShowPage(int page) {
    TClassDevice* d = Registry().Current();
    if (!d || !mainSkin_) return;
    // -1 asks the current device which page to show.
    if (page < 0) page = d->NextPage();
    // Anything outside pages 0 to 3, including a device answer of -1, shows nothing.
    if (page < 0 || page > 3) return;
    HideOverlayControls(this);
    d->SelectPage(page);
    const QString button = pageButtons_[static_cast<size_t>(page)];
    // The button is checked only when it is not checked already.
    if (!mainSkin_->IsChecked(button)) mainSkin_->SetChecked(button, true);
    SetCaption(QStringLiteral("Page Caption"), LanguageText(d->PageHint(page)), kKeepColour);
    TellLedConditions();
}

void TForm1::SetCaption(const QString& element, const QString& text, uint32_t colour) {
    ApplyLook(element, text, colour);
}

void TForm1::SetEnabled(const QString& element, bool enabled) {
    if (mainSkin_) mainSkin_->SetEnabled(element, enabled);
}

void TForm1::SetVisible(const QString& element, bool visible) {
    if (mainSkin_) mainSkin_->SetVisible(element, visible);
}

void TForm1::RenameElement(const QString& element, const QString& newName) {
    if (!mainSkin_) return;
    TSkinButton* b = mainSkin_->FindButton(element);
    // An unknown element or the same name changes nothing; pageButtons_ follows the rename so
    // clicks and shortcuts still find the page.
    if (!b || element == newName) return;
    b->name = newName;
    for (QString& p : pageButtons_)
        if (p == element) p = newName;
}

void TForm1::ClearHotElement() {
    if (mainSkin_) mainSkin_->ResetMouse();
}

void TForm1::SetPicture(const QString& element, const QString& file) {
    if (!mainSkin_) return;
    // With no slash, lastIndexOf gives -1, so the folder is empty and the whole string is the file
    // name.
    const int slash = file.lastIndexOf('/');
    mainSkin_->ShowPicture(element, file.left(slash + 1), file.mid(slash + 1));
}

void TForm1::HideTransientParts() {
    if (mainSkin_) mainSkin_->ResetMouse();
}

void TForm1::OnMinimise() {
    showMinimized();
}

void TForm1::OnClose() {
    close();
}

void TForm1::OnApply() {
    for (int i = 0; i < Registry().Count(); ++i) Registry().Device(i)->ApplyProfile(true);
    Registry().SendHeartbeats(-1);
}

void TForm1::OnOk() {
    // OK applies every device, as Apply does, then closes.
    OnApply();
    close();
}

namespace {
void Open(const QUrl& target) {
    // When the target cannot be opened, a message shows its address.
    if (!QDesktopServices::openUrl(target))
        ShowPlainMessage(OwnLanguageText(OwnText::NotOpened).arg(target.toDisplayString()));
}
}  // namespace

void TForm1::OnWeb() {
    if (const QString address = ConfiguredWebAddress(); !address.isEmpty()) Open(QUrl(address));
}

void TForm1::OnHelp() {
    // Help prefers the configured web address, then a local help file, and otherwise tells the
    // user help is missing.
    if (const QString address = ConfiguredWebAddress(); !address.isEmpty()) {
        Open(QUrl(address));
    } else if (const QString guide = LocalHelpFile(); !guide.isEmpty()) {
        Open(QUrl::fromLocalFile(guide));
    } else {
        ShowPlainMessage(OwnLanguageText(OwnText::HelpMissing));
    }
}

void TForm1::OnPreviousDevice() {
    Registry().SelectPreviousDevice();
}

void TForm1::OnNextDevice() {
    Registry().SelectNextDevice();
}

void TForm1::OnResetDefault() {
    // Enter answers Cancel in this dialog; only an explicit OK goes on.
    if (hint_->ShowHintDialog(QStringLiteral("skin_message.ini"), LanguageText(138),
                              LanguageText(90), LanguageText(139),
                              EnterAnswer::Cancel) != TFormHint::kResultOk)
        return;
    if (TClassDevice* d = Registry().Current()) d->RestoreFactoryProfile();
    // Refreshes the profile menu after the factory profile has been restored.
    Registry().RefreshProfileMenu();
}

void TForm1::OnReset() {
    // Every device's edits are dropped, then the current device is selected again so that its
    // unedited values are shown.
    for (int i = 0; i < Registry().Count(); ++i) Registry().Device(i)->DiscardEdits(false);
    Registry().SelectDevice(Registry().currentDevice, true);
}

void TForm1::NotAvailable(const QString& what) {
    ShowPlainMessage(what + QStringLiteral(": not available in this version."));
}

void TForm1::OnUpdate() {
    // Nothing opens without pending updates or an update window.
    if (updateCount_ <= 0 || !update_) return;
    const bool fromButton =
        clickedElement_ && clickedElement_->name == QLatin1String("Update Button");
    update_->OpenUpdateWindow(fromButton);
}

}  // namespace z310
