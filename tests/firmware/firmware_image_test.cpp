// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "device/firmware_image.h"

#include <gtest/gtest.h>

#include <memory>

#include "../support/test_env.h"
#include "base/le.h"
#include "base/plain_message.h"
#include "device/class_device5294.h"
#include "device/firmware_carried.h"

namespace z310 {
namespace {

// Name of the carried image; the tests below expect version 6 and total 0x4DA1 from its last two
// fields.
const char kName[] = "XJ-5294-QB4716D-241111-1.00-0006-4DA1.hex";

// LoadFirmware returns true on failure, as NameAndSizeRules shows, so a successful load of the
// carried bytes is expected to give false here.
std::unique_ptr<FirmwareBuffer> LoadCarried() {
    auto buffer = std::make_unique<FirmwareBuffer>();
    EXPECT_FALSE(LoadFirmware(kName, kCarriedFirmwareBytes.data(), kCarriedFirmwareSize, *buffer));
    return buffer;
}

// Recomputes the image sum over bytes up to EndAddress() and stores it little-endian at the header
// address, so a test that changes one header field fails only on that field and not on the sum.
void Reseal(FirmwareBuffer& buffer) {
    PutLe32(buffer.bytes.data() + fw::kHeaderAddress,
            fw::ImageSum(buffer.bytes.data(), buffer.EndAddress()));
}

TEST(CarriedFirmware, IsTheImageItsNameDescribes) {
    EXPECT_STREQ(kCarriedFirmwareName, kName);
    const auto buffer = LoadCarried();
    // The buffer's total matches the last field of the name.
    EXPECT_EQ(buffer->total, 0x4DA1);
    // 0xE97F + 1 is 59776, kCarriedFirmwareSize, so the header's end address is the last carried
    // byte.
    EXPECT_EQ(buffer->EndAddress(), 0xE97F);
    EXPECT_TRUE(CheckFirmwareHeader(*buffer, "XJ-5294-QB4716D", 6));
    // Beyond the carried bytes the buffer stays erased.
    EXPECT_EQ(buffer->bytes[kCarriedFirmwareSize], 0xFF);
    // The buffer spans at least 0x10000 bytes, up to the top of the 16-bit address space.
    EXPECT_EQ(buffer->bytes[0xFFFF], 0xFF);
}

// Accepted end addresses run from 0x8001 to 0xF3FF inclusive; each case sits on one side of a
// bound.
TEST(FirmwareHeader, EndAddressBounds) {
    struct Case {
        int end;
        bool ok;
    };
    for (const Case c :
         {Case{0x8000, false}, Case{0x8001, true}, Case{0xF3FF, true}, Case{0xF400, false}}) {
        auto buffer = LoadCarried();
        // Reseal runs after the change, so the sum covers the new range and only the bound decides
        // the result.
        PutLe16(buffer->bytes.data() + fw::kEndAddressAt, static_cast<uint16_t>(c.end));
        Reseal(*buffer);
        EXPECT_EQ(CheckFirmwareHeader(*buffer, "XJ-5294-QB4716D", 6), c.ok) << std::hex << c.end;
    }
}

// Each case flips one bit in one header field; only the image-sum case leaves the sum stale.
TEST(FirmwareHeader, EachFieldIsChecked) {
    struct Case {
        const char* what;
        int address;  // offset of the byte to change
        bool reseal;
    };
    // Length of the identity "XJ-5294-QB4716D", so the terminator sits right after it and the
    // version text follows it.
    const int n = 15;
    for (const Case c :
         {Case{"marker", fw::kMarkerAt + 4, true}, Case{"identity", fw::kIdentityAt + 3, true},
          Case{"terminator", fw::kIdentityAt + n, true},
          Case{"version text", fw::VersionTextAt(n) + 4, true}, Case{"image sum", 0x9000, false}}) {
        auto buffer = LoadCarried();
        // XOR with 0x01 changes the byte in every case, whatever its value was.
        buffer->bytes[static_cast<size_t>(c.address)] ^= 0x01;
        // Resealing makes the sum agree with the changed byte, so the failure must come from the
        // field check. Byte 0x9000 lies inside the summed range, so leaving it unsealed breaks
        // only the sum.
        if (c.reseal) Reseal(*buffer);
        EXPECT_FALSE(CheckFirmwareHeader(*buffer, "XJ-5294-QB4716D", 6)) << c.what;
    }
    auto buffer = LoadCarried();
    // The right image with a wrong expected version, then with an identity one character short, is
    // refused both times: a prefix of the identity is not enough.
    EXPECT_FALSE(CheckFirmwareHeader(*buffer, "XJ-5294-QB4716D", 7));
    EXPECT_FALSE(CheckFirmwareHeader(*buffer, "XJ-5294-QB4716", 6));
}

// Each nibble of the version becomes one character, with a dot between the two bytes. 0x00A6 gives
// '0','0','.', then 0xA as ':' (the character after '9') and 6 as '6'.
TEST(FirmwareHeader, VersionTextUsesColonForTen) {
    const auto text = fw::VersionChars(0x00A6);
    EXPECT_EQ(std::string(text.begin(), text.end()), "00.:6");
    auto buffer = LoadCarried();
    // Writes the text over the version field that follows the 15-character identity, then reseals.
    std::copy(text.begin(), text.end(), buffer->bytes.begin() + fw::VersionTextAt(15));
    Reseal(*buffer);
    EXPECT_TRUE(CheckFirmwareHeader(*buffer, "XJ-5294-QB4716D", 0x00A6));
    EXPECT_FALSE(CheckFirmwareHeader(*buffer, "XJ-5294-QB4716D", 0x0006));
    EXPECT_EQ(fw::ParseVersionChars(text.data()), 0x00A6);
}

// Only ".hex" or ".HEX" is accepted, not mixed case. An empty name or zero bytes fails. 65535
// bytes fit and 65536 do not.
TEST(LoadFirmware, NameAndSizeRules) {
    struct Case {
        const char* name;
        int size;
        bool fails;
    };
    for (const Case c :
         {Case{"XJ-5294-QB4716D-241111-1.00-0006-4DA1.hex", 100, false},
          Case{"XJ-5294-QB4716D-241111-1.00-0006-4DA1.HEX", 100, false},
          Case{"XJ-5294-QB4716D-241111-1.00-0006-4DA1.Hex", 100, true}, Case{"", 100, true},
          Case{"a.hex", 0, true}, Case{"a.hex", 65535, false}, Case{"a.hex", 65536, true}}) {
        // At least one byte is allocated, so data() points into a real buffer even for the size-0
        // case.
        std::vector<uint8_t> image(static_cast<size_t>(std::max(c.size, 1)), 0x01);
        FirmwareBuffer buffer;
        EXPECT_EQ(LoadFirmware(c.name, image.data(), c.size, buffer), c.fails)
            << c.name << " " << c.size;
        if (!c.fails) {
            // The total is the 16-bit sum of the whole buffer: c.size bytes of 0x01 plus 0xFF for
            // every erased byte. For size 100 that is 100 + 0xFF × 65436 = 16686280, which wraps
            // to 0x9CC8.
            EXPECT_EQ(buffer.total, static_cast<uint16_t>(c.size + 0xFF * (65536 - c.size)));
        }
    }
}

// Version and total are hex fields in either case of digit. A missing total still parses, with
// total -1. A refused name sets both outputs to -1.
TEST(ParseFirmwareFileName, Fields) {
    struct Case {
        const char* name;
        bool ok;
        int version;
        int total;
    };
    for (const Case c : {
             Case{"XJ-5294-QB4716D-241111-1.00-0006-4DA1.hex", true, 6, 0x4DA1},
             Case{"XJ-5294-QB4716D-241111-1.00-00a6-1234.Hex", true, 0xA6, 0x1234},
             Case{"XJ-5294-QB4716D-2411-10.5-0099-FFFF.HEX", true, 0x99, 0xFFFF},
             Case{"XJ-5294-QB4716D-241111-1.00-0006.hex", true, 6, -1},
             Case{"XJ-5294-QB4716D-241111-1.00-0006-4DA1.bin", false, -1, -1},
             Case{"XJ-5294-QB4716X-241111-1.00-0006-4DA1.hex", false, -1, -1},
             Case{"XJ-5294-QB4716D-241111-100-0006-4DA1.hex", false, -1, -1},
             Case{".hex", false, -1, -1},
             // Digits only: a sign is no part of a hex field.
             Case{"XJ-5294-QB4716D-2001-2.10-00A6--2.10-00A6-FFFF.HEX", true, 0xA6, -1},
             Case{"XJ-5294-QB4716D-241111-1.00--001-4DA1.hex", false, -1, -1},
         }) {
        // Starting at 0 proves that the -1 results are written by the parser.
        int version = 0;
        int total = 0;
        EXPECT_EQ(ParseKeyboardFirmwareName(c.name, &version, &total), c.ok) << c.name;
        EXPECT_EQ(version, c.version) << c.name;
        EXPECT_EQ(total, c.total) << c.name;
    }
}

// Routes plain messages into a static list so each test can check exactly what was reported.
// TearDown puts back the default carried image and handler.
class KeyboardFirmwareTest : public ::testing::Test {
protected:
    static void Capture(const QString& text) { messages.append(text); }
    void SetUp() override {
        messages.clear();
        SetPlainMessageHandler(Capture);
    }
    void TearDown() override {
        SetCarriedFirmware(nullptr);
        SetPlainMessageHandler(nullptr);
    }

    // Static, because Capture is handed over as a plain function and has no object to reach.
    static inline QStringList messages;
    test::ProgramFolderScope folder;
    TClassDevice5294 keyboard;
};

TEST_F(KeyboardFirmwareTest, RegistersTheCarriedImage) {
    keyboard.ResetFirmwareInfo();
    EXPECT_EQ(keyboard.firmwareName, kName);
    EXPECT_EQ(keyboard.firmwareImageVersion, 6);
    EXPECT_EQ(keyboard.firmwareImage, kCarriedFirmwareBytes.data());
    // 59776 bytes, the carried size, which ends at address 0xE97F.
    EXPECT_EQ(keyboard.firmwareImageSize, 59776);
    EXPECT_TRUE(messages.isEmpty());

    auto buffer = std::make_unique<FirmwareBuffer>();
    int version = 0;
    // With the carried image registered, the update check loads it into the buffer and reports its
    // version.
    EXPECT_TRUE(CheckFirmwareUpdate(keyboard, *buffer, &version));
    EXPECT_EQ(version, 6);
}

TEST_F(KeyboardFirmwareTest, NameOutsidePatternOrBoundsIsReported) {
    // The first name does not follow the pattern; the second names version 5. Both must clear
    // every firmware field and report exactly one message naming the file.
    for (const char* name : {"Z310-firmware.hex", "XJ-5294-QB4716D-241111-1.00-0005-4DA1.hex"}) {
        messages.clear();
        const CarriedFirmware bad{name, kCarriedFirmwareBytes.data(), kCarriedFirmwareSize};
        SetCarriedFirmware(&bad);
        keyboard.ResetFirmwareInfo();
        EXPECT_TRUE(keyboard.firmwareName.isEmpty());
        EXPECT_EQ(keyboard.firmwareImageVersion, -1);
        EXPECT_EQ(keyboard.firmwareImage, nullptr);
        EXPECT_EQ(keyboard.firmwareImageSize, 0);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Z310, \"%1\" define Error!").arg(name)});
    }
}

// Each case changes the name or the bytes so that name and image disagree. Each must make
// CheckFirmwareUpdate refuse and set the version to -1.
TEST_F(KeyboardFirmwareTest, BadImagesAreRefused) {
    std::vector<uint8_t> badHeader(kCarriedFirmwareBytes.begin(), kCarriedFirmwareBytes.end());
    // One marker byte up and one byte of the boot loader's area down: the total stays.
    ++badHeader[fw::kMarkerAt];
    // The header stays broken while the byte sum, and so the named total, still holds. This leaves
    // the header check as the only thing that can refuse it.
    --badHeader[0];
    struct Case {
        const char* what;
        const char* name;
        const uint8_t* bytes;
    };
    for (const Case c : {
             Case{"total", "XJ-5294-QB4716D-241111-1.00-0006-4DA2.hex",
                  kCarriedFirmwareBytes.data()},
             Case{"no total", "XJ-5294-QB4716D-241111-1.00-0006.hex", kCarriedFirmwareBytes.data()},
             Case{"version", "XJ-5294-QB4716D-241111-1.00-0007-4DA1.hex",
                  kCarriedFirmwareBytes.data()},
             Case{"header", kName, badHeader.data()},
             Case{"extension", "XJ-5294-QB4716D-241111-1.00-0006-4DA1.Hex",
                  kCarriedFirmwareBytes.data()},
         }) {
        const CarriedFirmware carried{c.name, c.bytes, kCarriedFirmwareSize};
        SetCarriedFirmware(&carried);
        keyboard.ResetFirmwareInfo();
        auto buffer = std::make_unique<FirmwareBuffer>();
        int version = 0;
        EXPECT_FALSE(CheckFirmwareUpdate(keyboard, *buffer, &version)) << c.what;
        EXPECT_EQ(version, -1);
    }
    // Nothing registered: nothing to flash.
    keyboard.TClassDevice::ResetFirmwareInfo();
    FirmwareBuffer buffer;
    // A null version pointer is accepted on this refusing path.
    EXPECT_FALSE(CheckFirmwareUpdate(keyboard, buffer, nullptr));
}

}  // namespace
}  // namespace z310
