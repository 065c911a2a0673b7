// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "device/firmware_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/le.h"

namespace z310 {

// Reads the two bytes at 0x8004 and 0x8005, low byte first, whatever the image holds;
// CheckFirmwareHeader decides whether the value is in range.
int FirmwareBuffer::EndAddress() const {
    return GetLe16(bytes.data() + fw::kEndAddressAt);
}

// Returns true for failure and false for success. A name that is empty or whose last three
// characters are neither "hex" nor "HEX" fails before the buffer is touched; "Hex" fails too, and
// no full stop is required.
bool LoadFirmware(const QString& name, const uint8_t* image, int size, FirmwareBuffer& buffer) {
    if (name.isEmpty()) return true;
    const QString extension = name.right(3);
    if (extension != QLatin1String("hex") && extension != QLatin1String("HEX")) return true;
    // The fill runs before the image checks below, so on those failures the bytes are already all
    // 0xFF while total keeps its earlier value.
    buffer.bytes.fill(0xFF);
    // At most 65535 bytes are accepted, so the copy always fits the 65536-byte array.
    if (!image || size <= 0 || size >= fw::kImageSpace) return true;
    std::memcpy(buffer.bytes.data(), image, static_cast<size_t>(size));
    // The total covers every byte of the address space, the 0xFF filler included, and wraps at 16
    // bits. A one-byte image 0x01 gives 0x01 + 65535 × 0xFF = 0xFF02.
    uint16_t total = 0;
    for (uint8_t b : buffer.bytes) total = static_cast<uint16_t>(total + b);
    buffer.total = total;
    return false;
}

// The checks run in order: room for the version text, the marker, the identity, the version text,
// the end-address range and the sum. The first one that differs gives false. The byte between the
// identity's 0 and the version text is not compared.
bool CheckFirmwareHeader(const FirmwareBuffer& buffer, const QString& identity, int version) {
    const uint8_t* image = buffer.bytes.data();
    const QByteArray id = identity.toLatin1();
    const int n = static_cast<int>(id.size());
    // For the 15-character kIdentity the version text starts at 0x802B + 17 = 0x803C and ends at
    // 0x8040. A very long identity would otherwise compare past the array.
    if (fw::VersionTextAt(n) + fw::kVersionTextLength > fw::kImageSpace) return false;
    if (std::memcmp(image + fw::kMarkerAt, fw::kMarker.data(), fw::kMarker.size()) != 0)
        return false;
    // The identity's terminating 0 is compared with it.
    if (std::memcmp(image + fw::kIdentityAt, id.constData(), static_cast<size_t>(n) + 1) != 0)
        return false;
    // Version 6 gives "00.06" and version 153 (0x99) gives "00.99". Only the low 16 bits of
    // version count.
    const auto text = fw::VersionChars(static_cast<uint16_t>(version));
    if (std::memcmp(image + fw::VersionTextAt(n), text.data(), text.size()) != 0) return false;
    // The range keeps ImageSum inside the array. The stored sum at 0x8000 is outside what it
    // covers, but the end-address bytes themselves are inside it.
    const int end = buffer.EndAddress();
    if (end < fw::kMinEndAddress || end > fw::kMaxEndAddress) return false;
    return GetLe32(image + fw::kHeaderAddress) == fw::ImageSum(image, end);
}

// The suffix test ignores case, unlike LoadFirmware's. "XJ-5294-QB4716D-a-b.c-0099-1A2B.hex"
// yields version 0x99 = 153 and total 0x1A2B = 6699.
bool ParseKeyboardFirmwareName(const QString& name, int* outVersion, int* outTotal) {
    // Hex digits only: %x alone would also take a sign ("-2" as 0xFFFFFFFE).
    char version[5] = {};
    // Five zeroed bytes hold four hex digits and the terminator. A field that is not read stays
    // empty.
    char total[5] = {};
    int read = 0;
    if (name.size() >= 4 &&
        name.right(4).compare(QLatin1String(".hex"), Qt::CaseInsensitive) == 0) {
        // The final full stop stays: the pattern ends on it.
        const QByteArray stem = name.left(name.size() - 3).toUtf8();
        read = std::sscanf(stem.constData(),
                           "XJ-5294-QB4716D-%*[^-]-%*[^.].%*[^-]-%4[0-9A-Fa-f]-%4[0-9A-Fa-f].",
                           version, total);
    }
    // At most four hex digits are parsed, so the value is 0..0xFFFF and fits an int.
    auto value = [](const char* hex) { return static_cast<int>(std::strtoul(hex, nullptr, 16)); };
    if (outVersion) *outVersion = read >= 1 ? value(version) : -1;
    if (outTotal) *outTotal = read >= 2 ? value(total) : -1;
    // A name whose version field is read but whose total is not still returns true, with total -1.
    return read >= 1;
}

}  // namespace z310
