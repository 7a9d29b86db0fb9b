/*
 * Parses a batch's unit table, a comma-separated text whose first line is a header and whose later
 * non-blank lines each hold a unit name and its PLC unique IDs. It also parses the --rows range
 * that picks some of those rows. Names must be usable as file names on Linux and Windows and must
 * be unique ignoring case. IDs must be whole numbers, unique within their row, with at least one
 * per row. Row errors name the source, the row number, the line and the 1-based column.
 */
#include "unit_table.h"

#include "project/id_list_text.h"

#include "base/visible_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <unordered_map>

namespace kvr::cli {

namespace {

constexpr std::size_t kMaxNameLength = 100;

// Strips spaces and tabs at both ends and carriage returns at the end, so CRLF lines and padded
// cells read as their plain text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Every comma splits and quotes have no meaning: "a,,b" gives three cells with an empty middle
// one, and a line without a comma gives one cell.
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

// For example, "unit-1.a" passes, while ".x", "-x", "a b" and a 101-character name fail.
bool IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.' || name.front() == '-')
        return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

// Windows opens a device instead of a file for these names, whatever follows the first dot
// ("con.txt" too); the files travel to Windows PCs.
bool IsWindowsDeviceName(std::string_view name) {
    // The stem is everything before the first dot, lower-cased: "Com3.log" gives "com3", a device
    // name, while "console" is not one.
    const std::string stem = Lower(name.substr(0, name.find('.')));
    static constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};
    if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end())
        return true;
    // COM and LPT count only with exactly one digit after them, so "com10" is allowed.
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
           std::isdigit(static_cast<unsigned char>(stem[3]));
}

// An ID cell is read as the designer's ID field reads a whole value.
std::optional<std::uint32_t> ParseId(std::string_view text) {
    return WholeIdValue(text);
}

// A first line that is a unit name followed only by IDs is a row whose header was left out;
// taking it as the header would drop that unit without a word.
bool ReadsLikeAUnitRow(std::string_view line) {
    if (line.starts_with("\xEF\xBB\xBF")) // a spreadsheet's byte-order mark
        line.remove_prefix(3);
    const auto cells = Split(line);
    if (cells.size() < 2 || !IsSafeName(cells[0]))
        return false;
    // Empty cells are skipped, but at least one ID is needed: "a1,5" reads as a row, while
    // "unit,id" does not, because "id" is no ID.
    bool anyId = false;
    for (std::size_t c = 1; c < cells.size(); ++c) {
        if (cells[c].empty())
            continue;
        if (!ParseId(cells[c]))
            return false;
        anyId = true;
    }
    return anyId;
}

} // namespace

Result<std::vector<UnitRow>> ParseUnitTable(std::string_view text, const std::string& source) {
    const std::string shownSource = VisibleText(source);
    std::vector<UnitRow> rows;
    std::map<std::string, std::size_t> rowOfName;
    // The column of each ID of the row being read; kept to reuse its memory.
    std::unordered_map<std::uint32_t, std::size_t> columnOfId;
    std::size_t lineNo = 0;
    bool header = true;
    // Text ending in '\n' yields no extra empty line, because the loop stops once nothing is left.
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        // On the last line without a newline, nl is npos, so the whole rest is consumed.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        if (header) {
            header = false;
            // Later blank lines are skipped, but a blank first line is an error rather than a
            // header.
            if (Trim(line).empty())
                return MakeError(ErrorCode::InvalidArgument,
                                 shownSource + " line 1: empty; the table starts with its "
                                               "header line (such as unit,id)");
            if (ReadsLikeAUnitRow(line))
                return MakeError(ErrorCode::InvalidArgument,
                                 shownSource + " line 1: " + QuotedValue(Trim(line)) +
                                     " reads like a unit row, not a header; the table starts "
                                     "with its header line (such as unit,id)");
            // The header's cells are not checked or used to name columns; only its presence
            // matters.
            continue;
        }
        // Blank lines do not count as rows, but lineNo still counts them, so messages give the
        // true line.
        if (Trim(line).empty())
            continue;
        UnitRow row;
        // row.row counts accepted unit rows from 1, the numbering --rows uses, while row.line
        // counts every physical line, including the header and blank lines.
        row.row = rows.size() + 1;
        row.line = lineNo;
        const auto at = [&](std::size_t column, const std::string& what) {
            return MakeError(ErrorCode::InvalidArgument, shownSource + " row " +
                                                             std::to_string(row.row) + " (line " +
                                                             std::to_string(lineNo) + "), column " +
                                                             std::to_string(column) + ": " + what);
        };
        const auto cells = Split(line);
        // Split always returns at least one cell, so cells[0] exists even for a line without a
        // comma.
        row.name = std::string(cells[0]);
        if (!IsSafeName(row.name))
            return at(1, QuotedValue(row.name) +
                             " is not a safe file name (1 to 100 letters, digits, \".\", "
                             "\"_\" or \"-\", not starting with \".\" or \"-\")");
        if (IsWindowsDeviceName(row.name))
            return at(1, QuotedValue(row.name) +
                             " is a device name on Windows (CON, PRN, AUX, NUL, COM0 to COM9, "
                             "LPT0 to LPT9, with any extension); choose another name");
        // A trailing dot passes IsSafeName, so "u1." is refused here.
        if (row.name.back() == '.')
            return at(1, QuotedValue(row.name) +
                             " ends in a dot, which Windows drops from file names; choose "
                             "another name");
        // The lower-cased name is the key, so "Unit1" in row 3 collides with "UNIT1" in row 1, and
        // the message names row 1.
        const auto [it, added] = rowOfName.emplace(Lower(row.name), row.row);
        if (!added)
            return at(1, "the unit name " + QuotedValue(row.name) + " is already used by row " +
                             std::to_string(it->second));
        // The map is cleared for each row, so the same ID may appear in different rows.
        columnOfId.clear();
        for (std::size_t c = 1; c < cells.size(); ++c) {
            if (cells[c].empty())
                continue;
            const auto id = ParseId(cells[c]);
            if (!id)
                return at(c + 1, QuotedValue(cells[c]) +
                                     " is not a PLC unique ID (a whole number 0 to "
                                     "4294967295)");
            // Columns are stored 1-based, so a duplicate message can point at the cell that first
            // held the ID.
            const auto [earlier, fresh] = columnOfId.emplace(*id, c + 1);
            if (!fresh)
                return at(c + 1, "the ID " + std::to_string(*id) +
                                     " is already in this row (column " +
                                     std::to_string(earlier->second) + ")");
            row.ids.push_back(*id);
        }
        // A name followed only by empty cells, such as "u1,,", is refused at column 2.
        if (row.ids.empty())
            return at(2, "no PLC unique ID; each unit needs at least one");
        rows.push_back(std::move(row));
    }
    // header is still true only when the loop never ran, that is, when the text was empty.
    if (header)
        return MakeError(ErrorCode::InvalidArgument, shownSource + ": empty (it needs a header "
                                                                   "line and one row per unit)");
    // This is reached when the header is followed only by blank lines.
    if (rows.empty())
        return MakeError(ErrorCode::InvalidArgument,
                         shownSource + ": no unit rows after the header line");
    return rows;
}

// An empty text selects every row, 1 to count; with a count of 0 that gives {1, 0}.
Result<RowRange> ParseRowRange(std::string_view text, std::size_t count) {
    if (text.empty())
        return RowRange{1, count};
    const auto bad = [&](const std::string& why) {
        return MakeError(ErrorCode::InvalidArgument,
                         "--rows " + ShortVisibleText(text) + ": " + why);
    };
    // Only the first dash splits, so "2-3-4" fails because "3-4" is not a number.
    const std::size_t dash = text.find('-');
    const auto number = [](std::string_view s) -> std::optional<std::size_t> {
        std::size_t v = 0;
        // from_chars takes no sign, space or trailing character here, so " 3", "+3" and "3x" fail,
        // and an out-of-range value fails too.
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (s.empty() || ec != std::errc() || end != s.data() + s.size())
            return std::nullopt;
        return v;
    };
    const auto first = number(text.substr(0, dash));
    // Without a dash, "A" means the single row A to A.
    const auto last = dash == std::string_view::npos ? first : number(text.substr(dash + 1));
    if (!first || !last)
        return bad("give rows as A-B or A (numbers, the first row after the header is 1)");
    // With count 10, "3-7" gives {3, 7}; "0-2" and "5-3" fail here, and "4-12" fails on the next
    // check.
    if (*first < 1 || *first > *last)
        return bad("the range is empty or starts before row 1");
    if (*last > count)
        return bad("the table has " + std::to_string(count) + " rows");
    return RowRange{*first, *last};
}

} // namespace kvr::cli
