// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include "macro/macro_format.h"
#include "macro/macro_record.h"

namespace z310 {

// The macro manager's name list and name edit, kept in step with the store. Until the
// manager exists no view is attached and the store works on its own.
class MacroListView {
public:
    virtual ~MacroListView() = default;
    virtual int ItemCount() const = 0;
    virtual void SetItems(const QStringList& names) = 0;
    virtual void AppendItem(const QString& text) = 0;
    virtual void SetItemText(int index, const QString& text) = 0;
    virtual void RemoveItem(int index) = 0;
    virtual int SelectedIndex() const = 0;
    virtual void SelectItem(int index) = 0;  // -1 clears the selection
    virtual void ShowMacroName(const QString& name) = 0;
    virtual void RebuildMacroMenu() = 0;
    // Macros were added from outside while the manager may be open.
    virtual void StoreChangedOutside() = 0;
};

void SetMacroListView(MacroListView* view);

MacroStoreImage& TheMacroStore();
// The record the manager, the recorder and the key dialogs edit.
MacroRecord& WorkingMacro();
QString MacroStorePath();

QString MacroName(const MacroRecord& record);

// Reads macro.kuv; a missing or damaged file leaves an empty store, written back at once.
void LoadMacroStore(bool fillList);
// Writes the store through a temporary file, so a failed save keeps the old file.
bool SaveMacroStore();

int FindMacroByName(const QString& name);
int FindMacroByEvents(const KeyFunctionBlock& block, int start);

// Appends a macro from the working record reset to defaults; -1 when the store is full.
int AddMacro(const QString& name);
void DeleteMacro(int index);
bool StoreWorkingMacro(int index);
// viaWorking: the name goes into the working record, which is then stored at index.
bool SetMacroName(int index, const QString& name, bool viaWorking);
void NameUnnamedMacros(bool selectedOnly);
// The working record takes stored macro index (keeping its own settings bytes 32..45),
// or the defaults when index is not a stored macro.
void LoadWorkingMacro(int index);

// Writes the working record as a .macro file; refused for a macro without events or name.
bool ExportMacro(const QString& path);
// Reads a .macro file into the store under a unique name; false when nothing was imported.
bool ImportMacro(const QString& path);

// A key record read back from the keyboard gets the name of the stored macro with the same
// events, or is stored as a new macro "[nnnnn]".
void AdoptDeviceMacro(MacroRecord& record);
// A key record of an imported profile is stored under its name, or under "name#n" when a
// different macro already has that name.
void MergeMacroByName(MacroRecord& record);

}  // namespace z310
