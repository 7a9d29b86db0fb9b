/*
 * Pins the PLC family table: each family's stored value, member name, command-line keyword,
 * position in the family list, list text and editor. It also checks that the list skips families
 * without a position and that keywords are found case-insensitively. Finally it checks that the
 * K40, classic and enhanced groups split the known families with no overlap.
 */
#include "project/plc_family.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace kvr;

// One row of the fixed table; a position of -1 goes with the two families absent from the list.
struct FamilyRow {
    int value;
    const char* member;
    const char* keyword;
    int position;
    const char* text;
    const char* editor;
};

// The family table as the file format and the command line fix it, row by row: a family
// moved to another position, or two at one, changes what a stored value opens as.
constexpr FamilyRow kFixedFamilies[] = {
    {0, "ePT_K40_LARK", "K40_LARK", 0, "K40, K41, Lark", "frmK40_Lark"},
    {1, "ePT_Q210_12", "", -1, "", "frmQ6XX_21X"},
    {2, "ePT_Q210", "Q210", 2, "Q210-22", "frmQ6XX_21X"},
    {3, "ePT_Q6XX", "Q6XX", 3, "Q630, Q660, Q680, Q690, Q635", "frmQ6XX_21X"},
    {4, "ePT_Q870", "Q870", 4, "Q870, Q860, Q690-Color", "frmDluClr"},
    {5, "ePT_Q315", "Q315", 5, "Q315-33", "frmDluBW"},
    {6, "ePT_Q455", "Q455", 6, "Q455-35", "frmDluClr"},
    {7, "ePT_NXRM", "NXRM", 1, "NX-RM1", "frmQ6XX_21X"},
    {8, "ePT_Q1150", "Q1150", 7, "Q1150", "frmDluClr"},
    {9, "ePT_Q1320", "Q1320", 8, "Q1320", "frmDluClr"},
    {10, "ePT_NXF_RM15", "NXF_RM15", 9, "NXF-RM15", "frmDluBW"},
    {11, "ePT_LB36", "LB36", 10, "LB36-J", "frmDluClr"},
    {12, "ePT_LB44", "LB44", 11, "LB44-J", "frmDluClr"},
    {13, "ePT_Q475", "Q475", 12, "Q475-J", "frmDluClr"},
    {14, "ePT_LB72", "LB72", 13, "LB72-J", "frmDluClr"},
    {15, "ePT_LB72_OEM", "LB72-OEM", -1, "", "frmDluClr"},
    {16, "ePT_Q900", "Q900", 14, "Q900-D24BJ", "frmDluClr"},
};

TEST(FamilyTable, EveryRowIsTheFixedOne) {
    const auto& table = FamilyTable();
    ASSERT_EQ(table.size(), std::size(kFixedFamilies));
    for (const FamilyRow& row : kFixedFamilies) {
        SCOPED_TRACE(row.member);
        // Rows are found by indexing with the value, so the table must be ordered by family value.
        const FamilyInfo& info = table[static_cast<std::size_t>(row.value)];
        EXPECT_EQ(info.value, row.value);
        EXPECT_EQ(info.member, row.member);
        EXPECT_EQ(info.keyword, row.keyword);
        EXPECT_EQ(info.listPosition, row.position);
        EXPECT_EQ(info.listText, row.text);
        EXPECT_EQ(info.editorName, row.editor);
    }
}

// The list follows list position, not family value: family 7 sits at position 1, and families 1
// and 15, whose position is -1, are absent.
TEST(FamilyTable, ListPositionsCarryTheFamilyValues) {
    std::vector<int> values, positions;
    for (const auto& e : FamilyListEntries()) {
        values.push_back(e.value);
        positions.push_back(e.listPosition);
    }
    EXPECT_EQ(values, (std::vector<int>{0, 7, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 16}));
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

struct KeywordCase {
    const char* keyword;
    int family; // -1: not a keyword
};

class KeywordTest : public ::testing::TestWithParam<KeywordCase> {};

// Lower-case keywords match, but the prefix Q87 does not. List texts such as NXF-RM15 or LB36-J
// are not keywords; only the keyword column counts, which is why LB72-OEM is found with its
// hyphen.
TEST_P(KeywordTest, LooksUpUpperCasedWholeKeyword) {
    auto family = FamilyFromKeyword(GetParam().keyword);
    if (GetParam().family < 0)
        EXPECT_FALSE(family.has_value());
    else
        EXPECT_EQ(family, GetParam().family);
}

INSTANTIATE_TEST_SUITE_P(Keywords, KeywordTest,
                         ::testing::Values(KeywordCase{"Q870", 4}, KeywordCase{"q870", 4},
                                           KeywordCase{"q315", 5}, KeywordCase{"NXF_RM15", 10},
                                           KeywordCase{"LB72-OEM", 15}, KeywordCase{"K40_lark", 0},
                                           KeywordCase{"Q900", 16}, KeywordCase{"NXF-RM15", -1},
                                           KeywordCase{"LB36-J", -1}, KeywordCase{"Q999", -1},
                                           KeywordCase{"", -1}, KeywordCase{"Q87", -1}));

TEST(FamilyGroups, PartitionTheTable) {
    for (int v = 0; v < kFamilyCount; ++v) {
        // Summing the three bools counts the groups a family belongs to, and every family must be
        // in exactly one.
        int groups = IsK40Family(v) + IsClassicFamily(v) + IsEnhancedFamily(v);
        EXPECT_EQ(groups, 1) << v;
        const std::string_view editor = EditorNameOf(v);
        // Classic families all open the Q6XX/21X editor, and enhanced ones open one of the two Dlu
        // editors; K40 is not checked here.
        if (IsClassicFamily(v)) {
            EXPECT_EQ(editor, "frmQ6XX_21X");
        } else if (IsEnhancedFamily(v)) {
            EXPECT_TRUE(editor == "frmDluClr" || editor == "frmDluBW") << v;
        }
    }
    // Families 5 and 10 share the monochrome editor, while family 15 opens the colour one.
    EXPECT_EQ(EditorNameOf(5), "frmDluBW");
    EXPECT_EQ(EditorNameOf(10), "frmDluBW");
    EXPECT_EQ(EditorNameOf(15), "frmDluClr");
    // Values outside 0 to 16 are neither valid nor enhanced, and they have no editor name.
    for (int v : {-1, 17, 255}) {
        EXPECT_FALSE(IsValidFamily(v));
        EXPECT_FALSE(IsEnhancedFamily(v));
        EXPECT_EQ(EditorNameOf(v), "");
    }
}
