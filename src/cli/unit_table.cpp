#include "unit_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>

namespace kvr::cli {

namespace {

constexpr std::size_t kMaxNameLength = 100;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> cells;
    while (true) {
        const std::size_t comma = line.find(',');
        cells.push_back(Trim(line.substr(0, comma)));
        if (comma == std::string_view::npos)
            return cells;
        line.remove_prefix(comma + 1);
    }
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.' || name.front() == '-')
        return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

std::optional<std::uint32_t> ParseId(std::string_view text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace

Result<std::vector<UnitRow>> ParseUnitTable(std::string_view text, const std::string& source) {
    std::vector<UnitRow> rows;
    std::map<std::string, std::size_t> rowOfName;
    std::size_t lineNo = 0;
    bool header = true;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        if (header) {
            header = false;
            continue;
        }
        if (Trim(line).empty())
            continue;
        UnitRow row;
        row.row = rows.size() + 1;
        row.line = lineNo;
        const auto at = [&](std::size_t column, const std::string& what) {
            return MakeError(ErrorCode::InvalidArgument, source + " row " +
                                                             std::to_string(row.row) + " (line " +
                                                             std::to_string(lineNo) + "), column " +
                                                             std::to_string(column) + ": " + what);
        };
        const auto cells = Split(line);
        row.name = std::string(cells[0]);
        if (!IsSafeName(row.name))
            return at(1, "\"" + row.name +
                             "\" is not a safe file name (1 to 100 letters, digits, \".\", "
                             "\"_\" or \"-\", not starting with \".\" or \"-\")");
        const auto [it, added] = rowOfName.emplace(Lower(row.name), row.row);
        if (!added)
            return at(1, "the unit name \"" + row.name + "\" is already used by row " +
                             std::to_string(it->second));
        for (std::size_t c = 1; c < cells.size(); ++c) {
            if (cells[c].empty())
                continue;
            const auto id = ParseId(cells[c]);
            if (!id)
                return at(c + 1, "\"" + std::string(cells[c]) +
                                     "\" is not a PLC unique ID (a whole number 0 to "
                                     "4294967295)");
            if (std::find(row.ids.begin(), row.ids.end(), *id) != row.ids.end())
                return at(c + 1, "the ID " + std::to_string(*id) + " is already in this row");
            row.ids.push_back(*id);
        }
        if (row.ids.empty())
            return at(2, "no PLC unique ID; each unit needs at least one");
        rows.push_back(std::move(row));
    }
    if (header)
        return MakeError(ErrorCode::InvalidArgument, source + ": empty (it needs a header line "
                                                              "and one row per unit)");
    if (rows.empty())
        return MakeError(ErrorCode::InvalidArgument,
                         source + ": no unit rows after the header line");
    return rows;
}

Result<RowRange> ParseRowRange(std::string_view text, std::size_t count) {
    if (text.empty())
        return RowRange{1, count};
    const auto bad = [&](const std::string& why) {
        return MakeError(ErrorCode::InvalidArgument, "--rows " + std::string(text) + ": " + why);
    };
    const std::size_t dash = text.find('-');
    const auto number = [](std::string_view s) -> std::optional<std::size_t> {
        std::size_t v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (s.empty() || ec != std::errc() || end != s.data() + s.size())
            return std::nullopt;
        return v;
    };
    const auto first = number(text.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : number(text.substr(dash + 1));
    if (!first || !last)
        return bad("give rows as A-B or A (numbers, the first row after the header is 1)");
    if (*first < 1 || *first > *last)
        return bad("the range is empty or starts before row 1");
    if (*last > count)
        return bad("the table has " + std::to_string(count) + " rows");
    return RowRange{*first, *last};
}

} // namespace kvr::cli
