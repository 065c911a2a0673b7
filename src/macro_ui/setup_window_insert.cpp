// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The insert pages of the macro manager: recording into the middle of a macro, or inserting
// one delay, with a snapshot that "Cancel" goes back to.
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

#include "lang/language.h"
#include "macro/key_function_text.h"
#include "macro_ui/macro_lists.h"
#include "macro_ui/setup_window.h"
#include "skin/skin.h"
#include "widgets/widgets.h"

namespace z310 {

namespace {

// Runs the two insert pages of the macro manager, each a separate skin laid over the main skin's
// "Page Insert Option" area: one records new events into the middle of the selected macro, the
// other adds a single delay row. Modes 0 and 1 pick the record page and modes 2 and 3 pick the
// delay page (mode >> 1). On each page the even mode means before the current row and the odd mode
// means after it. The first recording started from a page takes a snapshot of the working record,
// row count, current row and scroll position. Ok keeps the new rows but gives back the macro's own
// head settings; Cancel restores the snapshot; both clear it and close the page.
constexpr int kRecordPage = 0, kDelayPage = 1;
const char* const kPageFiles[] = {"skin_macro_insert.ini", "skin_macro_insert_delay.ini"};
// Language text indices shown on the mode selector, indexed by insert mode 0 to 3.
constexpr int kInsertModeTexts[] = {142, 143, 196, 197};
// Fallback passed to EditNumber when reading the delay page's edit.
constexpr int kDefaultInsertDelay = 20;
constexpr int kAlignLeft = -1, kAlignCentre = 0;
constexpr int kCaptionSize = 10;
constexpr uint32_t kCaptionColour = 0xFFFFFF;
constexpr uint32_t kButtonNormal = 0x808080, kButtonOver = 0xC0C0C0, kButtonDown = 0xFFFFFF,
                   kButtonDisabled = 0x4B4B4B;

const char* const kDelayNames[] = {"BUTTON_Delay_ON", "BUTTON_Delay_OFF", "BUTTON_Delay_ON_FIXED"};
// Values each delay radio button writes over the two low bits of the record options byte, in the
// order of kDelayNames.
constexpr uint8_t kDelayOptions[] = {MacroRecord::kRecordDelays, 0,
                                     MacroRecord::kRecordDelays | MacroRecord::kFixedDelayOption};
constexpr int kDelayGroup = 2;

}  // namespace

TSkin* TFormSetup::InsertSkin(int page) const {
    // Any page index other than the two pages gives null instead of indexing past the array.
    return page == kRecordPage || page == kDelayPage ? insertSkins_[page].get() : nullptr;
}

void TFormSetup::CreateInsertSkins() {
    // Without this element in the main skin there is nowhere to place the pages, so no insert
    // skins are made; later code checks each page pointer before use.
    const TSkinButton* area = skin_->FindButton(QStringLiteral("Page Insert Option"));
    if (!area) return;
    for (int page : {kRecordPage, kDelayPage}) {
        auto& skin = insertSkins_[page];
        // Each page is placed at the area's corner in window coordinates (the skin rect plus the
        // main image position), and its clicks go to OnInsertClick.
        skin = CreateSkin(
            widgets_.SkinFolder(), QLatin1String(kPageFiles[page]), this,
            [this](TSkin* s, TSkinButton* element) { OnInsertClick(s, element); },
            area->body.rect.left + image_->x(), area->body.rect.top + image_->y());
        // A page whose skin fails to load stays null, and OpenInsertPage then refuses to open it.
        if (!skin) continue;
        if (!fontFace_.isEmpty()) skin->SetSkinFont(fontFace_, charset_, false);
        LayEditPicture(*skin, "Edit_Fixed_Delay", "Macro_DelayEdit.bmp");
        const struct {
            const char* name;
            int text;
        } buttons[] = {{"Ok", kTextSave}, {"Cancel", kTextCancel}};
        for (const auto& b : buttons)
            skin->SetCaptionColors4(QLatin1String(b.name), LanguageText(b.text), kAlignCentre,
                                    kCaptionSize, kFontBold, kButtonNormal, kButtonOver,
                                    kButtonDown, kButtonDisabled);
        // Only the record page has the delay check box and the three-way delay radio group; the
        // delay page gets just the caption for its delay edit.
        if (page == kRecordPage) {
            skin->MakeCheckButton(QStringLiteral("BUTTON_Start_Record"), -1, false);
            skin->MakeCheckButton(QStringLiteral("BUTTON_Delay_ON_OFF"), -1, false);
            QStringList group;
            for (const char* n : kDelayNames) group << QLatin1String(n);
            skin->MakeCheckButtons(group, kDelayGroup);
            const struct {
                const char* name;
                int text;
            } captions[] = {{"Caption Delay On", 160},
                            {"Caption Delay Off", 161},
                            {"Caption Delay Fixed", 162}};
            for (const auto& c : captions)
                skin->SetCaptionFont(QLatin1String(c.name), LanguageText(c.text), kAlignLeft,
                                     kCaptionSize, kCaptionColour, kFontBold);
        } else {
            skin->SetCaptionFont(QStringLiteral("Caption Delay Fixed"), LanguageText(144),
                                 kAlignLeft, kCaptionSize, kCaptionColour, kFontBold);
        }
        // Pages start hidden, and OpenInsertPage shows one at a time.
        skin->Flush(true);
        skin->HidePage();
    }
}

void TFormSetup::ChooseInsertMode(int mode) {
    // Modes outside 0..3 are ignored so that the page index mode >> 1 used unchecked in
    // OpenInsertPage stays 0 or 1, and no page opens while a recording runs.
    if (mode < 0 || mode > 3 || recorder_.recording) return;
    OpenInsertPage(mode);
}

void TFormSetup::OpenInsertPage(int mode) {
    const int page = mode >> 1;
    // Callers must keep mode within 0..3, because the page index derived from it indexes
    // insertSkins_ without a range check.
    if (!insertSkins_[page] || recorder_.recording) return;
    // An open delay row editor is closed first, keeping its value.
    if (delayRow_ >= 0) CloseDelayEditor(true);
    insertMode_ = mode;
    // Only one page shows at a time, so switching between recording and delay hides the other
    // page.
    for (int p : {kRecordPage, kDelayPage})
        if (insertSkins_[p] && p != page) insertSkins_[p]->HidePage();
    TSkin& skin = *insertSkins_[page];
    // The mode selector uses the pressed colour for its normal and hover states, so it reads as
    // the chosen value.
    skin.SetCaptionColors4(QStringLiteral("Insert Mode Select"),
                           LanguageText(kInsertModeTexts[mode]), kAlignLeft, kCaptionSize,
                           kFontBold, kButtonDown, kButtonDown, kButtonOver, kButtonDisabled);
    skin.ShowPage();
    // Raised above its sibling widgets so the page is drawn on top of the main skin.
    skin.Image()->raise();
    insertPage_ = page;
    // Set here and cleared only in CloseInsertPage.
    recorder_.inserting = true;
    skin_->SetCaptionFont(QStringLiteral("Caption Insert Option"), LanguageText(kTextInsert),
                          kAlignLeft, kCaptionSize, kCaptionColour, kFontBold);
    skin_->SetChecked(QStringLiteral("Macro_Item_Insert"), true);
    // All four numeric edits are hidden, then only this page's edit is moved onto its
    // Edit_Fixed_Delay element: fixedDelay1Edit_ for recording, insertDelayEdit_ for a delay.
    if (fixedDelayEdit_) fixedDelayEdit_->hide();
    if (repeatEdit_) repeatEdit_->hide();
    if (fixedDelay1Edit_) fixedDelay1Edit_->hide();
    if (insertDelayEdit_) insertDelayEdit_->hide();
    QLineEdit* edit = page == kRecordPage ? fixedDelay1Edit_ : insertDelayEdit_;
    if (edit) {
        widgets_.PlaceOnElement(&skin, QStringLiteral("Edit_Fixed_Delay"), edit, false);
        edit->raise();
    }
    // Refreshed last so the radio buttons and the Ok button match the insert settings and the
    // recording state.
    ShowInsertPageControls();
    ShowRecordButtons();
    ApplyCommandRules();
}

void TFormSetup::CloseInsertPage() {
    for (auto& skin : insertSkins_)
        if (skin) skin->HidePage();
    if (fixedDelay1Edit_) fixedDelay1Edit_->hide();
    if (insertDelayEdit_) insertDelayEdit_->hide();
    // Read before insertPage_ is reset, because the main skin's edits were moved away only if a
    // page was open, so they are put back only in that case.
    const bool wasOpen = insertPage_ >= 0;
    insertPage_ = -1;
    recorder_.inserting = false;
    // Without a main skin the captions and edits can't be restored, but the page state above has
    // already been reset.
    if (!skin_) return;
    skin_->SetCaptionFont(QStringLiteral("Caption Insert Option"), LanguageText(kTextPlayback),
                          kAlignLeft, kCaptionSize, kCaptionColour, kFontBold);
    skin_->SetChecked(QStringLiteral("Macro_Item_Insert"), false);
    if (wasOpen) {
        widgets_.PlaceOnElement(skin_.get(), QStringLiteral("Edit_Times"), repeatEdit_, false);
        widgets_.PlaceOnElement(skin_.get(), QStringLiteral("Edit_Fixed_Delay"), fixedDelayEdit_,
                                false);
    }
    ApplyCommandRules();
}

void TFormSetup::OnInsertClick(TSkin*, TSkinButton* element) {
    // Clicks arriving while no page is open are dropped, since insertPage_ indexes insertSkins_
    // below.
    if (!element || insertPage_ < 0) return;
    const QString& name = element->name;
    if (name == QLatin1String("Ok")) return InsertPageOk();
    if (name == QLatin1String("Cancel")) return InsertPageCancel();
    if (name == QLatin1String("BUTTON_Start_Record")) return StartInsertRecording();
    if (name == QLatin1String("Insert Mode Select")) {
        // The mode menu is not offered during a recording, matching the check in ChooseInsertMode.
        if (!recorder_.recording)
            widgets_.ShowMenu(*insertMenu_, *insertSkins_[insertPage_], *element,
                              [this](int mode) { ChooseInsertMode(mode); });
        return;
    }
    // Options edited here belong to insertSettings_, not to the macro, and apply only to
    // recordings started from this page.
    uint8_t& options = insertSettings_.head[MacroRecord::kRecordOptions];
    // The check box sets or clears kRecordDelays; the same click then falls through to the radio
    // loop, where none of the names match.
    if (name == QLatin1String("BUTTON_Delay_ON_OFF"))
        options = static_cast<uint8_t>(element->checked ? options | MacroRecord::kRecordDelays
                                                        : options & ~MacroRecord::kRecordDelays);
    // A radio button clears the two low bits and ORs in its value; for example, options 0x07 with
    // Delay OFF become 0x04.
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(kDelayNames[i]))
            options = static_cast<uint8_t>((options & ~0x03) | kDelayOptions[i]);
    // A running insert recording takes its options from the working record.
    if (snapshot_.taken)
        Working().head[MacroRecord::kRecordOptions] = static_cast<uint8_t>(
            (Working().head[MacroRecord::kRecordOptions] & ~0x03) | (options & 0x03));
    // Re-applied so the radio group and check box agree with the byte just written.
    ShowInsertPageControls();
}

void TFormSetup::ToggleRecordingByKey() {
    // On the record page the record key goes through the insert path, so a snapshot is taken and
    // the recording lands at the chosen row.
    if (insertPage_ == kRecordPage)
        StartInsertRecording();
    else
        SetRecording(!recorder_.recording, -1);
}

void TFormSetup::StartInsertRecording() {
    // A second press stops the running recording; the snapshot stays, so Ok or Cancel can still
    // act on it.
    if (recorder_.recording) {
        SetRecording(false, -1);
        return;
    }
    if (SelectedMacro() < 0) {
        SetRecording(true, -1);  // only tells the user to select a macro
        return;
    }
    const RowSelection s = CurrentSelection();
    const int count = static_cast<int>(rows_.size());
    // Only the first recording started from an open page takes the snapshot, so Cancel goes back
    // to the macro as it was before any insert recording, even after several start and stop
    // cycles.
    if (!snapshot_.taken) {
        snapshot_ = InsertSnapshot{true, Working(), eventList_->verticalScrollBar()->value(),
                                   s.current, count};
        // The page's own delay options govern this recording; the name stays.
        const std::u16string name = Working().Name();
        // Copies the insert settings' head bytes from kTimes to the end into the working record;
        // the name is read before and set again after, so the copy leaves it unchanged.
        std::copy(insertSettings_.head.begin() + MacroRecord::kTimes, insertSettings_.head.end(),
                  Working().head.begin() + MacroRecord::kTimes);
        Working().SetName(name);
    }
    // Mode 1 records after the current row, mode 0 before it.
    const bool after = insertMode_ == 1;
    int position = -1;
    // Position stays -1 for an empty list. For example, with 5 rows and row 2 current it is 3
    // after and 2 before; with no current row it is 5 after and 0 before.
    if (count > 0) {
        if (s.current >= 0)
            position = after ? s.current + 1 : s.current;
        else
            position = after ? count : 0;
    }
    SetRecording(true, position);
}

void TFormSetup::InsertPageOk() {
    if (recorder_.recording) SetRecording(false, -1);
    if (insertPage_ == kDelayPage) {
        const int current = eventList_->currentRow();
        // With no current row the delay is appended at the end; otherwise mode 2 inserts before
        // the current row and mode 3 after it. For example, current row 4 gives 4 for mode 2 and 5
        // for mode 3.
        const int at = current < 0        ? static_cast<int>(rows_.size())
                       : insertMode_ == 2 ? current
                                          : current + 1;
        InsertDelayRow(at, EditNumber(insertDelayEdit_, kDefaultInsertDelay), false);
    }
    if (snapshot_.taken) {
        // The insert settings only governed the recording; the macro keeps its own.
        const std::u16string name = Working().Name();
        // Copies back the snapshot's head from kTimes on, so the page's repeat and delay settings
        // used for the recording don't stay in the macro, while the recorded events are kept.
        std::copy(snapshot_.record.head.begin() + MacroRecord::kTimes, snapshot_.record.head.end(),
                  Working().head.begin() + MacroRecord::kTimes);
        Working().SetName(name);
    }
    // The working record is assembled before the snapshot is dropped and the page closed, then the
    // whole view is refilled from it.
    AssembleMacro(false);
    snapshot_ = InsertSnapshot{};
    CloseInsertPage();
    FillFromWorking(true);
}

void TFormSetup::InsertPageCancel() {
    if (recorder_.recording) SetRecording(false, -1);
    if (snapshot_.taken) {
        const InsertSnapshot back = snapshot_;
        Working() = back.record;
        FillFromWorking(false);
        // The event list selection and scroll position are put back as they were when the snapshot
        // was taken.
        RefreshEventList(back.current, false);
        eventList_->verticalScrollBar()->setValue(back.top);
        // Reassembled so the restored record replaces what the recording had written.
        AssembleMacro(false);
    }
    // Also reached without a snapshot, for example when a delay page is cancelled; then only the
    // page is closed.
    snapshot_ = InsertSnapshot{};
    CloseInsertPage();
    FillFromWorking(true);
}

void TFormSetup::ShowInsertPageControls() {
    TSkin* record = insertSkins_[kRecordPage].get();
    if (!record) return;
    const uint8_t options = insertSettings_.head[MacroRecord::kRecordOptions];
    record->SetChecked(QStringLiteral("BUTTON_Delay_ON_OFF"),
                       (options & MacroRecord::kRecordDelays) != 0);
    // Maps the option bits to a radio index: delays off gives 1, fixed delay gives 2, otherwise 0.
    const int delay = !(options & MacroRecord::kRecordDelays)      ? 1
                      : (options & MacroRecord::kFixedDelayOption) ? 2
                                                                   : 0;
    record->SetChecked(QLatin1String(kDelayNames[delay]), true);
    // Ok is enabled while recording, or once the row count differs from the snapshot's; for
    // example, 5 rows at the snapshot and 7 rows now.
    const bool changed = snapshot_.taken && static_cast<int>(rows_.size()) != snapshot_.count;
    record->SetEnabled(QStringLiteral("Ok"), recorder_.recording || changed);
    record->Flush(false);
}

}  // namespace z310
