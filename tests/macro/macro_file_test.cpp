// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../support/disk_full.h"
#include "../support/test_env.h"
#include "base/le.h"
#include "macro/macro_format.h"
#include "macro/macro_store.h"

namespace z310 {
namespace {

using test::ReadAll;
using test::WriteAll;

// Copies the bytes of a span into a QByteArray so file contents can be compared with images.
QByteArray AsBytes(std::span<const uint8_t> s) {
    return QByteArray(reinterpret_cast<const char*>(s.data()), static_cast<qsizetype>(s.size()));
}

// Builds a default record with the given name and events; the event count byte is the list size
// cast to eight bits.
MacroRecord Macro(const char16_t* name, std::initializer_list<uint16_t> events) {
    MacroRecord r;
    NewMacroRecord(r);
    r.SetName(name);
    r.block.bytes[KeyFunctionBlock::kEventCount] = static_cast<uint8_t>(events.size());
    int i = 0;
    for (uint16_t e : events) r.block.SetEvent(i++, e);
    return r;
}

// A store file of one macro, sealed.
QByteArray OneMacroStore() {
    // Seal runs after the count and record are set; its two-byte trailer at the end of the image
    // is what the checksum case below flips.
    MacroStoreImage image;
    image.SetCount(1);
    image.records[0] = Macro(u"Fire1", {0x2001, 0xC014, 0x6001});
    image.Seal();
    return AsBytes(image.Bytes());
}

class MacroFileTest : public ::testing::Test {
protected:
    // Each test starts from an empty in-memory store; the config folder of folder is where
    // macro.kuv ends up, as the failed-save test lists.
    void SetUp() override { TheMacroStore() = MacroStoreImage{}; }
    test::ProgramFolderScope folder;
};

TEST(MacroEvent, WordsComposeAndDecompose) {
    // A key code is used as is for a press and gains 0x4000 on release, and its 0x8000 bit is
    // stored as 0x1000, so 0x80E9 becomes 0x10E9 and back. Mouse buttons carry 0x2000 and delays
    // 0xC000 with the milliseconds below; a delay of 0 is stored as 1 and 70000 is clamped to
    // 0xFFFF.
    EXPECT_EQ(KeyEventWord(0x0004, false), 0x0004);
    EXPECT_EQ(KeyEventWord(0x0004, true), 0x4004);
    EXPECT_EQ(KeyEventWord(0x80E9, false), 0x10E9);
    EXPECT_EQ(KeyCodeOfEvent(0x50E9), 0x80E9);
    EXPECT_EQ(KeyCodeOfEvent(0x4004), 0x0004);
    EXPECT_EQ(MouseEventWord(1, false), 0x2001);
    EXPECT_EQ(MouseEventWord(1, true), 0x6001);
    EXPECT_EQ(DelayEventWord(20), 0xC014);
    EXPECT_EQ(DelayEventWord(0), 0xC001);
    EXPECT_EQ(DelayEventWord(70000), 0xFFFF);
    EXPECT_EQ(DelayOfEvent(0xC014), 20);
    EXPECT_EQ(ActionOf(0x6001), MacroAction::Release);
    EXPECT_TRUE(IsMouseEvent(0x2010));
    EXPECT_FALSE(IsMouseEvent(0xE010));  // a delay, whatever bit 13 says
}

TEST(MacroRecordDefaults, NewRecordBytes) {
    MacroRecord r;
    // The 0xAA fill shows that NewMacroRecord rewrites the bytes rather than leaving old ones.
    r.head.fill(0xAA);
    NewMacroRecord(r);
    const auto* b = reinterpret_cast<const uint8_t*>(&r);
    // Layout of the 300-byte record: a 32-byte name field, times at 32, the option byte at 33, a
    // little-endian 32-bit fixed delay of 20 at 34, bytes 38 to 40, and the key function block
    // from 46 with six set bytes, then zeros to the end.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[32], 1);     // times
    EXPECT_EQ(b[33], 0x05);  // record delays, record after
    EXPECT_EQ(GetLe32(b + 34), 20u);
    EXPECT_EQ(b[38], 1);
    EXPECT_EQ(b[39], 0);
    EXPECT_EQ(b[40], 0);
    const uint8_t block[] = {0x08, 0x07, 0x01, 0x00, 0x0A, 0xC0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b[46 + i], block[i]) << i;
    for (int i = 52; i < 300; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST(MacroRecordName, CutTo15AndZeroFilled) {
    MacroRecord r;
    // The 0x55 fill shows the limits: 19 characters are cut to 15, the unit at offset 30 is
    // zeroed, and byte 32 is left alone.
    r.head.fill(0x55);
    r.SetName(u"ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(r.Name(), u"ABCDEFGHIJKLMNO");
    EXPECT_EQ(GetLe16(r.head.data() + 30), 0);
    EXPECT_EQ(r.head[32], 0x55);  // the field ends at 32
}

TEST_F(MacroFileTest, EmptyStoreFileBytes) {
    // With no file present loading writes an empty store of 30004 bytes: a two-byte zero count,
    // 100 records of 300 zero bytes, and a two-byte trailer that is DB DB for an empty store.
    LoadMacroStore(false);  // no file: an empty store is written
    const QByteArray file = ReadAll(MacroStorePath());
    ASSERT_EQ(file.size(), 30004);
    EXPECT_EQ(file.left(2), QByteArray(2, '\0'));
    EXPECT_EQ(file.right(2), QByteArray("\xDB\xDB"));
    EXPECT_EQ(file.mid(2, 30000), QByteArray(30000, '\0'));
}

TEST_F(MacroFileTest, ValidStoreIsLoaded) {
    // A valid file is loaded and left byte for byte as it was.
    WriteAll(MacroStorePath(), OneMacroStore());
    LoadMacroStore(false);
    EXPECT_EQ(TheMacroStore().Count(), 1);
    EXPECT_EQ(MacroName(TheMacroStore().records[0]), "Fire1");
    EXPECT_EQ(ReadAll(MacroStorePath()), OneMacroStore());
}

TEST_F(MacroFileTest, DamagedStoresAreReplacedByAnEmptyOne) {
    QByteArray count101 = OneMacroStore();
    {
        // A count of 101 is sealed, so the trailer matches and only the count is out of range.
        MacroStoreImage image;
        image.SetCount(101);
        image.Seal();
        count101 = AsBytes(image.Bytes());
    }
    QByteArray badSum = OneMacroStore();
    badSum[30003] = static_cast<char>(badSum[30003] ^ 1);
    QByteArray flipped = OneMacroStore();
    // Byte 100 lies inside the first record, so only the checksum reveals the change.
    flipped[100] = static_cast<char>(flipped[100] ^ 0x40);
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"30003 bytes", OneMacroStore().left(30003)},
        {"30005 bytes", OneMacroStore() + '\0'},
        {"count 101", count101},
        {"checksum", badSum},
        {"flipped byte", flipped},
        {"empty file", QByteArray()},
    };
    MacroStoreImage empty;
    empty.Seal();
    for (const auto& c : cases) {
        WriteAll(MacroStorePath(), c.content);
        // The count is set to 7 before each load to show that a rejected file resets the store to
        // zero; the file is then rewritten as a sealed empty store.
        TheMacroStore().SetCount(7);
        LoadMacroStore(false);
        EXPECT_EQ(TheMacroStore().Count(), 0) << c.what;
        EXPECT_EQ(ReadAll(MacroStorePath()), AsBytes(empty.Bytes())) << c.what;
    }
}

TEST_F(MacroFileTest, FailedSaveKeepsTheOldStore) {
    WriteAll(MacroStorePath(), OneMacroStore());
    LoadMacroStore(false);
    TheMacroStore().records[0].SetName(u"Changed");
    // A 4096-byte file size limit makes writing the 30004-byte store fail; the old file must stay
    // intact and no other file may remain in the config folder.
    EXPECT_FALSE(test::RunWithFileSizeLimit(4096, [] { return SaveMacroStore(); }));
    EXPECT_EQ(ReadAll(MacroStorePath()), OneMacroStore());
    EXPECT_EQ(QDir(folder.ConfigPath()).entryList(QDir::Files), QStringList{"macro.kuv"});
    // With a 1 MiB limit the save succeeds, and reloading shows the renamed record.
    EXPECT_TRUE(test::RunWithFileSizeLimit(1 << 20, [] { return SaveMacroStore(); }));
    LoadMacroStore(false);
    EXPECT_EQ(MacroName(TheMacroStore().records[0]), "Changed");
}

TEST_F(MacroFileTest, ExportImportRoundTrip) {
    WorkingMacro() = Macro(u"Combo", {0x0004, 0xC014, 0x4004});
    WorkingMacro().block.bytes[KeyFunctionBlock::kRepeatCount] = 3;
    const QString path = folder.Path() + "combo.macro";
    ASSERT_TRUE(ExportMacro(path));

    const QByteArray file = ReadAll(path);
    // An export is the 300-byte record followed by a little-endian 16-bit sum that starts at
    // 0x9999 and adds each record byte, wrapping at 65536.
    ASSERT_EQ(file.size(), 302);
    const auto* b = reinterpret_cast<const uint8_t*>(file.constData());
    EXPECT_EQ(file.left(300), AsBytes({reinterpret_cast<const uint8_t*>(&WorkingMacro()), 300}));
    uint16_t sum = 0x9999;
    for (int i = 0; i < 300; ++i) sum = static_cast<uint16_t>(sum + b[i]);
    EXPECT_EQ(GetLe16(b + 300), sum);

    MacroRecord parsed;
    // Parsing the exported bytes must give back exactly the working macro, repeat count of 3
    // included.
    ASSERT_TRUE(ParseMacroExport(std::span(b, 302), parsed));
    EXPECT_EQ(parsed, WorkingMacro());

    // The working macro is reset, so the stored name and block can only come from the file.
    NewMacroRecord(WorkingMacro());
    ASSERT_TRUE(ImportMacro(path));
    ASSERT_EQ(TheMacroStore().Count(), 1);
    const MacroRecord& stored = TheMacroStore().records[0];
    EXPECT_EQ(MacroName(stored), "Combo");
    EXPECT_EQ(stored.block, parsed.block);
}

TEST_F(MacroFileTest, ExportIsRefusedWithoutEventsOrName) {
    const QString path = folder.Path() + "x.macro";
    // Export needs at least one event and a non-empty name; neither refused call creates the file.
    WorkingMacro() = Macro(u"Empty", {});
    EXPECT_FALSE(ExportMacro(path));
    WorkingMacro() = Macro(u"", {0x2001});
    EXPECT_FALSE(ExportMacro(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(MacroFileTest, ImportRejectsBadFiles) {
    const MacroExportFile good = SerialiseMacroExport(Macro(u"M", {0x2001}));
    QByteArray badSum = AsBytes(good);
    // Byte 301 is in the checksum and byte 50 inside the record; files one byte short or one byte
    // long are refused too.
    badSum[301] = static_cast<char>(badSum[301] ^ 1);
    QByteArray flipped = AsBytes(good);
    flipped[50] = static_cast<char>(flipped[50] ^ 1);
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"301 bytes", AsBytes(good).left(301)},
        {"303 bytes", AsBytes(good) + 'x'},
        {"checksum", badSum},
        {"flipped byte", flipped},
    };
    const QString path = folder.Path() + "bad.macro";
    for (const auto& c : cases) {
        WriteAll(path, c.content);
        EXPECT_FALSE(ImportMacro(path)) << c.what;
        // A rejected file never adds a record.
        EXPECT_EQ(TheMacroStore().Count(), 0) << c.what;
    }
    // A file that does not exist is refused as well.
    EXPECT_FALSE(ImportMacro(folder.Path() + "missing.macro"));
}

}  // namespace
}  // namespace z310
