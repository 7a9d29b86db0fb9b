#pragma once
// Text helpers shared by the designer, zdc and the file layouts.
// Texts in memory are UTF-8; texts in files are Windows-1252, one byte per character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvr {

struct PathParts {
    std::string fileName; // last component
    std::string folder;   // everything before the last separator, without it
};

// Splits at the last "/" or "\" (names read from files made on Windows still split).
// No separator, or an empty path: both parts empty. A last component of fewer than
// 4 characters: empty file name and the whole path as folder.
PathParts SplitPath(std::string_view path);

// UTF-8 to Windows-1252; nullopt when a character has no single-byte form or the
// UTF-8 is malformed.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// Windows-1252 to UTF-8. The five unassigned bytes map to the C1 controls of the same
// value, so that every byte string round-trips.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Windows-1252 to UTF-16 code units, one per byte (every code point is in the BMP).
std::u16string Cp1252ToUtf16(std::string_view cp1252);

// Number of characters of a UTF-8 text (code points).
std::size_t Utf8Length(std::string_view utf8);

std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Leading decimal number of a text in the manner of a BASIC Val: optional spaces, an
// optional sign, then digits; stops at the first other character. nullopt when there
// are no digits, or the number does not fit in 64 bits.
std::optional<std::int64_t> LeadingDecimal(std::string_view text);

} // namespace kvr
