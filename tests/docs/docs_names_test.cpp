// The reference documents are written by hand; these checks keep them in step with the
// family table and the stream's sections, so a family or section added to the code fails
// here until the documents describe it.

#include "dlfile/misc_folder.h"
#include "dlfile/stream_layout.h"
#include "project/plc_family.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace kvr;

namespace {

using Row = std::vector<std::string>;

// Only spaces are stripped, not tabs, so a cell of all spaces becomes empty and " `x` " becomes
// "`x`".
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // The kept span runs from the first to the last non-space character, so "  ab " with first 2
    // and last 3 keeps a length of 2.
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Reads the whole document as raw bytes. If it cannot be opened, the failure is recorded and the
// text comes back empty, so later lookups fail on a missing row instead of stopping the run.
std::string ReadDoc(std::string_view name) {
    const std::filesystem::path path = std::filesystem::path(KVR_DOCS_DIR) / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The trimmed cells of every Markdown table row of a document.
std::vector<Row> TableRows(std::string_view docName) {
    const std::string text = ReadDoc(docName);
    std::vector<Row> rows;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        // A last line without a trailing newline ends at the end of the text.
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::string_view line(text.data() + lineStart, lineEnd - lineStart);
        // Only lines that start with a bar in the first column count as rows. Header separators
        // such as |---|---| are collected too, but their dash cells never equal a value looked
        // for.
        if (!line.empty() && line.front() == '|') {
            Row cells;
            // A cell is the text between two bars, starting after the leading one, so "| a | b |"
            // gives {"a", "b"}. Text after the last bar is dropped, so a row without a closing bar
            // loses its last cell.
            for (std::size_t at = 1, bar; (bar = line.find('|', at)) != std::string_view::npos;
                 at = bar + 1)
                cells.push_back(Trim(line.substr(at, bar - at)));
            rows.push_back(std::move(cells));
        }
        // Steps past the newline; after the last line this is the text size plus one, which ends
        // the loop.
        lineStart = lineEnd + 1;
    }
    return rows;
}

// The first row whose cell in column reads text exactly.
const Row* FindRow(const std::vector<Row>& rows, std::size_t column, const std::string& text) {
    // Rows too short to have the column are passed over rather than indexed.
    for (const Row& row : rows)
        if (row.size() > column && row[column] == text)
            return &row;
    return nullptr;
}

// The documents write keywords and keys as code spans, so lookups compare against the backticked
// form.
std::string Code(std::string_view text) {
    return "`" + std::string(text) + "`";
}

// K40 is tested first, so a family that also passed the classic test would still count as
// K40/Lark.
std::string GroupOf(std::int32_t family) {
    if (IsK40Family(family))
        return "K40/Lark";
    return IsClassicFamily(family) ? "classic" : "enhanced";
}

} // namespace

// Expects the row to have exactly five cells: keyword, value, list text, group and MISC folder.
// Families with an empty keyword need no row, and the list text is compared only when the family
// has one.
TEST(DesignJsonDoc, ListsEveryFamilyKeywordWithItsValueGroupAndMiscFolder) {
    const std::vector<Row> rows = TableRows("design-json.md");
    for (const FamilyInfo& family : FamilyTable()) {
        if (family.keyword.empty())
            continue;
        SCOPED_TRACE(std::string(family.keyword));
        const Row* row = FindRow(rows, 0, Code(family.keyword));
        ASSERT_NE(row, nullptr) << "no row for the keyword in the family keyword table";
        ASSERT_EQ(row->size(), 5u);
        EXPECT_EQ((*row)[1], std::to_string(family.value));
        if (!family.listText.empty()) {
            EXPECT_EQ((*row)[2], family.listText);
        }
        EXPECT_EQ((*row)[3], GroupOf(family.value));
        const std::string_view folder = MiscFolderOf(family.value).folder;
        // A family with no MISC folder must say the literal word none in its row.
        EXPECT_EQ((*row)[4], folder.empty() ? std::string("none") : Code(folder));
    }
}

// Any three-cell row of format.md matches if its value and group agree. The loop keeps the last
// match, so a later table of the same shape can take the place of the family table.
TEST(FormatDoc, ListsEveryFamilyValueWithItsGroup) {
    const std::vector<Row> rows = TableRows("format.md");
    for (const FamilyInfo& family : FamilyTable()) {
        SCOPED_TRACE(std::string(family.member));
        // The family table is the one whose rows have three cells: value, family, group.
        const Row* row = nullptr;
        for (const Row& candidate : rows)
            if (candidate.size() == 3 && candidate[0] == std::to_string(family.value) &&
                candidate[2] == GroupOf(family.value))
                row = &candidate;
        ASSERT_NE(row, nullptr) << "no row with the value and group " << GroupOf(family.value);
        if (!family.listText.empty()) {
            EXPECT_EQ((*row)[1], family.listText);
        }
    }
}

// The sections table holds the name in column 0 and the backticked key in column 1, and the row is
// found by key.
TEST(FormatDoc, NamesEverySectionWithTheNameAndKeyTheProgramUses) {
    const std::vector<Row> rows = TableRows("format.md");
    for (const StreamSectionInfo& section : kStreamSections) {
        SCOPED_TRACE(std::string(section.key));
        const Row* row = FindRow(rows, 1, Code(section.key));
        ASSERT_NE(row, nullptr) << "no row for the section in the sections table";
        EXPECT_EQ((*row)[0], section.name);
    }
}

// A plain substring search of the whole text, so the key may appear anywhere in the document, not
// only in a table.
TEST(DesignJsonDoc, NamesEverySectionKey) {
    const std::string text = ReadDoc("design-json.md");
    for (const StreamSectionInfo& section : kStreamSections) {
        const std::string key = Code(section.key);
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
}
