// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro/macro_store.h"

#include <QDir>
#include <algorithm>
#include <cstring>

#include "base/paths.h"
#include "base/read_file.h"

namespace z310 {

namespace {
// The shared state of the store: the optional list view (null skips every list update), the store
// image in memory, and the working copy the editor changes.
MacroListView* g_view = nullptr;
MacroStoreImage g_store;
MacroRecord g_working;

int Count() {
    return g_store.Count();
}
bool InStore(int index) {
    return index >= 0 && index < Count();
}

// name + "#" + n, the name cut so that the whole stays within 15 characters.
QString NumberedName(const QString& name, int n) {
    const QString suffix = QStringLiteral("#%1").arg(n);
    // For a 15-character name and n = 3, the suffix "#3" leaves 13 characters of the name; n = 100
    // leaves 11.
    return name.left(MacroRecord::kMaxNameChars - suffix.size()) + suffix;
}

// Appends without touching the list. keepSettings: the record's own bytes 0..45 go with
// it, else the stored copy gets the defaults of a new macro.
void AppendMacro(const MacroRecord& record, const QString& name, bool keepSettings) {
    MacroRecord slot;
    // Starts from new-macro defaults. There is no capacity check here, so each caller checks that
    // the count is below 100 first.
    NewMacroRecord(slot);
    if (keepSettings) slot.head = record.head;
    slot.block = record.block;
    slot.SetName(name.toStdU16String());
    const int index = Count();
    g_store.records[index] = slot;
    g_store.SetCount(index + 1);
}

void SaveAfterOutsideAdd() {
    SaveMacroStore();
    if (g_view) g_view->StoreChangedOutside();
}
}  // namespace

void SetMacroListView(MacroListView* view) {
    g_view = view;
}

MacroStoreImage& TheMacroStore() {
    return g_store;
}

MacroRecord& WorkingMacro() {
    return g_working;
}

QString MacroStorePath() {
    return SettingsFolder() + QStringLiteral("macro.kuv");
}

QString MacroName(const MacroRecord& record) {
    return QString::fromStdU16String(record.Name());
}

void LoadMacroStore(bool fillList) {
    const auto file = ReadFileLimited(MacroStorePath(), MacroStoreImage::kSize);
    const bool valid =
        file && ParseMacroStore(std::span(reinterpret_cast<const uint8_t*>(file->constData()),
                                          static_cast<size_t>(file->size())),
                                g_store);
    // ParseMacroStore leaves g_store unchanged on failure, so a missing or bad file needs this
    // explicit reset; saving it then puts a valid empty image on disk.
    if (!valid) {
        g_store = MacroStoreImage{};
        SaveMacroStore();
    }
    if (!fillList || !g_view) return;
    QStringList names;
    for (int i = 0; i < Count(); ++i) {
        MacroRecord& r = g_store.records[static_cast<size_t>(i)];
        // Zeroes the 16th unit of the name field so that each name ends within it, at 15
        // characters at most; this happens only when the list is filled.
        PutLe16(r.head.data() + MacroRecord::kName + 2 * MacroRecord::kMaxNameChars, 0);
        names.append(MacroName(r));
    }
    g_view->SetItems(names);
}

bool SaveMacroStore() {
    // Creates the settings folder if needed; sealing comes before the bytes are taken so the
    // checksum matches them.
    QDir().mkpath(SettingsFolder());
    g_store.Seal();
    const auto bytes = g_store.Bytes();
    return SaveSettingsFile(MacroStorePath(),
                            QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<qsizetype>(bytes.size())));
}

int FindMacroByName(const QString& name) {
    const std::u16string wanted = name.toStdU16String();
    for (int i = 0; i < Count(); ++i)
        if (g_store.records[static_cast<size_t>(i)].Name() == wanted) return i;
    return -1;
}

int FindMacroByEvents(const KeyFunctionBlock& block, int start) {
    for (int i = std::max(start, 0); i < Count(); ++i)
        if (SameEvents(g_store.records[static_cast<size_t>(i)].block, block)) return i;
    return -1;
}

bool StoreWorkingMacro(int index) {
    if (!InStore(index)) return false;
    g_store.records[static_cast<size_t>(index)] = g_working;
    if (g_view) g_view->SetItemText(index, MacroName(g_working));
    return true;
}

bool SetMacroName(int index, const QString& name, bool viaWorking) {
    if (!InStore(index)) return false;
    // Going through the working copy stores the whole working record, so any other edits to it
    // land in the slot as well.
    if (viaWorking) {
        g_working.SetName(name.toStdU16String());
        return StoreWorkingMacro(index);
    }
    MacroRecord& r = g_store.records[static_cast<size_t>(index)];
    r.SetName(name.toStdU16String());
    if (g_view) g_view->SetItemText(index, MacroName(r));
    return true;
}

// Does not save. The list item is added before the count grows; the working copy is then reset to
// defaults and stored under the name.
int AddMacro(const QString& name) {
    const int index = Count();
    if (index >= MacroStoreImage::kCapacity) return -1;
    if (g_view) g_view->AppendItem(QString());
    NewMacroRecord(g_working);
    g_store.SetCount(index + 1);
    SetMacroName(index, name, true);
    if (g_view) g_view->ShowMacroName(MacroName(g_working));
    return index;
}

void DeleteMacro(int index) {
    if (!InStore(index) || (g_view && index >= g_view->ItemCount())) return;
    const int selected = g_view ? g_view->SelectedIndex() : -1;
    if (g_view) g_view->RemoveItem(index);
    auto& records = g_store.records;
    const int count = Count();
    // Later records move down one place and the freed last slot is zeroed, so bytes past the count
    // stay zero.
    std::copy(records.begin() + index + 1, records.begin() + count, records.begin() + index);
    records[static_cast<size_t>(count - 1)] = MacroRecord{};
    g_store.SetCount(count - 1);
    // The view's selection, read before the removal, picks the next macro, clamped to the last
    // one: deleting the selected fifth of five selects the new fourth.
    const int position = selected >= 0 ? selected : index;
    const int next = Count() == 0 ? -1 : std::min(position, Count() - 1);
    LoadWorkingMacro(next);
    if (g_view) g_view->SelectItem(next);
}

void NameUnnamedMacros(bool selectedOnly) {
    const int selected = g_view ? g_view->SelectedIndex() : -1;
    bool named = false;
    for (int i = 0; i < Count(); ++i) {
        if ((selectedOnly && i != selected) ||
            !g_store.records[static_cast<size_t>(i)].Name().empty())
            continue;
        // Tries New-00001 up to New-00100 and takes the first name no macro holds.
        for (int n = 1; n <= MacroStoreImage::kCapacity; ++n) {
            const QString candidate = QString::asprintf("New-%05d", n);
            if (FindMacroByName(candidate) >= 0) continue;
            SetMacroName(i, candidate, false);
            // The selected macro's new name also goes into the working copy, so a later
            // StoreWorkingMacro does not bring back the empty name.
            if (i == selected) g_working.SetName(candidate.toStdU16String());
            named = true;
            break;
        }
    }
    if (named && g_view) {
        g_view->RebuildMacroMenu();
        g_view->SelectItem(selected);
    }
}

void LoadWorkingMacro(int index) {
    if (!InStore(index)) {
        NewMacroRecord(g_working);
        return;
    }
    MacroRecord next = g_store.records[static_cast<size_t>(index)];
    // Only the events and the name come from the store; settings bytes 32..45 carry over from the
    // current working copy.
    std::copy(g_working.head.begin() + MacroRecord::kTimes, g_working.head.end(),
              next.head.begin() + MacroRecord::kTimes);
    g_working = next;
}

bool ExportMacro(const QString& path) {
    if (g_working.block.EventCount() == 0 || g_working.Name().empty()) return false;
    const MacroExportFile file = SerialiseMacroExport(g_working);
    return SaveFileAtomically(path, QByteArray(reinterpret_cast<const char*>(file.data()),
                                               static_cast<qsizetype>(file.size())));
}

bool ImportMacro(const QString& path) {
    if (Count() >= MacroStoreImage::kCapacity) return false;
    const auto file = ReadFileLimited(path, kMacroExportSize);
    MacroRecord imported;
    if (!file || !ParseMacroExport(std::span(reinterpret_cast<const uint8_t*>(file->constData()),
                                             static_cast<size_t>(file->size())),
                                   imported))
        return false;

    const QString name = MacroName(imported);
    QString unique = name;
    // Tries the name, then name#1 up to name#100; when all of them are taken, the last candidate
    // is used anyway.
    for (int n = 1; FindMacroByName(unique) >= 0 && n <= MacroStoreImage::kCapacity; ++n)
        unique = NumberedName(name, n);

    // Reuses the first unnamed macro before adding one. AddMacro resets the working copy, which is
    // why its settings are captured only after this step.
    int target = FindMacroByName(QString());
    if (target < 0) target = AddMacro(QString());
    if (target < 0) return false;

    const auto settings = g_working.head;
    g_working = imported;
    // The imported events replace the working ones, but settings bytes 0..45 stay the working
    // copy's; the name among them is then replaced by the unique one.
    g_working.head = settings;
    SetMacroName(target, unique, true);
    NameUnnamedMacros(false);
    if (g_view) {
        g_view->RebuildMacroMenu();
        g_view->SelectItem(target);
        g_view->ShowMacroName(MacroName(g_working));
    }
    return true;
}

void AdoptDeviceMacro(MacroRecord& record) {
    const KeyFunctionBlock& block = record.block;
    if (block.EventCount() == 0) return;
    // Reloads the store from disk, so matching and appending work on what is saved.
    LoadMacroStore(false);

    // Clears bytes 0..40 (name, times, options, fixed delay and the three repeat flags), while the
    // modifier checks at 41..45 stay.
    std::fill(record.head.begin(), record.head.begin() + MacroRecord::kNoModifier, 0);
    record.head[MacroRecord::kRecordOptions] =
        MacroRecord::kRecordDelays | MacroRecord::kRecordAfter;
    record.SetFixedDelay(MacroRecord::kDefaultFixedDelay);
    record.head[MacroRecord::kTimes] = block.RepeatCount() ? block.RepeatCount() : 1;
    // The repeat mode follows the block: type bit 7 gives until-pressed (type 0x88, say);
    // otherwise a nonzero count gives times; otherwise while-held.
    if (block.TypeByte() & KeyFunctionBlock::kRepeatUntilPressed)
        record.head[MacroRecord::kRepeatUntilPressed] = 1;
    else if (block.RepeatCount() != 0)
        record.head[MacroRecord::kRepeatTimes] = 1;
    else
        record.head[MacroRecord::kRepeatWhileHeld] = 1;

    // An existing macro with the same events lends the record its name, and the store is left
    // alone.
    const int found = FindMacroByEvents(block, 0);
    if (found >= 0) {
        record.SetName(g_store.records[static_cast<size_t>(found)].Name());
        return;
    }
    if (Count() >= MacroStoreImage::kCapacity) return;
    // Otherwise stores a copy under the first free name from [00000] to [00099] with new-macro
    // settings, saves it, and names the key's record after it.
    for (int j = 0; j < MacroStoreImage::kCapacity; ++j) {
        const QString name = QString::asprintf("[%05d]", j);
        if (FindMacroByName(name) >= 0) continue;
        AppendMacro(record, name, false);
        SaveAfterOutsideAdd();
        record.SetName(name.toStdU16String());
        return;
    }
}

void MergeMacroByName(MacroRecord& record) {
    if (record.block.EventCount() == 0) return;
    LoadMacroStore(false);
    const bool full = Count() >= MacroStoreImage::kCapacity;

    const QString name = MacroName(record);
    const int named = FindMacroByName(name);
    // A record whose name is free in the store is stored as it is, settings included.
    if (named < 0) {
        if (full) return;
        AppendMacro(record, name, true);
        SaveAfterOutsideAdd();
        return;
    }
    // Searches from the named macro onward, so an identical macro earlier in the store is not
    // found.
    const int same = FindMacroByEvents(record.block, named);
    // Nothing to do when the macro under this name already holds the same events.
    if (same == named) return;
    for (int n = 1; n <= MacroStoreImage::kCapacity; ++n) {
        const QString candidate = NumberedName(name, n);
        const int holder = FindMacroByName(candidate);
        // A free numbered name gets a new copy unless the store is full.
        if (holder < 0) {
            if (full) break;
            AppendMacro(record, candidate, true);
            // The key keeps pointing at the copy that holds its events.
            record.SetName(candidate.toStdU16String());
            SaveAfterOutsideAdd();
            return;
        }
        // A numbered name already held by the matching macro ends the walk, and the record is
        // pointed at that macro below.
        if (holder == same) break;
    }
    // Also reached when the store is full; with no match, the record keeps its name.
    if (same >= 0) record.SetName(g_store.records[static_cast<size_t>(same)].Name());
}

}  // namespace z310
