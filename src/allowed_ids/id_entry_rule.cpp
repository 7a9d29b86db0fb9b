/*
 * Turns what is typed into the ID field into a number. IdEntryValue gives the leading decimal,
 * nullopt for digits too long to convert, and 0 for text with no number; ApplyIdEntryRule refuses
 * nullopt or values above kLargestPlcId and rewrites the rest in plain decimal.
 */
#include "id_entry_rule.h"

#include "base/text.h"
#include "project/allowed_id_list.h"

namespace kvr {
namespace {

bool StartsWithNumber(const std::string& text) {
    // Skips spaces and tabs, then at most one sign, before looking for a digit.
    std::size_t i = text.find_first_not_of(" \t");
    if (i != std::string::npos && (text[i] == '+' || text[i] == '-'))
        ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

} // namespace

std::optional<std::int64_t> IdEntryValue(const std::string& text) {
    if (const auto value = LeadingDecimal(text))
        return value;
    if (StartsWithNumber(text))
        return std::nullopt; // digits, but too many to convert
    return 0;
}

IdEntry ApplyIdEntryRule(const std::string& text) {
    if (text.empty())
        return {true, {}};
    const auto value = IdEntryValue(text);
    if (!value || *value > kLargestPlcId)
        return {false, {}};
    return {true, std::to_string(*value)};
}

} // namespace kvr
