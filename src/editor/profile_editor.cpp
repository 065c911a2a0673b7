// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "editor/profile_editor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "lang/language.h"
#include "skin/skin.h"
#include "widgets/hint_dialog.h"

namespace z310 {

namespace {

constexpr int kAlignCentre = 0, kAlignLeft = -1;
constexpr int kRadioGroup = 1;
constexpr int kRadioSize = 12;
constexpr int kLabelSize = 9;

struct LabelRow {
    const char* element;
    int text;
    int size;
};
constexpr LabelRow kLabels[] = {
    {"Caption Title", 198, 16},
    {"Caption Profile List", 199, 10},
    {"Caption Profile Item", 200, 10},
    {"Caption Profile Name", 201, 10},
    {"Caption Hint Profile Name", 201, 10},
    {"Caption Profile Path", 202, 10},
};

// Profile 0 gives "Profile1", and LabelName turns that into "Profile1_1".
QString RadioName(int profile) {
    return QStringLiteral("Profile%1").arg(profile + 1);
}

QString LabelName(int profile) {
    return RadioName(profile) + QStringLiteral("_1");
}

// "Profile1" ... "Profile5" and their labels give 0 ... 4; anything else -1.
int ProfileOfRadio(const QString& name) {
    for (int i = 0; i < ProfileBlock::kProfiles; ++i)
        if (name == RadioName(i) || name == LabelName(i)) return i;
    return -1;
}

// True for 0..4, since kProfiles is 5.
bool ValidProfile(int profile) {
    return profile >= 0 && profile < ProfileBlock::kProfiles;
}

}  // namespace

// Names are cut to 20 characters and paths to 520. An index out of range is ignored.
void ProfileBlock::SetName(int profile, const QString& name) {
    if (ValidProfile(profile)) names[static_cast<size_t>(profile)] = name.left(kNameChars);
}

void ProfileBlock::SetPath(int profile, const QString& path) {
    if (ValidProfile(profile)) paths[static_cast<size_t>(profile)] = path.left(kPathChars);
}

// Filters on both edits catch Return, Enter and Escape before the edits handle them.
TFormProfiles::TFormProfiles(Widgets& widgets, QWidget* parent) : TFormEdit(widgets, parent) {
    NameEdit()->installEventFilter(this);
    ExeEdit()->installEventFilter(this);
}

// Removing the application filter here as well as in Open does no harm when it is not installed.
TFormProfiles::~TFormProfiles() {
    qApp->removeEventFilter(this);
}

int TFormProfiles::Open(const QString& skinFile, ProfileBlock& block, const QRect& placement) {
    IncrementModalWindows();
    AutoSwitch(false);
    int answer = kResultCancel;
    working_ = block;
    // A selected index outside 0..4 is reset to 0 before any element uses it.
    if (!ValidProfile(working_.selected)) working_.selected = 0;
    // caller_ points at the caller's block only while Open runs, so Apply and Import can write
    // into it before OK.
    caller_ = &block;
    if (LoadSkin(skinFile)) {
        Place(placement);
        SetUpElements();
        PlaceEdits();
        ShowProfile(working_.selected, kBothParts);
        // Clicks anywhere on the form commit or restore the edits, before the skin acts.
        qApp->installEventFilter(this);
        answer = RunModal();
        // The filter is removed as soon as the modal loop ends, so mouse presses are no longer
        // watched.
        qApp->removeEventFilter(this);
    }
    // block gets working_ only on OK. Anything Apply or Import already wrote through caller_ stays
    // whatever the answer.
    if (answer == kResultOk) block = working_;
    caller_ = nullptr;
    AutoSwitch(true);
    DecrementModalWindows();
    return answer;
}

void TFormProfiles::SetUpElements() {
    TSkin& s = *Skin();
    for (const LabelRow& l : kLabels)
        SetLabel(l.element, LanguageText(l.text), l.size > 10 ? kAlignCentre : kAlignLeft, l.size,
                 true);
    SetButtonCaption("Ok", kTextOk);
    SetButtonCaption("Cancel", kTextCancel);
    SetButtonCaption("Profile Apply", kTextApply);
    for (int i = 0; i < ProfileBlock::kProfiles; ++i) {
        const QString radio = RadioName(i);
        s.MakeCheckButton(radio, kRadioGroup, false);
        // Each radio shows its profile name, and its _1 label shows the language's profile word
        // followed by 1..5.
        SetLabel(qPrintable(radio), working_.names[static_cast<size_t>(i)], kAlignLeft, kRadioSize,
                 true);
        SetLabel(qPrintable(LabelName(i)), LanguageText(kTextProfile) + QString::number(i + 1),
                 kAlignLeft, kLabelSize, true);
    }
    s.SetChecked(RadioName(working_.selected), true);
}

// parts chooses which edits reload from working_ (1 name, 2 path, 3 both). Either way the radio is
// checked and its caption set to the name edit's text.
void TFormProfiles::ShowProfile(int index, int parts) {
    if (!ValidProfile(index)) return;
    working_.selected = index;
    const auto i = static_cast<size_t>(index);
    if (parts & kNamePart) NameEdit()->setText(working_.names[i]);
    if (parts & kPathPart) {
        ExeEdit()->setText(working_.paths[i]);
        chooserFile_ = working_.paths[i];
    }
    if (TSkin* s = Skin()) {
        s->SetChecked(RadioName(index), true);
        s->SetText(RadioName(index), NameEdit()->text());
        s->Flush(false);
    }
}

void TFormProfiles::Commit(QLineEdit* edit) {
    if (edit == NameEdit()) {
        working_.SetName(working_.selected, edit->text());
        // Re-showing puts the cut name back into the edit and onto the radio, so both show what
        // was stored.
        ShowProfile(working_.selected, kNamePart);
    } else {
        working_.SetPath(working_.selected, edit->text());
        ShowProfile(working_.selected, kPathPart);
    }
}

// Discards the typing by reloading that edit from working_.
void TFormProfiles::Restore(QLineEdit* edit) {
    ShowProfile(working_.selected, edit == NameEdit() ? kNamePart : kPathPart);
}

// Handled like Return in the path edit: the edit's text is committed to the selected profile.
void TFormProfiles::OnProgramChosen() {
    Commit(ExeEdit());
}

void TFormProfiles::OnElement(TSkinButton* element) {
    const int profile = ProfileOfRadio(element->name);
    // Clicking a radio or its label switches profile and reloads both edits, dropping any
    // uncommitted typing.
    if (profile >= 0) {
        ShowProfile(profile, kBothParts);
        return;
    }
    if (element->name == QLatin1String("Profile Apply")) {
        // Apply updates the caller's block and tells the host at once, without closing the window.
        if (caller_) *caller_ = working_;
        if (host_.apply) host_.apply(working_);
    } else if (element->name == QLatin1String("Import")) {
        const int selected = working_.selected;
        if (host_.importProfile) host_.importProfile(selected);
        if (host_.rebuild) {
            ProfileBlock fresh = host_.rebuild();
            // rebuild returns the device's block; the selection made here is kept rather than
            // taken from it.
            fresh.selected = selected;
            if (caller_) *caller_ = fresh;
            working_ = fresh;
            ShowProfile(selected, kBothParts);
            for (int i = 0; i < ProfileBlock::kProfiles; ++i)
                Skin()->SetText(RadioName(i), working_.names[static_cast<size_t>(i)]);
            if (host_.apply) host_.apply(working_);
        }
    } else if (element->name == QLatin1String("Export")) {
        if (host_.exportProfile) host_.exportProfile(working_.selected);
    }
}

bool TFormProfiles::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* const edits[] = {NameEdit(), ExeEdit()};
    // Return or Enter commits, and Escape restores the edit from its profile. Both keys are
    // consumed; other keys pass on.
    if (event->type() == QEvent::KeyPress && (watched == edits[0] || watched == edits[1])) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* edit = static_cast<QLineEdit*>(watched);
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Commit(edit);
            return true;
        }
        if (key == Qt::Key_Escape) {
            Restore(edit);
            return true;
        }
        return false;
    }
    // Mouse presses are watched application-wide, but they are acted on only while this form is
    // visible and active and the target widget belongs to its window.
    if (event->type() != QEvent::MouseButtonPress || !isVisible() || !isActiveWindow())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    const auto button = static_cast<QMouseEvent*>(event)->button();
    for (QLineEdit* edit : edits) {
        // An edit is skipped when the press lands inside it. Otherwise a left press commits its
        // text and a right press restores it. The event is never consumed, so the skin still gets
        // the click.
        if (!edit->isVisible() || edit == widget || edit->isAncestorOf(widget)) continue;
        if (button == Qt::LeftButton)
            Commit(edit);
        else if (button == Qt::RightButton)
            Restore(edit);
    }
    return false;
}

}  // namespace z310
