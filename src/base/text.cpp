/*
 * Converts text between UTF-8 in memory and Windows-1252 bytes in files, and holds small ASCII,
 * number and path helpers. A byte becomes a code point through kHigh for 0x80 to 0x9F and keeps
 * its own value elsewhere; the reverse direction searches kHigh. Utf8ToCp1252 decodes one sequence
 * at a time with NextCodePoint. It fails as a whole on the first malformed sequence or on the
 * first character that has no byte.
 */
#include "text.h"

#include <array>
#include <cctype>
#include <limits>

namespace kvr {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes without an assignment,
// which map to the C1 control of the same value.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t ByteToCodePoint(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) {
        char32_t c = kHigh[b - 0x80];
        return c ? c : b;
    }
    return b;
}

std::optional<unsigned char> CodePointToByte(char32_t c) {
    // ASCII and 0xA0 to 0xFF have the same value in both encodings, so only 0x80 to 0x9F need the
    // table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        // The second test lets a C1 control go back to the unassigned byte it was decoded from, so
        // every decoded byte string encodes again. A C1 control whose byte is assigned in the
        // table gets nullopt.
        if (kHigh[i] == c || (kHigh[i] == 0 && c == 0x80 + i))
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Three bytes cover everything up to U+FFFF, which includes every code point
        // ByteToCodePoint gives.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at i; nullopt when malformed.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        return std::nullopt;
    }
    // The last continuation byte sits at i + extra, and it must lie inside s.
    if (i + extra >= s.size())
        return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    // Only values below 0x80 are caught here: for example, C0 AF decodes to 0x2F and is refused.
    if (c < 0x80) // overlong form
        return std::nullopt;
    i += extra + 1;
    return c;
}

} // namespace

PathParts SplitPath(std::string_view path) {
    auto pos = path.find_last_of("/\\");
    if (path.empty() || pos == std::string_view::npos)
        return {};
    std::string_view name = path.substr(pos + 1);
    // For C:\data\x.z the name x.z has 3 characters, so the result is an empty name with the whole
    // path as folder.
    if (Utf8Length(name) < 4) // characters, not bytes: "é.z" is three
        return {std::string(), std::string(path)};
    return {std::string(name), std::string(path.substr(0, pos))};
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto c = NextCodePoint(utf8, i);
        if (!c)
            return std::nullopt;
        auto b = CodePointToByte(*c);
        if (!b)
            return std::nullopt;
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char ch : cp1252)
        AppendUtf8(out, ByteToCodePoint(static_cast<unsigned char>(ch)));
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view cp1252) {
    std::u16string out;
    out.reserve(cp1252.size());
    for (char ch : cp1252)
        out.push_back(static_cast<char16_t>(ByteToCodePoint(static_cast<unsigned char>(ch))));
    return out;
}

std::size_t Utf8Length(std::string_view utf8) {
    std::size_t n = 0;
    for (char ch : utf8)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // ASCII case mapping never changes a length, so texts of unequal size can never match.
    return a.size() == b.size() && ToUpperAscii(a) == ToUpperAscii(b);
}

std::optional<std::int64_t> LeadingDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    std::uint64_t value = 0;
    constexpr std::uint64_t kLimit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        // The magnitude may not pass the int64 maximum, so negating v below never overflows.
        if (value > kLimit)
            return std::nullopt;
    }
    auto v = static_cast<std::int64_t>(value);
    return negative ? -v : v;
}

} // namespace kvr
