/*
 * Makes text from outside fit for a terminal or a JSON value. Escaped walks the text one character
 * at a time, and Utf8CharLength accepts only well-formed UTF-8. Any other byte is written alone as
 * \xNN, and the walk goes on at the next byte. A keep rule decides for each character whether it
 * stays: VisibleText drops controls and JsonSafeText keeps everything. ShortVisibleText and
 * QuotedValue cut and quote around VisibleText.
 */
#include "base/visible_text.h"

#include <cstdint>

namespace kvr {

namespace {

// Length of the well-formed UTF-8 character at text[at], 0 when the byte starts none
// (overlong forms, surrogates and values above U+10FFFF are not well-formed).
std::size_t Utf8CharLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The second byte's range is narrowed for some leads. E0 needs A0 to BF, which shuts out
    // overlong forms, and ED needs 80 to 9F, which shuts out surrogates. F0 needs 90 to BF and F4
    // needs 80 to 8F, which keep the value at or below U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else
        return 0;
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

void AppendHexByte(std::string& out, std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[value >> 4];
    out += kDigits[value & 0x0F];
}

bool IsControl(std::string_view text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (length == 1)
        return lead < 0x20 || lead == 0x7F;
    // U+0080 to U+009F are C2 80 to C2 9F.
    return length == 2 && lead == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) <= 0x9F;
}

template <class Keep> std::string Escaped(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8CharLength(text, at);
        if (length == 0) {
            AppendHexByte(out, static_cast<std::uint8_t>(text[at]));
            ++at;
            continue;
        }
        if (keep(at, length))
            out.append(text.substr(at, length));
        else
            for (std::size_t i = 0; i < length; ++i)
                AppendHexByte(out, static_cast<std::uint8_t>(text[at + i]));
        at += length;
    }
    return out;
}

} // namespace

std::string VisibleText(std::string_view text) {
    return Escaped(
        text, [&](std::size_t at, std::size_t length) { return !IsControl(text, at, length); });
}

std::string ShortVisibleText(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return VisibleText(text);
    std::size_t cut = maxBytes;
    // Back to the start of a character, so the prefix does not end in a broken one.
    while (cut > 0 && (static_cast<std::uint8_t>(text[cut]) & 0xC0) == 0x80 && maxBytes - cut < 3)
        --cut;
    // The length shown is the byte count of the whole text, not of the part shown.
    return VisibleText(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string QuotedValue(std::string_view text, std::size_t maxBytes) {
    return "\"" + ShortVisibleText(text, maxBytes) + "\"";
}

std::string JsonSafeText(std::string_view text) {
    return Escaped(text, [](std::size_t, std::size_t) { return true; });
}

} // namespace kvr
