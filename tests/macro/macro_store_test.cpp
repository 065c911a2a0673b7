// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "macro/macro_store.h"

#include <gtest/gtest.h>

#include <QFile>

#include "../support/test_env.h"
#include "macro/macro_format.h"

namespace z310 {
namespace {

// The manager's list as the store sees it.
class FakeList : public MacroListView {
public:
    // Each override keeps what the store asks for, so tests can read the items, the selection, the
    // shown name and how often the menu was rebuilt or an outside change was reported.
    int ItemCount() const override { return static_cast<int>(items.size()); }
    void SetItems(const QStringList& names) override { items = names; }
    void AppendItem(const QString& text) override { items.append(text); }
    void SetItemText(int index, const QString& text) override { items[index] = text; }
    void RemoveItem(int index) override { items.removeAt(index); }
    int SelectedIndex() const override { return selected; }
    void SelectItem(int index) override { selected = index; }
    void ShowMacroName(const QString& name) override { shownName = name; }
    void RebuildMacroMenu() override { ++menuBuilds; }
    void StoreChangedOutside() override { ++outsideChanges; }

    QStringList items;
    // -1 stands for no selection, as the delete test expects after the only macro goes.
    int selected = -1;
    QString shownName;
    int menuBuilds = 0;
    int outsideChanges = 0;
};

// Like the file test helper, but the name is a QString and the repeat count byte can be set, with
// 1 when not given.
MacroRecord Macro(const QString& name, std::initializer_list<uint16_t> events, uint8_t repeat = 1) {
    MacroRecord r;
    NewMacroRecord(r);
    r.SetName(name.toStdU16String());
    r.block.bytes[KeyFunctionBlock::kRepeatCount] = repeat;
    r.block.bytes[KeyFunctionBlock::kEventCount] = static_cast<uint8_t>(events.size());
    int i = 0;
    for (uint16_t e : events) r.block.SetEvent(i++, e);
    return r;
}

// Reads the names of the first Count() records of the in-memory store, in order.
QStringList StoredNames() {
    QStringList names;
    for (int i = 0; i < TheMacroStore().Count(); ++i)
        names.append(MacroName(TheMacroStore().records[static_cast<size_t>(i)]));
    return names;
}

class MacroStoreTest : public ::testing::Test {
protected:
    // Each test starts with an empty store and a default working macro.
    void SetUp() override {
        TheMacroStore() = MacroStoreImage{};
        NewMacroRecord(WorkingMacro());
    }
    // The list is detached after each test, so the store holds no pointer to this fixture's list
    // once it is gone.
    void TearDown() override { SetMacroListView(nullptr); }

    // Puts macros into the store and writes the file, as the manager's save would.
    void Store(std::initializer_list<MacroRecord> macros) {
        // Records fill the next free slots, the count growing by one each, and the file is written
        // so a later Attach or load reads them back.
        MacroStoreImage& s = TheMacroStore();
        for (const MacroRecord& m : macros) {
            s.records[static_cast<size_t>(s.Count())] = m;
            s.SetCount(s.Count() + 1);
        }
        ASSERT_TRUE(SaveMacroStore());
    }
    // Hands the fake list to the store and then loads from the file, so the list shows what Store
    // saved.
    void Attach() {
        SetMacroListView(&list);
        LoadMacroStore(true);
    }

    test::ProgramFolderScope folder;
    FakeList list;
};

TEST_F(MacroStoreTest, AddAppendsNamedMacroWithDefaults) {
    Attach();
    // times is set to 9 beforehand to show that the added record and the working macro are fresh
    // defaults rather than taken from the working macro; the 17-character name is cut to 15.
    WorkingMacro().head[MacroRecord::kTimes] = 9;
    const int index = AddMacro("ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.items, QStringList{"ABCDEFGHIJKLMNO"});
    EXPECT_EQ(list.shownName, "ABCDEFGHIJKLMNO");
    MacroRecord expected;
    NewMacroRecord(expected);
    expected.SetName(u"ABCDEFGHIJKLMNO");
    EXPECT_EQ(TheMacroStore().records[0], expected);
    EXPECT_EQ(WorkingMacro(), expected);
}

TEST_F(MacroStoreTest, AddIsRefusedWhenFull) {
    // At 100 macros the store is full: adding returns -1 and the count stays.
    TheMacroStore().SetCount(100);
    EXPECT_EQ(AddMacro("X"), -1);
    EXPECT_EQ(TheMacroStore().Count(), 100);
}

TEST_F(MacroStoreTest, DeleteMovesTheSelection) {
    const struct {
        int macros, deleted;
        int selectedAfter;
        QStringList left;
    } cases[] = {
        {3, 2, 1, {"A", "B"}},
        {3, 0, 0, {"B", "C"}},
        {3, 1, 1, {"A", "C"}},
        {1, 0, -1, {}},
    };
    // Each case saves one or three macros named A to C, loads them with the list attached and
    // selects the index to delete. Deleting the last of three selects the new last at 1, deleting
    // the first or middle keeps the index and so selects the next macro, and deleting the only
    // macro leaves no selection and an unnamed working macro.
    for (const auto& c : cases) {
        TheMacroStore() = MacroStoreImage{};
        const QString names[] = {"A", "B", "C"};
        for (int i = 0; i < c.macros; ++i) {
            TheMacroStore().records[static_cast<size_t>(i)] = Macro(names[i], {0x2001});
            TheMacroStore().SetCount(i + 1);
        }
        // The store is saved first because Attach reloads it from the file.
        SaveMacroStore();
        Attach();
        list.selected = c.deleted;
        DeleteMacro(c.deleted);
        EXPECT_EQ(StoredNames(), c.left) << c.deleted;
        EXPECT_EQ(list.items, c.left) << c.deleted;
        EXPECT_EQ(list.selected, c.selectedAfter) << c.deleted;
        const QString working = MacroName(WorkingMacro());
        // The working macro follows the new selection.
        EXPECT_EQ(working, c.selectedAfter >= 0 ? c.left[c.selectedAfter] : QString());
    }
}

TEST_F(MacroStoreTest, DeleteOutsideTheStoreDoesNothing) {
    Store({Macro("A", {1})});
    Attach();
    // Index 1 equals the count and -1 is below zero; both leave the store as it was.
    DeleteMacro(1);
    DeleteMacro(-1);
    EXPECT_EQ(StoredNames(), QStringList{"A"});
}

TEST_F(MacroStoreTest, UnnamedMacrosGetFreeNewNames) {
    Store({Macro("", {1}), Macro("New-00002", {2}), Macro("", {3}), Macro("", {4})});
    Attach();
    list.selected = 2;
    // Unnamed macros take the lowest New-NNNNN number not in use: slot 0 gets 00001, 00002 is held
    // by slot 1, so slots 2 and 3 get 00003 and 00004. The working macro takes the name of
    // selected slot 2, and the menu is rebuilt once.
    NameUnnamedMacros(false);
    EXPECT_EQ(StoredNames(), (QStringList{"New-00001", "New-00002", "New-00003", "New-00004"}));
    EXPECT_EQ(list.items, StoredNames());
    EXPECT_EQ(MacroName(WorkingMacro()), "New-00003");
    EXPECT_EQ(list.menuBuilds, 1);
}

TEST_F(MacroStoreTest, NamingOnlyTheSelectedMacro) {
    Store({Macro("", {1}), Macro("", {2})});
    Attach();
    list.selected = 1;
    // With true only the selected slot 1 is named, and it still gets the lowest free number.
    NameUnnamedMacros(true);
    EXPECT_EQ(StoredNames(), (QStringList{"", "New-00001"}));
}

TEST_F(MacroStoreTest, ImportNameCandidates) {
    const struct {
        QString imported;
        QStringList stored;
        QString expected;
    } cases[] = {
        {"Macro", {"Macro", "Macro#1"}, "Macro#2"},
        {"Macro", {"Other"}, "Macro"},
        {"ABCDEFGHIJKLMNO", {"ABCDEFGHIJKLMNO"}, "ABCDEFGHIJKLM#1"},
        {"ABCDEFGHIJKLMN", {"ABCDEFGHIJKLMN"}, "ABCDEFGHIJKLM#1"},
        {"ABCDEFGHIJKLM", {"ABCDEFGHIJKLM"}, "ABCDEFGHIJKLM#1"},
    };
    // Imports into a store with no list attached. A taken name gains #n with the lowest free n
    // from 1, and the base is cut to 13 characters when the result would pass 15: names of 15 and
    // 14 characters both become ABCDEFGHIJKLM#1, while 13 characters need no cut.
    for (const auto& c : cases) {
        TheMacroStore() = MacroStoreImage{};
        for (const QString& name : c.stored) {
            TheMacroStore().records[static_cast<size_t>(TheMacroStore().Count())] =
                Macro(name, {7});
            TheMacroStore().SetCount(TheMacroStore().Count() + 1);
        }
        const QString path = folder.Path() + "in.macro";
        const MacroExportFile file = SerialiseMacroExport(Macro(c.imported, {0x2001, 0x6001}));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(file.data()), file.size());
        f.close();
        ASSERT_TRUE(ImportMacro(path)) << c.imported.toStdString();
        EXPECT_EQ(StoredNames().last(), c.expected) << c.imported.toStdString();
    }
}

TEST_F(MacroStoreTest, ImportFillsAnUnnamedSlotWithTheManagersSettings) {
    Store({Macro("A", {1}), Macro("", {2})});
    Attach();
    // The working macro stands for the manager's settings, with times 42; the import takes its
    // block from the file but times from these settings, and it lands in unnamed slot 1 instead of
    // being appended, which the list then selects.
    MacroRecord settings = Macro("A", {1});
    settings.head[MacroRecord::kTimes] = 42;
    WorkingMacro() = settings;
    MacroRecord imported = Macro("Imp", {0x2004, 0x6004});
    imported.head[MacroRecord::kTimes] = 3;
    const MacroExportFile file = SerialiseMacroExport(imported);
    const QString path = folder.Path() + "imp.macro";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(file.data()), file.size());
    f.close();

    ASSERT_TRUE(ImportMacro(path));
    EXPECT_EQ(StoredNames(), (QStringList{"A", "Imp"}));
    const MacroRecord& stored = TheMacroStore().records[1];
    EXPECT_EQ(stored.block, imported.block);
    EXPECT_EQ(stored.head[MacroRecord::kTimes], 42);
    EXPECT_EQ(list.selected, 1);
    EXPECT_EQ(list.items, StoredNames());
}

TEST_F(MacroStoreTest, ImportIsRefusedWhenFull) {
    // With 100 macros an import is refused.
    TheMacroStore().SetCount(100);
    const MacroExportFile file = SerialiseMacroExport(Macro("M", {1}));
    const QString path = folder.Path() + "m.macro";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(file.data()), file.size());
    f.close();
    EXPECT_FALSE(ImportMacro(path));
}

TEST_F(MacroStoreTest, FindByEventsIgnoresRepeatAndType) {
    Store({Macro("A", {0x2001}), Macro("B", {0x2001, 0x6001}, 1), Macro("C", {0x2001, 0x6001}, 5)});
    // The probe has the events of B and C but repeat 200 and type 0x88, and neither affects
    // matching. From -4 or 0 the first match is B at 1, from 2 it is C, and from 3 nothing is
    // found; A at 0 has one event and never matches.
    MacroRecord probe = Macro("", {0x2001, 0x6001}, 200);
    probe.block.bytes[KeyFunctionBlock::kType] = 0x88;
    EXPECT_EQ(FindMacroByEvents(probe.block, -4), 1);
    EXPECT_EQ(FindMacroByEvents(probe.block, 2), 2);
    EXPECT_EQ(FindMacroByEvents(probe.block, 3), -1);
    probe.block.SetEvent(2, 0x1234);  // outside the count
    EXPECT_EQ(FindMacroByEvents(probe.block, 0), 1);
}

TEST_F(MacroStoreTest, AdoptTakesTheNameOfAStoredMacroWithTheSameEvents) {
    // Fire1 is stored with repeat 9; the device key has the same events but repeat 0 and another
    // name, and after adoption it takes the stored name without the store growing or an outside
    // change being reported.
    Store({Macro("Fire1", {0x2001, 0xC014, 0x6001}, 9)});
    Attach();
    MacroRecord key = Macro("junk", {0x2001, 0xC014, 0x6001}, 0);
    AdoptDeviceMacro(key);
    EXPECT_EQ(MacroName(key), "Fire1");
    EXPECT_EQ(TheMacroStore().Count(), 1);
    EXPECT_EQ(list.outsideChanges, 0);
    // Settings rebuilt from the block: repeat 0 means "while held".
    EXPECT_EQ(key.head[MacroRecord::kTimes], 1);
    // The option byte and fixed delay come out equal to a new record's 0x05 and 20 ms.
    EXPECT_EQ(key.head[MacroRecord::kRecordOptions], 0x05);
    EXPECT_EQ(key.FixedDelay(), 20);
    EXPECT_EQ(key.head[MacroRecord::kRepeatTimes], 0);
    EXPECT_EQ(key.head[MacroRecord::kRepeatWhileHeld], 1);
}

TEST_F(MacroStoreTest, AdoptRepeatModes) {
    const struct {
        uint8_t type, repeat;
        int times, untilPressed, whileHeld, timesValue;
    } cases[] = {
        {0x08, 3, 1, 0, 0, 3},
        {0x88, 3, 0, 1, 0, 3},
        {0x88, 0, 0, 1, 0, 1},
        {0x08, 0, 0, 0, 1, 1},
    };
    Store({Macro("M", {5})});
    // Type 0x88 selects repeat until pressed and 0x08 repeat a number of times, with the repeat
    // byte copied to times; a repeat of 0 gives times 1 and, under type 0x08, repeat while held.
    // The 0xEE fill shows which head bytes are rewritten.
    for (const auto& c : cases) {
        MacroRecord key = Macro("", {5}, c.repeat);
        key.block.bytes[KeyFunctionBlock::kType] = c.type;
        key.head.fill(0xEE);
        AdoptDeviceMacro(key);
        EXPECT_EQ(key.head[MacroRecord::kRepeatTimes], c.times);
        EXPECT_EQ(key.head[MacroRecord::kRepeatUntilPressed], c.untilPressed);
        EXPECT_EQ(key.head[MacroRecord::kRepeatWhileHeld], c.whileHeld);
        EXPECT_EQ(key.head[MacroRecord::kTimes], c.timesValue);
        EXPECT_EQ(key.head[MacroRecord::kNoModifier], 0xEE);  // bytes 41..45 are kept
    }
}

TEST_F(MacroStoreTest, AdoptStoresANewMacroUnderAFreeBracketName) {
    // [00000] is taken, so the new key is named [00001]; the stored record is a fresh default
    // carrying the key's block and that name, and one outside change is reported.
    Store({Macro("[00000]", {1})});
    Attach();
    MacroRecord key = Macro("", {0x2002, 0x6002}, 4);
    AdoptDeviceMacro(key);
    EXPECT_EQ(MacroName(key), "[00001]");
    ASSERT_EQ(TheMacroStore().Count(), 2);
    MacroRecord expected;
    NewMacroRecord(expected);
    expected.block = key.block;
    expected.SetName(u"[00001]");
    EXPECT_EQ(TheMacroStore().records[1], expected);
    EXPECT_EQ(list.outsideChanges, 1);
    // Saved: a fresh load sees it.
    TheMacroStore() = MacroStoreImage{};
    LoadMacroStore(false);
    EXPECT_EQ(StoredNames(), (QStringList{"[00000]", "[00001]"}));
}

TEST_F(MacroStoreTest, AdoptIntoAnEmptyStoreGivesFirstBracketName) {
    // With no stored macros the first bracket name is [00000].
    MacroRecord key = Macro("", {0x2002});
    AdoptDeviceMacro(key);
    EXPECT_EQ(MacroName(key), "[00000]");
    EXPECT_EQ(StoredNames(), QStringList{"[00000]"});
}

TEST_F(MacroStoreTest, AdoptWithoutEventsOrRoomAddsNothing) {
    // A key without events keeps its name and nothing is written, so no file appears.
    MacroRecord none = Macro("keep", {});
    AdoptDeviceMacro(none);
    EXPECT_EQ(MacroName(none), "keep");
    EXPECT_FALSE(QFile::exists(MacroStorePath()));

    // A full store is saved first; a key that matches nothing then finds no room, its name is
    // cleared and the count stays 100.
    TheMacroStore().SetCount(100);
    SaveMacroStore();
    MacroRecord key = Macro("x", {0x2002});
    AdoptDeviceMacro(key);
    EXPECT_EQ(MacroName(key), "");
    EXPECT_EQ(TheMacroStore().Count(), 100);
}

TEST_F(MacroStoreTest, MergeByName) {
    const MacroRecord fire = Macro("Fire", {0x2001, 0x6001});
    const MacroRecord other = Macro("Fire", {0x2002, 0x6002});
    const struct {
        const char* what;
        std::initializer_list<MacroRecord> stored;
        MacroRecord key;
        QStringList after;
        QString keyName;
    } cases[] = {
        {"not stored", {}, fire, {"Fire"}, "Fire"},
        {"same events", {fire}, fire, {"Fire"}, "Fire"},
        {"name taken by other events", {other}, fire, {"Fire", "Fire#1"}, "Fire#1"},
        {"numbered copy holds the events",
         {other, Macro("Fire#1", {0x2001, 0x6001})},
         fire,
         {"Fire", "Fire#1"},
         "Fire#1"},
    };
    // A name not stored is added; a stored macro with the same name and events is reused; a name
    // held by other events gives the key Fire#1 and a new record; and when Fire#1 already holds
    // the key's events the key takes that name and nothing is added. Each result is checked again
    // after reloading, so the merge is saved.
    for (const auto& c : cases) {
        TheMacroStore() = MacroStoreImage{};
        Store(c.stored);
        MacroRecord key = c.key;
        // times 77 marks the key's own settings; only names are compared in this test.
        key.head[MacroRecord::kTimes] = 77;
        MergeMacroByName(key);
        EXPECT_EQ(StoredNames(), c.after) << c.what;
        EXPECT_EQ(MacroName(key), c.keyName) << c.what;
        TheMacroStore() = MacroStoreImage{};
        LoadMacroStore(false);
        EXPECT_EQ(StoredNames(), c.after) << c.what << " (saved)";
    }
}

TEST_F(MacroStoreTest, MergedRecordKeepsItsOwnSettings) {
    Store({Macro("Fire", {0x2002})});
    // When the name is taken by other events, the new Fire#1 record is the whole key, head
    // settings included, with only the name changed.
    MacroRecord key = Macro("Fire", {0x2001});
    key.head[MacroRecord::kTimes] = 77;
    key.head[MacroRecord::kModifierChecks] = 1;
    MergeMacroByName(key);
    ASSERT_EQ(StoredNames(), (QStringList{"Fire", "Fire#1"}));
    MacroRecord expected = key;
    expected.SetName(u"Fire#1");
    EXPECT_EQ(TheMacroStore().records[1], expected);
}

}  // namespace
}  // namespace z310
