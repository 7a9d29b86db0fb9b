#pragma once
// The table of units for one-file-per-unit makes: a CSV file with a header line, then per
// row a unit name and one or more PLC unique IDs.

#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvr::cli {

struct UnitRow {
    std::size_t row = 0;  // 1 for the first row after the header
    std::size_t line = 0; // line of the file
    std::string name;     // the file is <name>.ZDC
    std::vector<std::uint32_t> ids;
};

// Every row, checked before anything is made. InvalidArgument naming the file, row, line
// and column for: a name that is not a safe file name (letters, digits, ".", "_", "-"; not
// starting with "." or "-"; at most 100 characters), a device name of Windows ("CON",
// "com1.txt"), a name ending in a dot, a name used twice (case ignored), an ID that is not
// a whole number 0 to 4294967295, an ID twice in a row, a row without IDs. The first line
// is the header: refused when it is empty or reads like a unit row (a safe name and IDs).
// Blank lines are skipped; empty ID cells (padding of spreadsheets) are ignored. Cell text
// in messages is quoted visibly and cut short.
Result<std::vector<UnitRow>> ParseUnitTable(std::string_view text, const std::string& source);

// "A-B" or "A": rows A to B of count rows (1-based, inclusive). Empty: all rows.
struct RowRange {
    std::size_t first = 1;
    std::size_t last = 0;
};
Result<RowRange> ParseRowRange(std::string_view text, std::size_t count);

} // namespace kvr::cli
