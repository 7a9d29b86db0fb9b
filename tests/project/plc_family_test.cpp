#include "project/plc_family.h"

#include <gtest/gtest.h>

using namespace kvr;

TEST(FamilyTable, ListPositionsCarryTheFamilyValues) {
    std::vector<int> values;
    for (const auto& e : FamilyListEntries())
        values.push_back(e.value);
    EXPECT_EQ(values, (std::vector<int>{0, 7, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 16}));
    EXPECT_EQ(FamilyListEntries()[4].listText, "Q870, Q860, Q690-Color");
    EXPECT_EQ(FamilyListEntries()[1].listText, "NX-RM1");
}

struct KeywordCase {
    const char* keyword;
    int family; // -1: not a keyword
};

class KeywordTest : public ::testing::TestWithParam<KeywordCase> {};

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
        int groups = IsK40Family(v) + IsClassicFamily(v) + IsEnhancedFamily(v);
        EXPECT_EQ(groups, 1) << v;
        const std::string_view editor = EditorNameOf(v);
        if (IsClassicFamily(v)) {
            EXPECT_EQ(editor, "frmQ6XX_21X");
        } else if (IsEnhancedFamily(v)) {
            EXPECT_TRUE(editor == "frmDluClr" || editor == "frmDluBW") << v;
        }
    }
    EXPECT_EQ(EditorNameOf(5), "frmDluBW");
    EXPECT_EQ(EditorNameOf(10), "frmDluBW");
    EXPECT_EQ(EditorNameOf(15), "frmDluClr");
    for (int v : {-1, 17, 255}) {
        EXPECT_FALSE(IsValidFamily(v));
        EXPECT_FALSE(IsEnhancedFamily(v));
        EXPECT_EQ(EditorNameOf(v), "");
    }
}
