// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/profile_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../support/disk_full.h"
#include "../support/test_env.h"
#include "base/ini.h"
#include "base/le.h"
#include "macro/macro_store.h"
#include "model/device_image.h"
#include "model/key_catalogue.h"

namespace z310 {
namespace {

using test::ReadAll;
using test::WriteAll;

// Takes exactly ProfileRecord::kSize raw bytes of the record, so tests can write it as a profile
// file or compare it with a file read back.
QByteArray AsBytes(const ProfileRecord& r) {
    return QByteArray(reinterpret_cast<const char*>(r.Bytes().data()), ProfileRecord::kSize);
}

// This is the record a rejected or absent file is rebuilt to, so the load cases compare against
// it.
ProfileRecord Default(int index) {
    ProfileRecord r;
    BuildDefaultRecord(r, index);
    return r;
}

// A valid record that differs from every default one.
ProfileRecord Custom(int index, const char16_t* programPath) {
    // Starting from the same slot's default keeps every other field valid; only the path, the name
    // and the repeat speed change.
    ProfileRecord r = Default(index);
    WriteUtf16Le(r.programPath.data(), kPathUnits, programPath);
    WriteUtf16Le(r.name.data(), kProfileNameUnits, u"Custom");
    // This speed of 7 is what the load-all test later expects in savedSpeed.
    r.SetRepeatSpeed(7);
    // Sealing after the edits keeps the checksum matching; without it a load would treat the file
    // as damaged and put the default in its place.
    SealRecord(r);
    return r;
}

// Each test runs in a fresh program folder, with the global profile store reset to defaults and
// the macro store and device image emptied, so no state leaks between tests.
class ProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Passing -1 resets all five slots; afterwards slot 2's name reads PROFILE3, as the bounds
        // test checks.
        BuildDefaultProfile(-1);
        TheMacroStore() = MacroStoreImage{};
        TheDeviceImage() = DeviceImage{};
    }

    // Reads slot i's cached program path up to its first null unit; an empty string means nothing
    // is cached.
    std::u16string Cached(int i) const {
        return std::u16string(cache[static_cast<size_t>(i)].data());
    }

    // Sets the folder that ProfileFilePath and ProfileSettingsPath resolve against, for the
    // fixture's whole lifetime.
    test::ProgramFolderScope folder;
    // Profile 0 and page 2 match what ReadProfileSettings returns when no settings file exists.
    int active = 0, edit = 0, page = 2;
    ProgramPathCache cache{};
    // -1 means "never written", so a test can tell that loading set them.
    int savedDelay = -1, savedSpeed = -1;
    // Tests change active, edit and page and see the store functions follow, and
    // SaveActiveProfileSetting writes active back, so the owner works on these fields themselves;
    // it is declared after them.
    ProfileOwner owner{active, edit, page, cache, true, &savedDelay, &savedSpeed};
};

// Slots 0 to 4 map to Default1 to Default5 in the config folder; any index outside that range
// yields the bare folder path with no file name.
TEST_F(ProfileStoreTest, FileNames) {
    EXPECT_EQ(ProfileFilePath(0), folder.ConfigPath() + "Default1.Z310");
    EXPECT_EQ(ProfileFilePath(4), folder.ConfigPath() + "Default5.Z310");
    EXPECT_EQ(ProfileFilePath(5), folder.ConfigPath());
    EXPECT_EQ(ProfileFilePath(-1), folder.ConfigPath());
    EXPECT_EQ(ProfileSettingsPath(), folder.ConfigPath() + "config_Z310.ini");
}

// Every bad file is replaced by the slot's default both in memory and on disk, and the cache is
// cleared: a size off by one byte either way, one flipped bit, or no file. Only the valid file is
// kept.
TEST_F(ProfileStoreTest, LoadKeepsGoodFilesAndRebuildsBadOnes) {
    const ProfileRecord good = Custom(1, u"/games/a");
    // One byte over; by the case labels kSize is 11753, so index 11752 below is the record's last
    // byte.
    QByteArray longer = AsBytes(good) + '\0';
    QByteArray flippedData = AsBytes(good);
    flippedData[5000] = static_cast<char>(flippedData[5000] ^ 1);
    QByteArray flippedSum = AsBytes(good);
    flippedSum[11752] = static_cast<char>(flippedSum[11752] ^ 1);
    const struct {
        const char* what;
        std::optional<QByteArray> file;
        bool kept;
    } cases[] = {
        {"valid", AsBytes(good), true},
        {"11754 bytes", longer, false},
        {"11752 bytes", AsBytes(good).left(11752), false},
        {"flipped data byte", flippedData, false},
        {"flipped checksum byte", flippedSum, false},
        {"missing", std::nullopt, false},
    };
    for (const auto& c : cases) {
        QFile::remove(ProfileFilePath(1));
        if (c.file) WriteAll(ProfileFilePath(1), *c.file);
        // A stale in-memory record shows that a load which keeps the file really overwrites the
        // slot.
        TheProfileStore()[1] = Custom(1, u"stale");
        LoadProfiles(owner, 1);
        const ProfileRecord expected = c.kept ? good : Default(1);
        EXPECT_EQ(TheProfileStore()[1], expected) << c.what;
        // A rejected file is rewritten with the default rather than left damaged or deleted.
        EXPECT_EQ(ReadAll(ProfileFilePath(1)), AsBytes(expected)) << c.what;
        EXPECT_EQ(Cached(1), c.kept ? u"/games/a" : u"") << c.what;
    }
}

// With -1, all five slots load and any absent file is created. The device image's blocks and both
// repeat values come from the active slot, here 3.
TEST_F(ProfileStoreTest, LoadAllSetsShadowAndRepeatValuesFromTheActiveProfile) {
    ProfileRecord third = Custom(3, u"x");
    third.settingsBlock[2] = 1;
    third.SetRepeatDelay(2);
    // These edits come after Custom sealed the record, yet the load accepts the file. So this call
    // leaves a record that passes the file check.
    RefreshRecordBlockImages(third);
    WriteAll(ProfileFilePath(3), AsBytes(third));
    active = 3;
    LoadProfiles(owner, -1);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(QFile::exists(ProfileFilePath(i))) << i;
    EXPECT_EQ(TheDeviceImage().settingsBlock, third.settingsBlock);
    EXPECT_EQ(TheDeviceImage().colourMap, third.colourMap);
    EXPECT_EQ(TheDeviceImage().keyBlockImages, third.keyBlockImages);
    // The delay of 2 is set above; the speed of 7 comes from Custom.
    EXPECT_EQ(savedDelay, 2);
    EXPECT_EQ(savedSpeed, 7);
}

TEST_F(ProfileStoreTest, SaveWritesSealedRecordsAndRefreshesTheCache) {
    // Deleting the whole folder shows that the save creates it again.
    QDir(folder.ConfigPath()).removeRecursively();
    std::vector<std::pair<bool, bool>> hook;
    // Records each programSwitch call's two flags; one save makes two calls, (false, false) then
    // (true, false).
    owner.programSwitch = [&](bool a, bool r) { hook.emplace_back(a, r); };
    WriteUtf16Le(TheProfileStore()[4].programPath.data(), kPathUnits, u"/bin/game");
    ASSERT_TRUE(SaveProfiles(owner, 4));
    // Only slot 4 is written; no file appears for slot 0.
    EXPECT_FALSE(QFile::exists(ProfileFilePath(0)));
    ProfileRecord onDisk;
    const QByteArray bytes = ReadAll(ProfileFilePath(4));
    ASSERT_TRUE(ParseProfileFile(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())),
        onDisk));
    // The parsed file equals the slot in memory, so the save also sealed the in-memory record.
    EXPECT_EQ(onDisk, TheProfileStore()[4]);
    EXPECT_EQ(Cached(4), u"/bin/game");
    EXPECT_EQ(hook, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}}));
    // Index 5 has no slot, and the save reports failure.
    EXPECT_FALSE(SaveProfiles(owner, 5));
}

TEST_F(ProfileStoreTest, FailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(SaveProfiles(owner, 0));
    const QByteArray before = ReadAll(ProfileFilePath(0));
    TheProfileStore()[0] = Custom(0, u"new");
    // A 4096-byte limit is below the record size, so the write fails partway. The old file must
    // stay byte for byte, and no partial or temporary file may remain in the folder.
    EXPECT_FALSE(test::RunWithFileSizeLimit(4096, [this] { return SaveProfiles(owner, 0); }));
    EXPECT_EQ(ReadAll(ProfileFilePath(0)), before);
    EXPECT_EQ(QDir(folder.ConfigPath()).entryList(QDir::Files), QStringList{"Default1.Z310"});
    // A 1 MiB limit fits the record, so the same save then succeeds.
    EXPECT_TRUE(test::RunWithFileSizeLimit(1 << 20, [this] { return SaveProfiles(owner, 0); }));
    EXPECT_EQ(ReadAll(ProfileFilePath(0)), AsBytes(TheProfileStore()[0]));
}

TEST_F(ProfileStoreTest, ImportReplacesOneRecordOnly) {
    const ProfileRecord imported = Custom(0, u"/opt/other/game");
    const QString path = folder.Path() + "mine.Z310";
    WriteAll(path, AsBytes(imported));
    // Writes all five files so their contents can be compared after the import.
    SaveProfiles(owner, -1);
    const auto before = TheProfileStore();
    const QByteArray fileBefore = ReadAll(ProfileFilePath(2));

    ASSERT_TRUE(ImportProfile(owner, 2, path));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(TheProfileStore()[static_cast<size_t>(i)],
                  i == 2 ? imported : before[static_cast<size_t>(i)]);
    EXPECT_EQ(Cached(2), u"/opt/other/game");
    EXPECT_EQ(ReadAll(ProfileFilePath(2)), fileBefore);  // written at the next save

    // With -1 the import goes into the edit slot, here 3.
    edit = 3;
    ASSERT_TRUE(ImportProfile(owner, -1, path));
    EXPECT_EQ(TheProfileStore()[3], imported);
}

TEST_F(ProfileStoreTest, RejectedImportChangesNothing) {
    QByteArray bad = AsBytes(Custom(0, u"/x"));
    bad[100] = static_cast<char>(bad[100] ^ 1);
    const QString path = folder.Path() + "bad.Z310";
    WriteAll(path, bad);
    const auto before = TheProfileStore();
    // A flipped bit, an absent file, and slot 5 all fail, and the store keeps every slot as it
    // was.
    EXPECT_FALSE(ImportProfile(owner, 2, path));
    EXPECT_FALSE(ImportProfile(owner, 2, folder.Path() + "missing.Z310"));
    EXPECT_FALSE(ImportProfile(owner, 5, folder.Path() + "mine.Z310"));
    EXPECT_EQ(TheProfileStore(), before);
}

TEST_F(ProfileStoreTest, ExportWritesTheSealedRecordAndReportsFailure) {
    TheProfileStore()[1].paintColour = 4;  // checksum now stale
    const QString path = folder.Path() + "out.Z310";
    // Passing false exports slot 1 to the path.
    ASSERT_TRUE(TransferProfileFile(owner, false, 1, path));
    // The slot in the store now carries a matching checksum, so the export sealed it in place
    // before writing.
    ProfileRecord sealed = TheProfileStore()[1];
    EXPECT_EQ(RecordChecksum(sealed), GetLe16(sealed.checksum.data()));
    EXPECT_EQ(ReadAll(path), AsBytes(sealed));
    // A folder that does not exist makes the write fail and the call return false.
    EXPECT_FALSE(TransferProfileFile(owner, false, 1, folder.Path() + "no/such/folder/out.Z310"));
}

TEST_F(ProfileStoreTest, ForeignProfileFiles) {
    // A symlink outside the config folder that points at slot 1's file; the save below makes its
    // target exist.
    QFile::link(ProfileFilePath(1), folder.Path() + "link.Z310");
    SaveProfiles(owner, -1);
    const struct {
        QString path;
        bool foreign;
    } cases[] = {
        {ProfileFilePath(0), false},
        {ProfileFilePath(4), false},
        {folder.ConfigPath() + "./Default3.Z310", false},
        {folder.ConfigPath() + "../config/Default3.Z310", false},
        {folder.Path() + "link.Z310", false},
        {folder.ConfigPath() + "Default6.Z310", true},
        {folder.ConfigPath() + "default1.Z310", true},
        {folder.Path() + "Default1.Z310", true},
        {folder.ConfigPath(), true},
    };
    // A path is not foreign when it resolves to one of the five slot files, whether through ./,
    // ../config/ or a symlink. A sixth name, different letter case, the same name in another
    // folder, or the folder itself is foreign.
    for (const auto& c : cases)
        EXPECT_EQ(IsForeignProfileFile(c.path), c.foreign) << c.path.toStdString();
}

// ActiveProfile is accepted only in 0 to 4 and ActivePage only in 0 to 2. Out-of-range, negative,
// non-numeric or empty values fall back to 0 and 2, for example "7" and "3".
TEST_F(ProfileStoreTest, SettingsFileRanges) {
    const struct {
        const char* profile;
        const char* page;
        int activeProfile, activePage;
    } cases[] = {
        {"7", "3", 0, 2},    {"4", "0", 4, 0}, {"-1", "-1", 0, 2},
        {"abc", "x1", 0, 2}, {"2", "1", 2, 1}, {"", "", 0, 2},
    };
    for (const auto& c : cases) {
        WriteAll(ProfileSettingsPath(), QByteArray("[Setting]\r\nActiveProfile=") + c.profile +
                                            "\r\nActivePage=" + c.page + "\r\n");
        const ProfileSettings s = ReadProfileSettings();
        EXPECT_EQ(s.activeProfile, c.activeProfile) << c.profile;
        EXPECT_EQ(s.activePage, c.activePage) << c.page;
    }
    // With no file at all, the same defaults apply.
    QFile::remove(ProfileSettingsPath());
    const ProfileSettings missing = ReadProfileSettings();
    EXPECT_EQ(missing.activeProfile, 0);
    EXPECT_EQ(missing.activePage, 2);
}

TEST_F(ProfileStoreTest, SaveActiveProfileSettingWritesBothKeys) {
    edit = 3;
    page = 1;
    // -1 takes the edit slot, 3, makes it active, and writes it with the current page.
    ASSERT_TRUE(SaveActiveProfileSetting(owner, -1));
    EXPECT_EQ(active, 3);
    ProfileSettings s = ReadProfileSettings();
    EXPECT_EQ(s.activeProfile, 3);
    EXPECT_EQ(s.activePage, 1);
    ASSERT_TRUE(SaveActiveProfileSetting(owner, 4));
    EXPECT_EQ(ReadProfileSettings().activeProfile, 4);
    // Slot 5 is refused, and active keeps the 4 from the previous call.
    EXPECT_FALSE(SaveActiveProfileSetting(owner, 5));
    EXPECT_EQ(active, 4);
}

TEST_F(ProfileStoreTest, RecordPartsAreBoundsChecked) {
    edit = 2;
    int key = 9;
    // Keys 0 to 3 and slots 0 to 4 are valid; a slot of -1 resolves to the edit slot, 2.
    EXPECT_EQ(MacroKeyRecord(3, 1, edit), &TheProfileStore()[1].macroKeys[3]);
    EXPECT_EQ(MacroKeyRecord(0, -1, edit), &TheProfileStore()[2].macroKeys[0]);
    EXPECT_EQ(MacroKeyRecord(4, 1, edit), nullptr);
    EXPECT_EQ(MacroKeyRecord(0, 5, edit), nullptr);
    EXPECT_EQ(MacroKeyRecord(-1, 0, edit), nullptr);

    // On success the key index is written back (2); on failure it is set to -1.
    Utf16Field launch = LaunchPathOf(2, &key, 0, edit);
    ASSERT_TRUE(launch);
    EXPECT_EQ(key, 2);
    // 600 units are cut to 520, and the unit right after them, at byte offset 2*520, is zero.
    launch.SetText(std::u16string(600, u'a'));
    EXPECT_EQ(launch.Text().size(), 520u);
    EXPECT_EQ(GetLe16(TheProfileStore()[0].launchPaths[2].data() + 2 * 520), 0);
    EXPECT_FALSE(LaunchPathOf(4, &key, 0, edit));
    EXPECT_EQ(key, -1);

    SendTextOf(1, &key, -1, edit).SetText(u"ab");
    EXPECT_EQ(ReadUtf16Le(TheProfileStore()[2].sendTexts[1].data(), kPathUnits), u"ab");

    Utf16Field path;
    // Returns the slot's name field and fills path with the same slot's program path field; for a
    // bad slot both stay empty.
    Utf16Field name = ProfileNameOf(-1, &path, edit);
    EXPECT_EQ(name.Text(), u"PROFILE3");
    name.SetText(u"A name that is longer than twenty");
    // Names keep at most 20 units.
    EXPECT_EQ(name.Text(), u"A name that is longe");
    path.SetText(u"/usr/bin/game");
    EXPECT_EQ(ReadUtf16Le(TheProfileStore()[2].programPath.data(), kPathUnits), u"/usr/bin/game");
    EXPECT_FALSE(ProfileNameOf(5, &path, edit));
    EXPECT_FALSE(path);
}

// Slot 1 is active, and the device image starts as an exact, valid copy of it.
class AdoptTest : public ProfileStoreTest {
protected:
    void SetUp() override {
        ProfileStoreTest::SetUp();
        active = 1;
        TheDeviceImage().SetFrom(TheProfileStore()[1]);
    }
    // Replaces one key's function block and reseals that key image, so the image differs from the
    // profile only in that block.
    void SetKey(int k, const KeyFunctionBlock& block) {
        TheDeviceImage().keyBlockImages[static_cast<size_t>(k)].block = block;
        SealKeyBlockImage(TheDeviceImage().keyBlockImages[static_cast<size_t>(k)]);
    }
};

TEST_F(AdoptTest, CopiesTheImageIntoTheActiveProfileAndSavesIt) {
    TheDeviceImage().settingsBlock[2] = 1;
    SealBlock(TheDeviceImage().settingsBlock);
    SetKey(0, DefaultBlock(KeyFunctionItem::Mute));
    const ProfileRecord other = TheProfileStore()[0];

    // Only slot 1 changes and only its file is written; slot 0 stays in memory and gets no file.
    EXPECT_TRUE(AdoptDeviceImage(owner));
    const ProfileRecord& r = TheProfileStore()[1];
    EXPECT_EQ(r.settingsBlock, TheDeviceImage().settingsBlock);
    EXPECT_EQ(r.keyBlockImages, TheDeviceImage().keyBlockImages);
    // The macro key's block follows the adopted key block image.
    EXPECT_EQ(r.macroKeys[0].block, DefaultBlock(KeyFunctionItem::Mute));
    EXPECT_EQ(TheProfileStore()[0], other);
    EXPECT_EQ(ReadAll(ProfileFilePath(1)), AsBytes(r));
    EXPECT_FALSE(QFile::exists(ProfileFilePath(0)));
}

TEST_F(AdoptTest, RefusesDamagedImagesAndUnsupportedDevices) {
    const ProfileRecord before = TheProfileStore()[1];
    // An unsupported device is refused before the image is looked at.
    owner.supported = false;
    EXPECT_FALSE(AdoptDeviceImage(owner));
    owner.supported = true;
    // One flipped bit in the settings block, the colour map or a key block is enough to refuse;
    // the slot stays unchanged.
    for (int damaged = 0; damaged < 3; ++damaged) {
        TheDeviceImage().SetFrom(before);
        if (damaged == 0) TheDeviceImage().settingsBlock[5] ^= 1;
        if (damaged == 1) TheDeviceImage().colourMap[72] ^= 1;
        if (damaged == 2) TheDeviceImage().keyBlockImages[3].block.bytes[0] ^= 1;
        EXPECT_FALSE(AdoptDeviceImage(owner)) << damaged;
        EXPECT_EQ(TheProfileStore()[1], before) << damaged;
    }
    // No refused attempt wrote slot 1's file.
    EXPECT_FALSE(QFile::exists(ProfileFilePath(1)));
}

TEST_F(AdoptTest, NormalisedBlocksAskForARewrite) {
    SetKey(1, MakeKeyFunctionBlock(6, 0, 0, 2, {0x0100, 0x0006}));
    SetKey(2, MakeKeyFunctionBlock(5, 0, 0, 1, {0x1999}));
    // False here still comes with a changed slot: both blocks were replaced by defaults and the
    // key images resealed, which the test name reads as a request to write the device again.
    EXPECT_FALSE(AdoptDeviceImage(owner));
    const ProfileRecord& r = TheProfileStore()[1];
    EXPECT_EQ(r.macroKeys[1].block, DefaultBlock(KeyFunctionItem::Copy));
    EXPECT_EQ(r.macroKeys[2].block, DefaultBlock(KeyFunctionItem::KeyDisabled));
    EXPECT_TRUE(KeyBlockImageSealed(r.keyBlockImages[1]));
    EXPECT_EQ(r.keyBlockImages[1].block, DefaultBlock(KeyFunctionItem::Copy));
}

TEST_F(AdoptTest, MacroBlocksAreAdoptedIntoTheMacroStore) {
    // This block is adopted as a macro: it lands in the macro store as record 0 and the key gets
    // the name [00000] with repeat-until-pressed set.
    SetKey(3, MakeKeyFunctionBlock(0x88, 0, 2, 2, {0x0004, 0x4004}));
    EXPECT_TRUE(AdoptDeviceImage(owner));
    const MacroRecord& key = TheProfileStore()[1].macroKeys[3];
    EXPECT_EQ(MacroName(key), "[00000]");
    EXPECT_EQ(key.head[MacroRecord::kRepeatUntilPressed], 1);
    ASSERT_EQ(TheMacroStore().Count(), 1);
    EXPECT_EQ(TheMacroStore().records[0].block, key.block);
    // The saved profile carries the name.
    const QByteArray file = ReadAll(ProfileFilePath(1));
    EXPECT_EQ(file, AsBytes(TheProfileStore()[1]));
}

}  // namespace
}  // namespace z310
