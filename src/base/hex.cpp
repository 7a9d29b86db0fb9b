/*
 * Converts between bytes and lower-case hex text, and formats 32-bit values as 0x with eight hex
 * digits.
 */
#include "base/hex.h"

#include <cstdio>

namespace kvr {

namespace {

// Any character that is not a hex digit gives -1, which makes FromHex reject the text.
int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string Hex32(std::uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", value);
    return buf;
}

std::string ToHex(ByteView bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // The high nibble comes first, so 0xAB becomes "ab".
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

std::optional<Bytes> FromHex(std::string_view text, std::size_t byteCount) {
    // The length is checked before any digit, so byteCount 3 needs exactly 6 digits.
    if (text.size() != byteCount * 2)
        return std::nullopt;
    Bytes bytes(byteCount);
    for (std::size_t i = 0; i < byteCount; ++i) {
        const int hi = DigitValue(text[2 * i]);
        const int lo = DigitValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // Example: "1F" gives 1 * 16 + 15 = 31.
        bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return bytes;
}

} // namespace kvr
