// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <memory>

namespace z310 {

class ControlFactory;
class Widgets;
class TSkin;
class TSkinButton;
class TSkinImage;

// The skinned modal form the editor's dialogs share: one skin per showing, the name and
// program-path edits laid over their elements, and "Ok" / "Cancel" / "Exit" answering.
class TFormEdit : public QDialog {
public:
    enum : int { kResultOk = 1, kResultCancel = 2 };

    TFormEdit(Widgets& widgets, QWidget* parent);
    ~TFormEdit() override;

    void SetUiFont(const QString& face, int charset);

    TSkin* Skin() const { return skin_.get(); }
    // Pauses (false) and resumes (true) the game-profile auto switch around a dialog.
    void SetAutoSwitch(std::function<void(bool on)> autoSwitch) {
        autoSwitch_ = std::move(autoSwitch);
    }
    QLineEdit* NameEdit() const { return nameEdit_; }
    QLineEdit* ExeEdit() const { return exeEdit_; }

    // Asks for a program file starting at the given one; empty when none was chosen. Unset:
    // a file dialog.
    std::function<QString(const QString& start)> programChooser;

protected:
    ControlFactory& Factory() const;
    void AutoSwitch(bool on) const {
        if (autoSwitch_) autoSwitch_(on);
    }
    // Loads the skin for one showing; false when it cannot be loaded.
    bool LoadSkin(const QString& file);
    void FreeSkin();
    // Centred over the parent (or the screen) when rect is empty, else at rect.
    void Place(const QRect& rect);
    // The answering buttons and a caption, in the look all editor dialogs share.
    void SetButtonCaption(const char* element, int text);
    void SetLabel(const char* element, const QString& text, int align, int size, bool bold);
    // Lays both edits over their elements; a missing element hides its edit.
    void PlaceEdits();
    // Runs the dialog modally with the skin loaded; the skin is freed afterwards.
    int RunModal();

    // Element clicks that are not answers.
    virtual void OnElement(TSkinButton* element) { (void)element; }
    // A program file chosen with "browser" went into the path edit.
    virtual void OnProgramChosen() {}
    // The file the program chooser starts at.
    QString chooserFile_;

    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnSkinClick(TSkinButton* element);
    void ChooseProgram();
    void reject() override;

    Widgets& widgets_;
    QString fontFace_;
    int charset_ = 1;
    TSkinImage* image_ = nullptr;
    std::unique_ptr<TSkin> skin_;
    std::function<void(bool)> autoSwitch_;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* exeEdit_ = nullptr;
};

// The file filters of the program chooser: any executable, and the ".exe" files games run
// through a Windows compatibility layer are matched by.
QStringList ProgramChooserFilters();

}  // namespace z310
