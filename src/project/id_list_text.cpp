/*
 * Turns typed and pasted text into PLC IDs and reports what it cannot take. IdEntryValue reads a
 * leading number, and ApplyIdEntryRule decides what an entry field keeps. WholeIdValue accepts
 * only digit-only text that this rule keeps. ReadIdList splits a list into fields, passes each
 * through WholeIdValue and records the rejects, which DescribeIdListProblems words as one message.
 */
#include "project/id_list_text.h"

#include "base/text.h"
#include "base/visible_text.h"
#include "project/allowed_id_list.h"

#include <unordered_map>
#include <unordered_set>

namespace kvr {
namespace {

// True for text like " -5x": spaces and tabs are skipped, one optional sign is allowed, then a
// digit must follow.
bool StartsWithNumber(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i != std::string_view::npos && (text[i] == '+' || text[i] == '-'))
        ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// '\r' counts as a separator so "\r\n" line ends leave nothing behind; '\n' is handled apart
// because it also counts lines.
bool IsSeparator(char c) {
    return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r';
}

// Strips quotes only when both ends have one; a field of just two quotes becomes empty, and
// ReadIdList skips it.
std::string_view WithoutQuotes(std::string_view field) {
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        return field.substr(1, field.size() - 2);
    return field;
}

// Values in messages stay short: a whole line pasted by mistake is not repeated in full.
constexpr std::size_t kShownIdBytes = 24;

std::string ProblemLine(const IdListProblem& problem) {
    std::string line =
        "Line " + std::to_string(problem.line) + ": " + QuotedValue(problem.text, kShownIdBytes);
    switch (problem.kind) {
    case IdListProblem::Kind::NotAnId:
        return line + " is not a PLC Unique ID.";
    case IdListProblem::Kind::Repeated:
        return line + " is given again (first on line " + std::to_string(problem.firstLine) + ").";
    case IdListProblem::Kind::AlreadyListed:
        return line + " is already in the list.";
    }
    return line;
}

} // namespace

std::optional<std::int64_t> IdEntryValue(std::string_view text) {
    if (const auto value = LeadingDecimal(text))
        return value;
    if (StartsWithNumber(text))
        return std::nullopt; // digits, but too many to convert
    return 0;
}

// Empty text is accepted and stays empty; std::to_string writes no leading zeros, so "007" is kept
// as "7".
IdEntry ApplyIdEntryRule(std::string_view text) {
    if (text.empty())
        return {true, {}};
    const auto value = IdEntryValue(text);
    if (!value || *value > kLargestPlcId)
        return {false, {}};
    return {true, std::to_string(*value)};
}

// The digit-only test refuses signs, spaces and empty text, so "12a" fails here though the entry
// field would keep "12".
std::optional<std::uint32_t> WholeIdValue(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    if (!ApplyIdEntryRule(text).accepted)
        return std::nullopt;
    return static_cast<std::uint32_t>(IdEntryValue(text).value_or(0));
}

IdListReading ReadIdList(std::string_view text, const std::vector<std::uint32_t>& listed) {
    if (text.starts_with("\xEF\xBB\xBF")) // a byte order mark some editors write first
        text.remove_prefix(3);
    const std::unordered_set<std::uint32_t> before(listed.begin(), listed.end());
    std::unordered_map<std::uint32_t, std::size_t> seenOnLine;
    IdListReading reading;
    std::size_t line = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n') {
            ++line;
            ++at;
            continue;
        }
        if (IsSeparator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && text[end] != '\n' && !IsSeparator(text[end]))
            ++end;
        const std::string_view field = WithoutQuotes(text.substr(at, end - at));
        at = end;
        if (field.empty())
            continue;
        const auto id = WholeIdValue(field);
        if (!id) {
            reading.problems.push_back({IdListProblem::Kind::NotAnId, line, std::string(field)});
            continue;
        }
        if (before.contains(*id)) {
            reading.problems.push_back(
                {IdListProblem::Kind::AlreadyListed, line, std::string(field)});
            continue;
        }
        const auto [first, isNew] = seenOnLine.try_emplace(*id, line);
        if (!isNew) {
            reading.problems.push_back(
                {IdListProblem::Kind::Repeated, line, std::string(field), first->second});
            continue;
        }
        reading.ids.push_back(*id);
    }
    return reading;
}

std::string DescribeIdListProblems(const std::vector<IdListProblem>& problems,
                                   std::size_t maxShown) {
    std::string text = "No ID was added, because of these values:";
    bool notAnId = false;
    for (std::size_t i = 0; i < problems.size(); ++i) {
        // Looks at every problem, shown or not, so the whole-number hint can follow a NotAnId
        // problem that is not shown; 25 problems with maxShown 20 end with "... and 5 more."
        notAnId = notAnId || problems[i].kind == IdListProblem::Kind::NotAnId;
        if (i < maxShown)
            text += "\n" + ProblemLine(problems[i]);
    }
    if (problems.size() > maxShown)
        text += "\n... and " + std::to_string(problems.size() - maxShown) + " more.";
    if (notAnId)
        text += "\n\nA PLC Unique ID is a whole number from 0 to " + std::to_string(kLargestPlcId) +
                ".";
    return text;
}

} // namespace kvr
