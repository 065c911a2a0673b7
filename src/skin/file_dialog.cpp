// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QTreeView>
#include <algorithm>

#include "base/ini.h"
#include "base/keys.h"
#include "base/paths.h"
#include "skin/modal.h"

namespace z310 {

namespace {

// WaitForLeftButtonUp checks the button at this interval, in milliseconds.
constexpr int kReleasePollMs = 10;
// Room for the sidebar, the name and the four detail columns.
constexpr QSize kQtDialogSize(820, 500);

QString MainSettingsFile() {
    return SettingsFolder() + QStringLiteral("config_main.ini");
}
const QString kSection = QStringLiteral("Setting");
const QString kFolderKey = QStringLiteral("FileDialogFolder");

// Makes the folder absolute and removes "." and ".." parts, so folders written in different forms
// compare equal.
QString Cleaned(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// Requiring a separator after the root keeps "/data/app2" from counting as inside "/data/app".
bool IsInside(const QString& folder, const QString& root) {
    const QString f = Cleaned(folder), r = Cleaned(root);
    return f == r || f.startsWith(r + QLatin1Char('/'));
}

// The program folder and its settings folder hold the files the program keeps itself.
bool IsProgramsOwn(const QString& folder) {
    return IsInside(folder, SettingsFolder()) || IsInside(folder, ExeFolder());
}

// An empty name, a path that is not an existing folder, or one of the program's own folders is
// never offered or remembered.
bool Usable(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir() && !IsProgramsOwn(folder);
}

// Fusion draws with the palette it is given, whatever the desktop's style would do.
QStyle* FusionStyle() {
    // The style is created once and parented to the application object. If it is ever destroyed,
    // QPointer turns null and the next call creates it again.
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Fusion"));
        if (style) style->setParent(QCoreApplication::instance());
    }
    return style;
}

// The name column takes the spare width and every other column fits its contents. A dialog without
// the "treeView" child is left as it is.
void WidenColumns(QFileDialog& dialog) {
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details) return;
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// A dialog without a tree view child is treated as native and is not dressed.
bool DrawnByQt(const QFileDialog& dialog) {
    return dialog.findChild<QTreeView*>() != nullptr;
}

// A native dialog that fails to show falls back to Qt's own when it is shown: dress it then.
class DressOnShow final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning false lets the Show event proceed normally after the dialog is dressed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) DressFileDialog(*dialog);
        return false;
    }
};

// Blocks the calling thread, polling every kReleasePollMs, while the owner's window is visible and
// the left button is held. With no owner it returns at once.
void WaitForLeftButtonUp(const QWidget* owner) {
    const QWidget* window = owner ? owner->window() : nullptr;
    while (window && window->isVisible() && IsKeyDown(kVkLButton)) QThread::msleep(kReleasePollMs);
}

}  // namespace

// Tries the remembered folder, then the documents folder. The home folder is the last resort and
// is returned unchecked.
QString FileDialogStartFolder() {
    IniFile ini;
    ini.Load(MainSettingsFile());
    const QString remembered = ini.Value(kSection, kFolderKey);
    if (Usable(remembered)) return Cleaned(remembered);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (Usable(documents)) return Cleaned(documents);
    return QDir::homePath();
}

// The empty check guards the folder computed from an empty name. The settings file is rewritten
// only when the folder changes.
void RememberFileDialogFolder(const QString& chosenFile) {
    const QString folder = Cleaned(QFileInfo(chosenFile).absolutePath());
    // A line break would end the value in the settings file.
    if (chosenFile.isEmpty() || !Usable(folder) || folder.contains(QLatin1Char('\n')) ||
        folder.contains(QLatin1Char('\r')))
        return;
    IniFile ini;
    ini.Load(MainSettingsFile());
    if (ini.Value(kSection, kFolderKey) == folder) return;
    ini.SetValue(kSection, kFolderKey, folder);
    ini.Save(MainSettingsFile());
}

QPalette SkinDialogPalette() {
    // The colours of the skinned menus: grey text on near-black, a grey selection bar.
    const QColor text(0xC0, 0xC0, 0xC0), window(0x32, 0x32, 0x32), base(0x1E, 0x1E, 0x1E);
    const QColor button(0x3C, 0x3C, 0x3C), select(0x64, 0x64, 0x64), grey(0x80, 0x80, 0x80);
    // Builds a palette from the button and window colours, then sets the roles the skin draws
    // differently. Disabled text turns grey on the window colour.
    QPalette p(button, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, grey);
    p.setColor(QPalette::Highlight, select);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x66, 0xB2, 0xFF));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, grey);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    return p;
}

void DressFileDialog(QFileDialog& dialog) {
    // The property keeps a dialog from being dressed twice, once by ChooseFile and again by
    // DressOnShow.
    if (!DrawnByQt(dialog) || dialog.property("z310Dressed").toBool()) return;
    dialog.setProperty("z310Dressed", true);
    dialog.setPalette(SkinDialogPalette());
    if (QStyle* fusion = FusionStyle()) {
        dialog.setStyle(fusion);
        // A style does not pass to children; menus keep the skinned menus' own.
        for (QWidget* w : dialog.findChildren<QWidget*>())
            if (!qobject_cast<QMenu*>(w)) w->setStyle(fusion);
    }
    WidenColumns(dialog);
    // The size is at least 820x500 or the size hint, capped to the screen. A 700x600 hint gives
    // 820x600, which becomes 820x560 on a screen with 560 pixels of usable height.
    QSize size = kQtDialogSize.expandedTo(dialog.sizeHint());
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
}

QString ChooseFile(QWidget* owner, const FileRequest& request) {
    QFileDialog dialog(owner, request.title);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.nameFilters.isEmpty()) dialog.setNameFilters(request.nameFilters);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    const QFileInfo offered(request.fileName);
    // An absolute name whose folder exists opens in that folder. Any other name opens in the start
    // folder, with only its file-name part preselected.
    const bool ownFolder =
        !request.fileName.isEmpty() && offered.isAbsolute() && offered.absoluteDir().exists();
    dialog.setDirectory(ownFolder ? offered.absolutePath() : FileDialogStartFolder());
    if (!request.fileName.isEmpty()) dialog.selectFile(offered.fileName());
    // The filter object lives on the stack for the whole modal run. It dresses a dialog that only
    // turns Qt-drawn when it is shown; one dressed now is skipped later by the property check.
    DressOnShow dresser;
    dialog.installEventFilter(&dresser);
    DressFileDialog(dialog);
    // A dialog accepted with no selected file counts as cancelled, and only a chosen file updates
    // the remembered folder.
    const bool chosen = ExecModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    WaitForLeftButtonUp(owner);
    if (!chosen) return QString();
    const QString file = dialog.selectedFiles().constFirst();
    RememberFileDialogFolder(file);
    return file;
}

}  // namespace z310
