// The table of units read in-process: which first lines are headers, which names are
// close to Windows device names without being one, and rows far longer than any plant's.

#include "cli/unit_table.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kvr::test {
namespace {

using cli::ParseUnitTable;

TEST(UnitsTable, AnyFirstLineThatIsNotAUnitRowIsTheHeader) {
    const char* headers[] = {
        "unit,id,id",  "Name,PLC ID", "\xEF\xBB\xBFunit,id", "unit",  "Press-01",     "Press-01,",
        "Press-01,1x", "Press 01,1",  ".hidden,1",           "a,1,b", "a,4294967296", "unit;id",
    };
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        const auto rows = ParseUnitTable(std::string(header) + "\r\nPress-01,7\n", "t.csv");
        ASSERT_TRUE(rows) << rows.error().message;
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ((*rows)[0].row, 1u);
        EXPECT_EQ((*rows)[0].line, 2u);
        EXPECT_EQ((*rows)[0].name, "Press-01");
    }
}

TEST(UnitsTable, NamesCloseToDeviceNamesAreAccepted) {
    const char* names[] = {"CONSOLE", "COM10", "com", "Com1x", "LPT", "NULL.txt", "AUXILIARY.1",
                           "x.con", "Press.1.",
                           // only the part before the first dot counts
                           "prn-2.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto rows = ParseUnitTable(std::string("u,id\n") + name + ",1\n", "t.csv");
        const bool trailingDot = std::string_view(name).ends_with('.');
        EXPECT_EQ(static_cast<bool>(rows), !trailingDot);
    }
    const char* devices[] = {"nul.tar.gz", "AUX", "pRn", "COM0", "LPT1.x"};
    for (const char* name : devices) {
        SCOPED_TRACE(name);
        const auto rows = ParseUnitTable(std::string("u,id\n") + name + ",1\n", "t.csv");
        ASSERT_FALSE(rows);
        EXPECT_NE(rows.error().message.find("is a device name on Windows"), std::string::npos)
            << rows.error().message;
    }
}

// A row of a million IDs: every ID kept in order, and a repeat at its end found with the
// column of its first use.
TEST(UnitsTable, AMillionIdRowKeepsItsIdsAndFindsARepeat) {
    constexpr std::uint32_t kIds = 1'000'000;
    std::string table = "unit,ids\nbig";
    for (std::uint32_t i = 0; i < kIds; ++i)
        table += "," + std::to_string(i * 4099u);
    const auto rows = ParseUnitTable(table + "\n", "t.csv");
    ASSERT_TRUE(rows) << rows.error().message;
    std::vector<std::uint32_t> expected(kIds);
    std::iota(expected.begin(), expected.end(), 0u);
    for (auto& id : expected)
        id *= 4099u;
    EXPECT_EQ((*rows)[0].ids, expected);

    const auto repeated = ParseUnitTable(table + ",2049500\n", "t.csv");
    ASSERT_FALSE(repeated);
    EXPECT_NE(repeated.error().message.find("row 1 (line 2), column 1000002: the ID 2049500 is "
                                            "already in this row (column 502)"),
              std::string::npos)
        << repeated.error().message;
}

} // namespace
} // namespace kvr::test
