// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The main window's menus, texts and fonts, file dialogs, update pictures and busy state.
#include <QApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QSystemTrayIcon>

#include "app/key_function_menu.h"
#include "app/main_window.h"
#include "base/folders.h"
#include "base/wait.h"
#include "device/class_device5294.h"
#include "lang/language.h"
#include "macro_ui/setup_window.h"
#include "platform/key_codes.h"
#include "shell/profile_transfer.h"
#include "shell/registry.h"
#include "shell/shell_state.h"
#include "skin/file_dialog.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_image.h"
#include "skin/skin_menu.h"
#include "update/update_window.h"
#include "widgets/hint_dialog.h"
#include "widgets/ui_font.h"

namespace z310 {

namespace {

// The order the language menu lists the tables in.
constexpr int kLanguageMenuOrder[] = {kLanguageBrazilianPortuguese, kLanguageEnglish,
                                      kLanguageSimplifiedChinese, kLanguageTraditionalChinese};

}  // namespace

// Builds and shows the drop-down menus that skin buttons open, reapplies language texts and the UI
// font across the windows and devices, prepares the profile import and export file dialogs, keeps
// the update tool's pictures and enablement in step with the update count, and moves the window in
// and out of a nested busy state. Every menu goes through ShowButtonMenu, which anchors the menu
// to the clicked skin element and passes the chosen action's integer data to a callback.
// SetUiBusy(false) and SetUiBusy(true) are meant to be paired, and only the outermost pair
// disables and restores the widgets.
void TForm1::BuildLanguageMenu() {
    languageMenu_ = std::make_unique<QMenu>();
    for (int language : kLanguageMenuOrder) {
        QAction* item = languageMenu_->addAction(LanguageName(language));
        item->setData(language);
        item->setCheckable(true);
    }
}

// clickedElement_ is set by OnSkinClick only while a click handler runs, so outside a handler this
// shows nothing.
void TForm1::ShowButtonMenu(QMenu& menu, const std::function<void(int)>& onChoice, bool beside) {
    if (mainSkin_ && clickedElement_)
        ShowButtonMenu(menu, *mainSkin_, *clickedElement_, onChoice, beside);
}

void TForm1::ShowButtonMenu(QMenu& menu, TSkin& skin, const TSkinButton& b,
                            const std::function<void(int)>& onChoice, bool beside) {
    // The text rectangle is used when it has width; otherwise the whole button body is used, e.g.
    // textRect left 10 and right 10 is empty, so body.rect is taken.
    const SkinRect& r = b.textRect.right > b.textRect.left ? b.textRect : b.body.rect;
    const QWidget* image = skin.Image();
    // Skin rectangles are relative to the skin's image widget, or to this window when the skin has
    // none.
    const QPoint origin = image ? image->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    // Below the element, one pixel in from its left edge, or beside it to the right and
    // top-aligned: with r = (20,30)-(120,50) and origin (100,200), below gives (121,250) and
    // beside gives (221,230).
    const QPoint at =
        beside ? origin + QPoint(r.right + 1, r.top) : origin + QPoint(r.left + 1, r.bottom);
    // Keeps the menu at least as wide as the element it drops from.
    SetMinimumMenuWidth(r.right - r.left);
    // Clears the hover state before exec's modal loop takes the mouse.
    HideTransientParts();
    // exec blocks until a choice or dismissal; only actions given data reach onChoice, so
    // dismissal and data-less entries do nothing.
    if (QAction* chosen = menu.exec(at); chosen && chosen->data().isValid())
        onChoice(chosen->data().toInt());
}

void TForm1::OnLanguage() {
    // The tick is refreshed on every opening, because the language can change elsewhere.
    for (QAction* a : languageMenu_->actions())
        a->setChecked(a->data().toInt() == ActiveLanguageIndex());
    ShowButtonMenu(
        *languageMenu_, [this](int language) { SetLanguage(language); }, false);
    // Runs after the menu has closed, to clear hover state left by the click.
    HideTransientParts();
}

void TForm1::SetLanguage(int languageIndex) {
    // Compared with LanguageIndex(), the saved choice; picking it again changes nothing.
    if (languageIndex == LanguageIndex()) return;
    SaveLanguageIndex(languageIndex);
    SelectUiFont();
    ApplyTexts();
    // -1 lets the current device choose its page through NextPage, which also redraws the page
    // caption in the new language.
    ShowPage(-1);
}

void TForm1::SelectUiFont() {
    // Drops the font file registered for the earlier language, so at most one is registered at a
    // time.
    if (registeredFont_ >= 0) {
        QFontDatabase::removeApplicationFont(registeredFont_);
        registeredFont_ = -1;
    }
    // At shutdown only the unregistering is needed.
    if (AppTerminating()) return;
    const QStringList installed = QFontDatabase::families();
    QString face = ChooseUiFontFace(installed, ActiveLanguageIndex(), SystemLanguageIndex(),
                                    QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    // A language may bring its own font file for its preferred face.
    const QString preferred = FontFace(ActiveLanguageIndex());
    const QString file = LanguageText(kTextFontFile);
    // The bundled file is loaded only when the preferred face is not installed and the language
    // names a file; if loading fails, registeredFont_ stays negative and the face from
    // ChooseUiFontFace is kept.
    if (!installed.contains(preferred) && !file.isEmpty()) {
        registeredFont_ = QFontDatabase::addApplicationFont(ProgramFolder() + "font/" + file);
        if (registeredFont_ >= 0) face = preferred;
    }
    // With no face, every font is left as it was.
    if (face.isEmpty()) return;
    QFont f = QApplication::font();
    f.setFamily(face);
    QApplication::setFont(f);
    // The same face and charset go to the skin default, the main skin, the hint, update and setup
    // windows, and each device's pages.
    const int charset = UiCharset(face);
    SetSkinDefaultFont(face, charset);
    if (mainSkin_) mainSkin_->SetSkinFont(face, charset, true);
    hint_->SetUiFont(face, charset);
    if (update_) update_->SetUiFont(face, charset);
    if (setup_) setup_->SetUiFont(face, charset);
    for (int i = 0; i < Registry().Count(); ++i) Registry().Device(i)->SetPageFont(face, charset);
}

void TForm1::ApplyTexts() {
    // Menu captions first; the skin element captions below are touched only once the skin exists.
    config_->setText(MenuCaptionOf(LanguageText(5)));
    checkUpdate_->setText(MenuCaptionOf(LanguageText(214)));
    exit_->setText(MenuCaptionOf(LanguageText(6)));
    Registry().RefreshProfileMenu();
    keyMenu_->ApplyTexts();
    if (mainSkin_) {
        ApplyElementTexts(false);
        Registry().RelabelPageButtons();
        Registry().RefreshDeviceCaptions();
        // The first line reads DEMO in demo mode and is otherwise empty, and the build version
        // goes below it.
        SetCaption(
            QStringLiteral("SW Version"),
            QStringLiteral("%1\n%2").arg(Shell().DemoMode ? QStringLiteral("DEMO") : QString(),
                                         QStringLiteral(Z310_VERSION)),
            kKeepColour);
        RefreshUpdateButton();
    }
    // Each device relabels its own pages last.
    for (int i = 0; i < Registry().Count(); ++i) Registry().Device(i)->ApplyLanguage();
}

void TForm1::OnProfileSelect() {
    ShowButtonMenu(
        *profileMenu_, [](int profile) { Registry().SwitchProfile(profile, -1); }, false);
}

void TForm1::OnDeviceSelect() {
    // Rebuilt on every opening so that it lists only devices usable now; each action's data is the
    // registry index, so skipped devices do not shift the indices.
    deviceMenu_->clear();
    for (int i = 0; i < Registry().Count(); ++i) {
        TClassDevice* d = Registry().Device(i);
        if (!d->IsUsable(true)) continue;
        deviceMenu_->addAction(MenuCaptionOf(d->ModelName()))->setData(i);
    }
    ShowButtonMenu(
        *deviceMenu_,
        [](int index) {
            // When the chosen device cannot be selected, the next device is selected instead.
            if (!Registry().SelectDevice(index, false)) Registry().SelectNextDevice();
        },
        false);
}

FileRequest TForm1::ProfileFileRequest(const TClassDevice5294& d, bool save, int title) {
    FileRequest request;
    request.save = save;
    request.title = LanguageText(title);
    // The extension includes its leading dot, which mid(1) strips for the default suffix: ".abc"
    // gives "abc" and the filter "Caption (*.abc)".
    request.nameFilters = {
        QStringLiteral("%1 (*%2)").arg(d.ProfileFileCaption(), d.ProfileFileExtension())};
    request.defaultSuffix = d.ProfileFileExtension().mid(1);
    return request;
}

void TForm1::OnExport() {
    // Only devices of the TClassDevice5294 class have profile files; for any other device nothing
    // happens.
    auto* d = dynamic_cast<TClassDevice5294*>(Registry().Current());
    if (!d) return;
    FileRequest request = ProfileFileRequest(*d, true, 167);
    // Suggests the edited profile's label with the device's extension.
    request.fileName = ProfileLabel(d->editProfile) + d->ProfileFileExtension();
    const QString path = ChooseFile(this, request);
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty()) ExportProfileFile(Registry(), d->editProfile, path);
}

void TForm1::OnImport() {
    auto* d = dynamic_cast<TClassDevice5294*>(Registry().Current());
    if (!d) return;
    const QString path = ChooseFile(this, ProfileFileRequest(*d, false, 166));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty()) ImportProfileFile(Registry(), d->editProfile, path);
}

void TForm1::SetUpdateCount(int count) {
    updateCount_ = count;
    if (mainSkin_) {
        // Zero or a negative count picks the plain pictures; with any pending update, e.g. count
        // 3, the "-1" set is used, as in Main_UpdateToolButton-1_normal.bmp.
        const QString base = count <= 0 ? QStringLiteral("Main_UpdateToolButton")
                                        : QStringLiteral("Main_UpdateToolButton-1");
        mainSkin_->SetButtonPictures(
            QStringLiteral("Update Tool"), SkinFolder(), base + QStringLiteral("_normal.bmp"),
            base + QStringLiteral("_over.bmp"), base + QStringLiteral("_down.bmp"),
            base + QStringLiteral("_normal.bmp"), false);
        SetCaption(QStringLiteral("Update Tool"), count > 0 ? QString::number(count) : QString(),
                   kKeepColour);
        // Only switches the tool on here; RefreshUpdateButton decides when it is off.
        if (count > 0) mainSkin_->SetEnabled(QStringLiteral("Update Tool"), true);
    }
    RefreshUpdateButton();
}

void TForm1::RefreshUpdateButton() {
    if (!mainSkin_) return;
    const TClassDevice* d = Registry().Current();
    // open is false when there is no current device, which also keeps d from being dereferenced
    // below.
    const bool open = d && d->IsOpen();
    // The summary starts with its own line break.
    const QString summary = updateCount_ > 0 && update_ ? update_->UpdateSummary() : QString();
    mainSkin_->SetHint(QStringLiteral("Update Tool"), LanguageText(253) + summary, true, false);
    SetCaption(QStringLiteral("Update Button"), LanguageText(209), kKeepColour);
    // The tool can be clicked with pending updates or an open device, while the button needs an
    // open device flagged updateNeeded.
    mainSkin_->SetEnabled(QStringLiteral("Update Tool"), updateCount_ > 0 || open);
    mainSkin_->SetEnabled(QStringLiteral("Update Button"), open && d->updateNeeded);
}

void TForm1::SetUiBusy(bool enabled) {
    uiEnabled_ = enabled;
    if (!enabled) {
        // Only the first call disables anything; nested calls only count.
        if (busyNesting_++ > 0) return;
        setCursor(Qt::WaitCursor);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The tray menu is taken away so that nothing starts from the tray while busy.
        if (tray_) tray_->setContextMenu(nullptr);
        savedEnabled_.clear();
        focusBeforeBusy_ = focusWidget();
        // A widget's own flag, not isEnabled(): the children of a widget disabled before them
        // would otherwise be kept disabled when the busy state ends.
        for (QWidget* w : findChildren<QWidget*>()) {
            savedEnabled_.emplace_back(w, !w->testAttribute(Qt::WA_ForceDisabled));
            w->setEnabled(false);
        }
        HideTransientParts();
        return;
    }
    // An end with no matching begin is ignored, and inner ends only count down: after two begins,
    // the first end takes nesting from 2 to 1 and returns, and the second restores.
    if (busyNesting_ == 0 || --busyNesting_ > 0) return;
    unsetCursor();
    QApplication::restoreOverrideCursor();
    if (tray_) tray_->setContextMenu(trayMenu_.get());
    // Entries whose widget has gone while busy are skipped.
    for (const auto& [w, on] : savedEnabled_)
        if (w) w->setEnabled(on);
    savedEnabled_.clear();
    // Back to the button the keys were on (SAVE from Ctrl+S keeps the place), unless the
    // focus went elsewhere meanwhile.
    if (focusBeforeBusy_ && focusBeforeBusy_->isVisible() && focusBeforeBusy_->isEnabled() &&
        (!QApplication::focusWidget() || QApplication::focusWidget() == this))
        focusBeforeBusy_->setFocus(Qt::OtherFocusReason);
    focusBeforeBusy_.clear();
    // Clears any hover state set while the widgets were disabled.
    HideTransientParts();
}

}  // namespace z310
