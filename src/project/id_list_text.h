#pragma once
// PLC unique IDs as people type, paste and keep them in text files. One rule decides what
// an ID is, for the designer's entry field, its pasted and imported lists, and zdc.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvr {

struct IdEntry {
    bool accepted = false; // false: the previous text comes back
    std::string text;      // the plain decimal form when accepted; empty stays empty
};

// The leading decimal number of text (0 when there is none), leading zeros and anything
// after the number dropped. Refused above the largest ID or when too long to convert.
IdEntry ApplyIdEntryRule(std::string_view text);

// The leading decimal number of a text the field holds; nullopt when it does not convert.
std::optional<std::int64_t> IdEntryValue(std::string_view text);

// The ID a whole text stands for: what the entry rule keeps of it, when it keeps all of
// it but leading zeros. nullopt for a sign, anything beside the digits, no digit at all,
// or a value above the largest ID.
std::optional<std::uint32_t> WholeIdValue(std::string_view text);

struct IdListProblem {
    enum class Kind {
        NotAnId,       // text is no whole ID
        Repeated,      // the ID came earlier in the same text, on firstLine
        AlreadyListed, // the ID is in the list the text is added to
    };
    Kind kind;
    std::size_t line; // 1 for the first line of the text
    std::string text; // as written, without the quotes around it
    std::size_t firstLine = 0;
};

struct IdListReading {
    std::vector<std::uint32_t> ids; // in the order of the text, each once
    std::vector<IdListProblem> problems;
};

// Reads the IDs of a text to be added to listed: one per line, or separated by commas,
// semicolons, spaces or tabs, each perhaps in double quotes as spreadsheets write them.
// Empty fields are skipped; every value that is no whole ID or repeats one is a problem.
IdListReading ReadIdList(std::string_view text, const std::vector<std::uint32_t>& listed);

// One message naming each problem with its line, the first maxShown of them and how many
// more there are.
std::string DescribeIdListProblems(const std::vector<IdListProblem>& problems,
                                   std::size_t maxShown = 20);

} // namespace kvr
