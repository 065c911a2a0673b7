// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>

#include "../support/disk_full.h"
#include "base/checksum.h"
#include "base/ini.h"
#include "base/le.h"
#include "base/paths.h"
#include "base/text.h"

namespace z310 {
namespace {

// The sum is the seed plus each byte, kept to 16 bits: 0xFF + 0x01 + 0x80 gives 0x180, no bytes
// give the seed back, and 0xFFFF + 0xFF + 0xFF = 0x101FD drops its carry to 0x01FD.
TEST(ByteSum, StartsAtSeedAndWraps) {
    const std::array<uint8_t, 3> bytes{0xFF, 0x01, 0x80};
    EXPECT_EQ(ByteSum(bytes, 0), 0x180);
    EXPECT_EQ(ByteSum({}, kSeedDeviceBlock), kSeedDeviceBlock);
    const std::array<uint8_t, 2> wrap{0xFF, 0xFF};
    EXPECT_EQ(ByteSum(wrap, 0xFFFF), 0x01FD);  // wraps modulo 65536
}

// PutLe32 overwrites all four bytes, so GetLe16 at b + 2 reads the upper half: 0xB2 then 0xA1, low
// byte first, gives 0xA1B2.
TEST(LittleEndian, RoundTrip) {
    uint8_t b[4];
    PutLe16(b, 0x1234);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
    PutLe32(b, 0xA1B2C3D4);
    EXPECT_EQ(b[0], 0xD4);
    EXPECT_EQ(GetLe32(b), 0xA1B2C3D4u);
    EXPECT_EQ(GetLe16(b + 2), 0xA1B2);
}

// The high byte comes before the dot and the low byte after it as two hex digits, in upper case.
// The high byte has no leading zero, so 0x0FFF is "F.FF" and 0x0006 is "0.06".
TEST(VersionText, Digits) {
    struct Case {
        int version;
        const char* text;
    } cases[] = {{0x0105, "1.05"}, {0x1234, "12.34"}, {0x0006, "0.06"},
                 {0x0FFF, "F.FF"}, {0x1000, "10.00"}, {0x00A6, "0.A6"}};
    for (const Case& c : cases) EXPECT_EQ(VersionText(c.version), QString(c.text)) << c.text;
}

TEST(FormatText, PrintfStyle) {
    EXPECT_EQ(FormatText("[Kuv-Remove-Page-%d]", 3), QString("[Kuv-Remove-Page-3]"));
    EXPECT_EQ(FormatText("%s: %s", "SW", "1.0"), QString("SW: 1.0"));
}

// Each test gets a fresh temporary folder, so no settings file exists until a test writes one.
class IniTest : public ::testing::Test {
protected:
    QString Path() const { return dir.path() + "/settings.ini"; }
    // The text is written byte for byte, so each test picks its own line endings, such as "\r\n"
    // or "\n".
    void Write(const char* text) {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString Read() const {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
};

// Reading alone must not create the file; compare the next test, where an existing file does get
// the default written into it.
TEST_F(IniTest, MissingFileGivesDefaultAndCreatesNothing) {
    EXPECT_EQ(ReadSettingInt(Path(), "Setting", "Language", -1), -1);
    EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(IniTest, SectionsAndKeysIgnoreCase) {
    Write("[setting]\r\nlanguage=3\r\n");
    EXPECT_EQ(ReadSettingInt(Path(), "Setting", "Language", -1), 3);
}

// An empty value and an absent key are both filled in with the default the caller passed.
TEST_F(IniTest, MissingOrEmptyValueIsWrittenBackAsDefault) {
    Write("[Setting]\nLanguage=\n");
    EXPECT_EQ(ReadSettingInt(Path(), "Setting", "Language", -1), -1);
    EXPECT_TRUE(Read().contains("Language=-1"));
    EXPECT_EQ(ReadSettingInt(Path(), "Setting", "ActivePage", 2), 2);
    EXPECT_TRUE(Read().contains("ActivePage=2"));
}

TEST_F(IniTest, NonIntegerGivesDefault) {
    Write("[Setting]\nLanguage=abc\n");
    EXPECT_EQ(ReadSettingInt(Path(), "Setting", "Language", -1), -1);
}

// The section and key names are matched without regard to case, so ActiveProfile is replaced
// rather than added twice. An absent key joins its section, and an absent section is added. The
// other section and the leading comment stay as they were.
TEST_F(IniTest, WriteReplacesAndAdds) {
    Write("; comment\n[Other]\nA=1\n\n[Setting]\nActiveProfile=1\n");
    ASSERT_TRUE(WriteSettingInt(Path(), "SETTING", "activeprofile", 4));
    ASSERT_TRUE(WriteSettingInt(Path(), "Setting", "ActivePage", 0));
    ASSERT_TRUE(WriteSettingInt(Path(), "New", "Key", 7));
    EXPECT_EQ(ReadSettingInt(Path(), "Setting", "ActiveProfile", 0), 4);
    EXPECT_EQ(ReadSettingInt(Path(), "Setting", "ActivePage", 2), 0);
    EXPECT_EQ(ReadSettingInt(Path(), "Other", "A", 0), 1);
    EXPECT_EQ(ReadSettingInt(Path(), "New", "Key", 0), 7);
    EXPECT_TRUE(Read().startsWith("; comment"));
}

// A 16-byte file size limit makes the 4096-byte save fail. The old bytes must survive, and the
// directory listing shows that no other file is left beside data.bin.
TEST(SaveFileAtomically, FailedSaveKeepsOldContent) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/data.bin";
    ASSERT_TRUE(SaveFileAtomically(path, "old"));
    EXPECT_FALSE(test::RunWithFileSizeLimit(
        16, [&] { return SaveFileAtomically(path, QByteArray(4096, 'n')); }));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.bin"});
}

}  // namespace
}  // namespace z310
