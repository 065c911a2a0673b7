// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The update window: the pending-update count, its list page and the run over the ticked
// devices. The firmware page is in update_firmware_page.cpp.
#include "update/update_window.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "base/text.h"
#include "base/wait.h"
#include "device/class_device.h"
#include "lang/language.h"
#include "skin/modal.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_colours.h"
#include "skin/skin_focus.h"
#include "skin/skin_image.h"
#include "update/update_host.h"
#include "update/update_look.h"
#include "widgets/widgets.h"

namespace z310 {

namespace {

using namespace skin_colour;
using namespace update_look;

// Passed to PlaceWindow, together with true, when the list page is placed over the main window.
constexpr uint32_t kMaskColour = kWhite;

// The list page's fixed elements, styled in SetUpListPage with their language texts. The caption
// has kLabel, so ApplyLook disables it and clicks on it do nothing; the two buttons use the grey
// button set.
const ElementLook kListElements[] = {
    {"Caption Title", kTextUpdateTitle, kCentre, 16, Flat(kWhite), kFontBold, kLabel | kAutoSize},
    {"Update", kTextUpdate, kCentre, 10, kButtonSet, kFontBold, 0},
    {"Cancel", kTextCancel, kCentre, 10, kButtonSet, kFontBold, 0},
};

// Rows are numbered from one in their names: row 0 is "DeviceSel1" and row 9 is "DeviceSel10".
// OnSkinClick matches clicked names against these.
QString RowName(int row) {
    return QStringLiteral("DeviceSel%1").arg(row + 1);
}

// The list page's element names, the click handler's lookup.
enum ListAction { kActUpdate, kActCancel, kActExit, kActClose };
// Must stay in ListAction's order, because the index IndexOfName finds here is switched on as a
// ListAction. Both pages share OnSkinClick, so an element named "Exit" or "Close" on either page
// closes the window.
constexpr const char* kActionNames[] = {"Update", "Cancel", "Exit", "Close"};

}  // namespace

// The two images and the line edit are children of the dialog, so Qt deletes them with it; the
// start timer calls OnStartTimer.
TFormUpdate::TFormUpdate(UpdateHost& host, Widgets& widgets, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      host_(host),
      widgets_(widgets),
      listImage_(new TSkinImage(this)),
      firmwareImage_(new TSkinImage(this)),
      editLocalFirmwareName_(new QLineEdit(this)),
      startTimer_([this] { OnStartTimer(); }) {
    // -1 marks an empty row. A filled row holds its device's registry index plus one, so only
    // values above 0 name a device.
    rowDevice_.fill(-1);
    listImage_->move(0, 0);
    firmwareImage_->move(0, 0);
    // The file-name field stays hidden and read-only; it is only handed to RunFirmwareUpdate.
    editLocalFirmwareName_->setFrame(false);
    editLocalFirmwareName_->setReadOnly(true);
    editLocalFirmwareName_->setContextMenuPolicy(Qt::NoContextMenu);
    editLocalFirmwareName_->hide();
    startTimer_.SetInterval(kStartDelayMs);
}

TFormUpdate::~TFormUpdate() = default;

// Only stored. SetUpListPage applies it the next time the window opens, and an empty face leaves
// the skin's own font.
void TFormUpdate::SetUiFont(const QString& face, int charset) {
    fontFace_ = face;
    charset_ = charset;
}

// The model name followed directly by "(caption, V: version)", where version is the image the
// program carries. Both strings pass through UTF-8 for FormatText's %s.
QString TFormUpdate::UpdateRowText(const TClassDevice& device) {
    return device.ModelName() +
           FormatText("(%s, V: %s)", device.FirmwareFileCaption().toUtf8().constData(),
                      VersionText(device.firmwareImageVersion).toUtf8().constData());
}

// Marking only ever adds. A device marked earlier stays marked and is counted even if it is now
// closed. A new mark needs an open device the host may flash that is either unsupported or older
// than the image. Example: firmware 5 against image 6 is marked.
bool TFormUpdate::RecountUpdates() {
    // Refused during a run. This is why RunDeviceUpdates recounts before setting updateRunning_
    // and again only after clearing it.
    if (updateRunning_) return false;
    int count = 0;
    for (int i = 0; i < host_.DeviceCount(); ++i) {
        TClassDevice* d = host_.Device(i);
        if (!d) continue;
        if (!d->updateNeeded && d->IsOpen() && host_.CanUpdateFirmware(*d) &&
            (!d->supported || d->firmwareVersion < d->firmwareImageVersion))
            d->updateNeeded = true;
        if (d->updateNeeded) ++count;
    }
    host_.SetUpdateCount(count);
    return true;
}

// No recount happens here. A non-empty summary starts with a line break, and no marked devices
// give an empty string.
QString TFormUpdate::UpdateSummary() const {
    QString summary;
    for (int i = 0; i < host_.DeviceCount(); ++i) {
        const TClassDevice* d = host_.Device(i);
        if (!d || !d->updateNeeded) continue;
        const QString row = UpdateRowText(*d);
        if (!row.isEmpty()) summary += QLatin1Char('\n') + row;
    }
    return summary;
}

// ModalOpened and ModalClosed bracket every path. Pages left from an earlier open are destroyed
// before the new ones load and again after closing, so ListPage() is nullptr outside. The firmware
// page loads only if the list page did; if either fails, the result is kResultClosed and nothing
// is shown.
int TFormUpdate::OpenUpdateWindow(bool fromUpdateButton) {
    fromUpdateButton_ = fromUpdateButton;
    startTimer_.Stop();
    host_.ModalOpened(this);
    firmwarePageShown_ = false;
    DestroySkin(listPage_);
    DestroySkin(firmwarePage_);
    const auto onClick = [this](TSkin* skin, TSkinButton* b) { OnSkinClick(skin, b); };
    listPage_ = CreateSkinOnImage(widgets_.SkinFolder(), QStringLiteral("skin_update_hint.ini"),
                                  this, listImage_, onClick, 0, 0);
    if (listPage_)
        firmwarePage_ =
            CreateSkinOnImage(widgets_.SkinFolder(), QStringLiteral("skin_update_exe.ini"), this,
                              firmwareImage_, onClick, 0, 0);
    int result = kResultClosed;
    if (listPage_ && firmwarePage_) {
        firmwarePageShown_ = fromUpdateButton;
        SetUpListPage();
        SetUpFirmwarePage();
        ShowUpdatePage(fromUpdateButton ? Page::Firmware : Page::List);
        // Started before ExecModal, so it can fire only once the modal loop runs.
        if (fromUpdateButton) startTimer_.Start(kStartDelayMs);
        result = ExecModal(*this);
    }
    // Stopped before the pages are destroyed, so OnStartTimer never fires without them.
    startTimer_.Stop();
    editLocalFirmwareName_->hide();
    DestroySkin(listPage_);
    DestroySkin(firmwarePage_);
    host_.ModalClosed();
    return result;
}

void TFormUpdate::SetUpListPage() {
    if (!fontFace_.isEmpty()) listPage_->SetSkinFont(fontFace_, charset_, false);
    const QRect over = host_.Bounds();
    // Right and bottom are passed as left plus width and top plus height. Bounds at (100, 50)
    // sized 800x600 give 100, 50, 900, 650.
    listPage_->PlaceWindow(over.left(), over.top(), over.left() + over.width(),
                           over.top() + over.height(), true, kMaskColour);
    for (const ElementLook& e : kListElements) ApplyLook(*listPage_, e, LanguageText(e.text));
    QStringList rows;
    for (int i = 0; i < kRows; ++i) rows << RowName(i);
    listPage_->SetVisibleMany(rows, false);
    // All ten rows become check buttons and start hidden; only rows that receive a device are
    // shown below.
    listPage_->MakeCheckButtons(rows, -1);
    rowDevice_.fill(-1);
    int next = 0;
    // next walks the registry once, and each row takes the next marked device. Example: devices 0
    // and 2 marked, 1 not: row 0 gets entry 1, row 1 gets entry 3, and rows 2 to 9 stay hidden at
    // -1. Marked devices past the tenth get no row.
    for (int row = 0; row < kRows; ++row) {
        const QString name = rows[row];
        listPage_->SetDrawWhenHidden(name, true);
        // A nameless look, so ApplyLook styles the row by the name passed in; hidden rows are
        // styled too.
        ApplyLook(*listPage_, {nullptr, kNoText, kLeft, 12, kButtonSet, kFontBold, kAutoSize},
                  QString(), name);
        for (; next < host_.DeviceCount(); ++next) {
            const TClassDevice* d = host_.Device(next);
            if (d && d->updateNeeded) break;
        }
        if (next >= host_.DeviceCount()) continue;
        const TClassDevice& d = *host_.Device(next);
        listPage_->SetText(name, UpdateRowText(d));
        listPage_->SetVisible(name, true);
        // Devices set aside earlier show unticked.
        listPage_->SetChecked(name, !d.updateIdle);
        rowDevice_[static_cast<size_t>(row)] = next + 1;
        ++next;
    }
    RefreshListButtons();
    listPage_->Redraw(QString(), false);
}

// Each filled row's device is fetched again, so a device gone from the registry (nullptr) or no
// longer marked is not counted.
int TFormUpdate::CountSelectedRows() const {
    int count = 0;
    for (const int entry : rowDevice_) {
        if (entry <= 0) continue;
        const TClassDevice* d = host_.Device(entry - 1);
        if (d && d->updateNeeded && !d->updateIdle) ++count;
    }
    return count;
}

void TFormUpdate::RefreshListButtons() {
    if (listPage_) listPage_->SetEnabled(QStringLiteral("Update"), CountSelectedRows() > 0);
}

// Row names are tried first and return early, so a row click never reaches the action switch; the
// row's tick sets its device's updateIdle.
void TFormUpdate::OnSkinClick(TSkin* skin, TSkinButton* element) {
    if (!element) return;
    if (skin == listPage_.get()) {
        for (int row = 0; row < kRows; ++row) {
            if (element->name != RowName(row)) continue;
            const int entry = rowDevice_[static_cast<size_t>(row)];
            if (TClassDevice* d = entry > 0 ? host_.Device(entry - 1) : nullptr)
                d->updateIdle = !element->checked;
            RefreshListButtons();
            return;
        }
    }
    switch (IndexOfName(element->name, kActionNames, static_cast<int>(std::size(kActionNames)))) {
        case kActUpdate:
            // "Update" acts only on the list page and only with a ticked row.
            if (skin == listPage_.get() && CountSelectedRows() > 0) RunDeviceUpdates();
            break;
        case kActCancel:
        case kActExit:
        case kActClose: Close(); break;
        default: break;  // labels, the file field and the bar take no action
    }
}

void TFormUpdate::Close() {
    // The buttons are disabled while flashing; this also covers a click already queued.
    if (flashing_) return;
    // Every close yields kResultClosed.
    done(kResultClosed);
}

// Routed through Close so the flashing hold applies and the result stays kResultClosed rather than
// QDialog's own reject result.
void TFormUpdate::reject() {
    Close();
}

void TFormUpdate::keyPressEvent(QKeyEvent* event) {
    // A focused button took its own Enter already. Escape closes as "Exit" does; Enter too,
    // since the window's main button flashes the keyboard and must be chosen by focus.
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter: Close(); return;
        default: QDialog::keyPressEvent(event);
    }
}

bool TFormUpdate::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab move between skin elements; the return is MoveSkinFocus's answer.
    return MoveSkinFocus(this, next);
}

void TFormUpdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The skins answer the pointer only in the active window, also without a window manager.
    ComeToFront();
}

// The device flags are read, not the rows. Any marked, non-idle device with a firmware name is
// flashed, in registry order, including one marked by the recount that had no row. The recount
// must come before updateRunning_ is set, or it is refused.
void TFormUpdate::RunDeviceUpdates() {
    ShowUpdatePage(Page::Firmware);
    RecountUpdates();
    updateRunning_ = true;
    flashing_ = true;
    SetFirmwareButtonsEnabled(false);
    bool anyFailed = false;
    // Stops between devices once the application is terminating.
    for (int i = 0; i < host_.DeviceCount() && !AppTerminating(); ++i) {
        TClassDevice* d = host_.Device(i);
        if (!d || !d->updateNeeded || d->updateIdle || d->firmwareName.isEmpty()) continue;
        firmwarePage_->SetText(QStringLiteral("Caption Download FileName"), UpdateRowText(*d));
        firmwarePage_->SetText(QStringLiteral("Caption State"), QString());
        const int result = host_.RunFirmwareUpdate(
            *d, editLocalFirmwareName_, false, QStringLiteral("Caption State"),
            QStringLiteral("ProgressBar"), firmwarePage_.get());
        // anyFailed is set only when TellOutcome reports that the loader ran and left its state
        // text on the page.
        if (result != 0 && TellOutcome(result)) anyFailed = true;
    }
    // Cleared before the recount, which would otherwise be refused.
    flashing_ = false;
    updateRunning_ = false;
    RecountUpdates();
    SetFirmwareButtonsEnabled(true);
    // The hint is cleared only when no failure text has to stay.
    if (!anyFailed) SetHintText(QString());
    ComeToFront();
    PaintFlashEnd();
}

void TFormUpdate::PaintFlashEnd() {
    // After a keyboard was lost mid-flash, the repaint its last texts posted was seen to wait
    // until the pointer moved over the window; the end state must not wait for that.
    repaint();
}

void TFormUpdate::ComeToFront() {
    // A keyboard that comes back brings the main window up, over this one.
    raise();
    // The skins answer the pointer only in the active window.
    activateWindow();
}

}  // namespace z310
