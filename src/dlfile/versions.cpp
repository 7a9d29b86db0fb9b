#include "versions.h"

#include "base/text.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace kvr {

namespace {

constexpr FileVersion kUnknown{};

// Positions count characters: names are UTF-8 in memory, one byte per character in the
// code page the rules were made for.
std::string OneBytePerCharacter(std::string_view utf8) {
    return Utf8ToCp1252(utf8).value_or(std::string(utf8));
}

// Characters [start, start + count) of text with 1-based start, clipped to the text like a
// BASIC Mid: nothing out of range is ever read.
std::string_view Mid(std::string_view text, std::size_t start, std::int64_t count) {
    if (start < 1 || count <= 0 || start > text.size())
        return {};
    return text.substr(start - 1, static_cast<std::size_t>(count));
}

// A whole part of a version: optional spaces around, an optional sign and digits only.
std::optional<std::int16_t> ParseInt16Part(std::string_view part) {
    while (!part.empty() && part.front() == ' ')
        part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ')
        part.remove_suffix(1);
    std::string_view digits = part;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    auto value = LeadingDecimal(part);
    if (!value || *value < std::numeric_limits<std::int16_t>::min() ||
        *value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

// True when the text opens with a number (after spaces and a sign), i.e. when
// LeadingDecimal failing on it means the number overflowed.
bool StartsWithNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

FileVersion FromParts(std::string_view major, std::string_view minor, std::string_view build) {
    auto a = ParseInt16Part(major);
    auto b = ParseInt16Part(minor);
    auto c = ParseInt16Part(build);
    if (!a || !b || !c)
        return kUnknown;
    return FileVersion{*a, *b, *c};
}

} // namespace

FileVersion VersionFromName(std::string_view utf8Name) {
    const std::string name = OneBytePerCharacter(utf8Name);
    const std::string_view fileName = name;
    std::size_t sep = fileName.find('_');
    if (sep == std::string_view::npos)
        sep = fileName.find('.');
    if (sep == std::string_view::npos)
        return kUnknown;
    const std::size_t p = sep + 1; // 1-based
    if (p <= 3)
        return kUnknown;
    // The digits between the three-letter code and the separator; a text without a
    // leading number reads as 0, one too large for 32 bits gives no version.
    std::string_view digits = Mid(fileName, 4, static_cast<std::int64_t>(p) - 4);
    std::int64_t n = 0;
    if (auto parsed = LeadingDecimal(digits))
        n = *parsed;
    else if (StartsWithNumber(digits))
        return kUnknown;
    if (n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max())
        return kUnknown;
    const auto v = static_cast<std::int32_t>(n);
    return FileVersion{static_cast<std::int16_t>(v / 100000),
                       static_cast<std::int16_t>((v % 100000) / 100),
                       static_cast<std::int16_t>(v % 100)};
}

FileVersion VersionFromOsgName(std::string_view utf8Name) {
    const std::string name = OneBytePerCharacter(utf8Name);
    const std::string_view fileName = name;
    const auto len = static_cast<std::int64_t>(fileName.size());
    return FromParts(Mid(fileName, 5, 1), Mid(fileName, 6, 2), Mid(fileName, 8, len - 11));
}

FileVersion VersionFromFontsName(std::string_view utf8Name) {
    const std::string name = OneBytePerCharacter(utf8Name);
    const std::string_view fileName = name;
    const auto len = static_cast<std::int64_t>(fileName.size());
    std::string_view t = Mid(fileName, 11, len - 14);
    return FromParts(Mid(t, 1, 1), Mid(t, 2, 2), Mid(t, 4, 2));
}

} // namespace kvr
