#pragma once
// What the ID entry field keeps of a text: a plain decimal number up to the largest ID.

#include <cstdint>
#include <optional>
#include <string>

namespace kvr {

struct IdEntry {
    bool accepted = false; // false: the previous text comes back
    std::string text;      // the plain decimal form when accepted; empty stays empty
};

// The leading decimal number of text (0 when there is none), leading zeros and anything
// after the number dropped. Refused above the largest ID or when too long to convert.
IdEntry ApplyIdEntryRule(const std::string& text);

// The leading decimal number of a text the field holds; nullopt when it does not convert.
std::optional<std::int64_t> IdEntryValue(const std::string& text);

} // namespace kvr
