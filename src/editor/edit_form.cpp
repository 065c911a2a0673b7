// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "editor/edit_form.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

#include "lang/language.h"
#include "skin/file_dialog.h"
#include "skin/modal.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_focus.h"
#include "widgets/control_factory.h"
#include "widgets/hint_dialog.h"
#include "widgets/widgets.h"

namespace z310 {

namespace {

constexpr int kAlignCentre = 0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kButtonNormal = 0x808080, kButtonOver = 0xC0C0C0, kButtonDown = 0xFFFFFF,
                   kButtonDisabled = 0x4B4B4B;
constexpr int kButtonSize = 12;

constexpr const char* kAnswerNames[] = {"Ok", "Cancel", "Exit"};
// Matched by index with kAnswerNames, so "Exit" answers as "Cancel" does.
constexpr int kAnswers[] = {TFormEdit::kResultOk, TFormEdit::kResultCancel,
                            TFormEdit::kResultCancel};

// Elements the two edits are laid over; PlaceEdits empties their text first.
const QString kNameHost = QStringLiteral("Profile name");
const QString kExeHost = QStringLiteral("Gaming path to executeable");
const QString kBrowser = QStringLiteral("browser");

// The edits of the form never offer their context menu.
class PlainEdit final : public QLineEdit {
public:
    explicit PlainEdit(QWidget* parent) : QLineEdit(parent) {}

protected:
    // Accepting without calling the base class suppresses the default menu.
    void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }
};

}  // namespace

// The second filter lists both cases so that ".exe" files match either way.
QStringList ProgramChooserFilters() {
    return {QStringLiteral("Programs (*)"), QStringLiteral("EXE (*.exe *.EXE)")};
}

// The image sits at the origin. The edits stay hidden until PlaceEdits finds their elements.
TFormEdit::TFormEdit(Widgets& widgets, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      widgets_(widgets),
      image_(new TSkinImage(this)),
      nameEdit_(new PlainEdit(this)),
      exeEdit_(new PlainEdit(this)) {
    image_->move(0, 0);
    nameEdit_->hide();
    exeEdit_->hide();
}

TFormEdit::~TFormEdit() = default;

ControlFactory& TFormEdit::Factory() const {
    return widgets_.Controls();
}

// Kept for skins loaded later; LoadSkin applies the face unless it is empty.
void TFormEdit::SetUiFont(const QString& face, int charset) {
    fontFace_ = face;
    charset_ = charset;
}

bool TFormEdit::LoadSkin(const QString& file) {
    // Overlays are hidden and any previous skin is destroyed before the new one is made. The new
    // skin's clicks go to OnSkinClick.
    HideOverlayControls(this);
    DestroySkin(skin_);
    skin_ = CreateSkinOnImage(
        widgets_.SkinFolder(), file, this, image_,
        [this](TSkin*, TSkinButton* element) { OnSkinClick(element); }, 0, 0);
    if (skin_ && !fontFace_.isEmpty()) skin_->SetSkinFont(fontFace_, charset_, false);
    return skin_ != nullptr;
}

void TFormEdit::FreeSkin() {
    DestroySkin(skin_);
}

void TFormEdit::Place(const QRect& rect) {
    if (!skin_) return;
    // The corners are left plus width and top plus height: a rect at (10, 20) sized 300 by 100
    // gives 10, 20, 310, 120.
    if (rect.width() > 0 && rect.height() > 0) {
        skin_->PlaceWindow(rect.left(), rect.top(), rect.left() + rect.width(),
                           rect.top() + rect.height(), false, kWhite);
        return;
    }
    skin_->CentreOver(parentWidget(), kWhite);
}

void TFormEdit::SetButtonCaption(const char* element, int text) {
    skin_->SetCaptionColors4(QString::fromLatin1(element), LanguageText(text), kAlignCentre,
                             kButtonSize, kFontBold, kButtonNormal, kButtonOver, kButtonDown,
                             kButtonDisabled);
}

void TFormEdit::SetLabel(const char* element, const QString& text, int align, int size, bool bold) {
    skin_->SetCaptionFont(QString::fromLatin1(element), text, align, size, kWhite,
                          bold ? kFontBold : 0);
}

void TFormEdit::PlaceEdits() {
    for (const auto& [host, edit] : {std::pair{kNameHost, nameEdit_}, {kExeHost, exeEdit_}}) {
        skin_->SetText(host, QString());
        // An edit is shown only when it is placed on its element; otherwise it stays hidden.
        if (widgets_.PlaceOnElement(skin_.get(), host, edit, false)) edit->show();
    }
}

int TFormEdit::RunModal() {
    skin_->ResetMouse();
    skin_->Flush(true);
    // Afterwards the overlays are hidden and the skin is freed, so each showing needs its own
    // LoadSkin.
    const int answer = ExecModal(*this);
    HideOverlayControls(this);
    FreeSkin();
    return answer;
}

void TFormEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The name edit takes focus when visible, else the path edit. Selecting all lets typing
    // replace the text.
    QLineEdit* first = nameEdit_->isVisible() ? nameEdit_ : exeEdit_;
    if (first->isVisible() && first->isEnabled()) {
        first->setFocus();
        first->selectAll();
    }
}

void TFormEdit::OnSkinClick(TSkinButton* element) {
    if (!element) return;
    // Answer names are matched first, then "browser", and any other element goes to OnElement.
    const int index =
        IndexOfName(element->name, kAnswerNames, static_cast<int>(std::size(kAnswerNames)));
    if (index >= 0) {
        done(kAnswers[index]);
        return;
    }
    if (element->name == kBrowser) {
        ChooseProgram();
        return;
    }
    OnElement(element);
}

void TFormEdit::ChooseProgram() {
    QString chosen;
    // A set programChooser replaces the file dialog; an empty answer leaves the edit unchanged.
    if (programChooser) {
        chosen = programChooser(chooserFile_);
    } else {
        FileRequest request;
        request.title = LanguageText(kTextChooseProgram);
        request.nameFilters = ProgramChooserFilters();
        request.fileName = chooserFile_;
        chosen = ChooseFile(this, request);
    }
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    // A game run through a compatibility layer is a plain .exe file, not executable itself.
    if (!info.isFile() || !(info.isExecutable() ||
                            info.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0))
        return;
    // Stored as an absolute path with native separators; OnProgramChosen follows only after this
    // change.
    exeEdit_->setText(QDir::toNativeSeparators(info.absoluteFilePath()));
    OnProgramChosen();
}

void TFormEdit::keyPressEvent(QKeyEvent* event) {
    // The edits with an Enter and Escape of their own, and a focused button, took them
    // already; here they answer as "Ok" and "Cancel" (or "Exit") do.
    const int key = event->key();
    // Pressing "Ok" when the skin has one; without it, Enter does nothing here.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        PressFirstOf(skin_.get(), {"Ok"});
        return;
    }
    if (key == Qt::Key_Escape) {
        // With neither button, the form still ends as cancelled.
        if (!PressFirstOf(skin_.get(), {"Cancel", "Exit"})) done(kResultCancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormEdit::focusNextPrevChild(bool next) {
    // Tab moves focus in the skin's order.
    return MoveSkinFocus(this, next);
}

void TFormEdit::reject() {
    // Every rejection, such as closing the window, answers kResultCancel rather than QDialog's own
    // rejected code.
    done(kResultCancel);
}

}  // namespace z310
