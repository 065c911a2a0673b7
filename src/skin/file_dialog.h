// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QPalette;
class QWidget;

// The file dialogs of every window: where they start, how they look, and the wait for the
// release of the click that closed them.
namespace z310 {

struct FileRequest {
    bool save = false;
    QString title;
    QStringList nameFilters;  // "Z310 Profile (*.Z310)"
    QString defaultSuffix;    // without the dot
    // The name offered; with a folder that exists, the dialog starts in that folder.
    QString fileName;
};

// Asks for a file with the desktop's own dialog where its platform theme or portal gives
// one, else with Qt's, dressed in the skins' dark look. Modal through ExecModal; returns
// once the left button that closed it is up again, so that click does not reach the skin
// below. The chosen file's folder becomes the start folder of the next dialog. Empty when
// the user cancelled.
QString ChooseFile(QWidget* owner, const FileRequest& request);

// The folder the next dialog starts in: the folder last used (config_main.ini), else the
// user's documents folder, else home; never one of the program's own folders, where its
// settings and profile files live.
QString FileDialogStartFolder();
// Keeps the folder of a chosen file as the next start folder (not one of the program's own).
void RememberFileDialogFolder(const QString& chosenFile);

// The dark palette of the dialogs Qt draws itself, in the skins' colours.
QPalette SkinDialogPalette();
// Gives a dialog that Qt draws itself that palette, the Fusion style that honours it, a
// size that shows the details and columns wide enough for sizes and dates. Nothing happens
// to a dialog the desktop draws.
void DressFileDialog(QFileDialog& dialog);

}  // namespace z310
