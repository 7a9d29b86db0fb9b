/*
 * Tests how PLC Unique IDs typed or pasted as text are read. ApplyIdEntryRule filters what an
 * entry box keeps while typing, and WholeIdValue accepts only text that is a complete ID.
 * ReadIdList splits a whole text into IDs plus line-numbered problems, checked against the IDs
 * already listed. DescribeIdListProblems turns those problems into the message shown to the user.
 */
#include "project/id_list_text.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

// The entry rule keeps the leading decimal digits without leading zeros, shows "0" when no digit
// leads, and lets a minus sign through. It refuses only a number above 4294967295.
TEST(IdEntryRule, KeepsAPlainDecimalNumberUpToTheLargestId) {
    struct Case {
        const char* text;
        bool accepted;
        const char* kept;
    };
    for (const Case& c : {Case{"", true, ""}, Case{"0012", true, "12"}, Case{"0", true, "0"},
                          Case{"12abc", true, "12"}, Case{"abc", true, "0"},
                          Case{"4294967295", true, "4294967295"}, Case{"4294967296", false, ""},
                          Case{"99999999999999999999999", false, ""}, Case{"-7", true, "-7"}}) {
        // The kept text is checked only for accepted entries, since a refused entry keeps nothing.
        const IdEntry entry = ApplyIdEntryRule(c.text);
        EXPECT_EQ(entry.accepted, c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(entry.text, c.kept) << c.text;
        }
    }
}

// Unlike the entry rule, this accepts only unsigned digit strings in range, with leading zeros
// allowed. Signs, fractions, trailing letters and the empty string give no value.
TEST(WholeIdValue, TakesOnlyTextTheRuleKeepsWhole) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> id;
    };
    for (const Case& c :
         {Case{"0", 0u}, Case{"0017", 17u}, Case{"4294967295", 4294967295u},
          Case{"4294967296", std::nullopt}, Case{"", std::nullopt}, Case{"12abc", std::nullopt},
          Case{"abc", std::nullopt}, Case{"-7", std::nullopt}, Case{"+7", std::nullopt},
          Case{"1.5", std::nullopt}, Case{"99999999999999999999999", std::nullopt}}) {
        EXPECT_EQ(WholeIdValue(c.text), c.id) << c.text;
    }
}

using Kind = IdListProblem::Kind;

struct ListCase {
    const char* name;
    std::string text;
    std::vector<std::uint32_t> listed;
    std::vector<std::uint32_t> ids;
    std::vector<IdListProblem> problems;
};

// Lets gtest print a case by its name instead of by its raw fields.
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadIdListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ReadIdListTest, FindsTheIdsAndEveryProblemWithItsLine) {
    const ListCase& c = GetParam();
    const IdListReading reading = ReadIdList(c.text, c.listed);
    EXPECT_EQ(reading.ids, c.ids);
    ASSERT_EQ(reading.problems.size(), c.problems.size());
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
        EXPECT_EQ(reading.problems[i].kind, c.problems[i].kind) << i;
        EXPECT_EQ(reading.problems[i].line, c.problems[i].line) << i;
        EXPECT_EQ(reading.problems[i].text, c.problems[i].text) << i;
        EXPECT_EQ(reading.problems[i].firstLine, c.problems[i].firstLine) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadIdListTest,
    ::testing::Values(ListCase{"OnePerLine", "10\n20\r\n30\n", {}, {10, 20, 30}, {}},
                      ListCase{"SeparatedOnOneLine", "10, 20;30 \t40", {}, {10, 20, 30, 40}, {}},
                      ListCase{"QuotedCsvWithEmptyFields",
                               "\xEF\xBB\xBF\"10\",,\"0020\"\n\n,4294967295,\n",
                               {},
                               {10, 20, 4294967295u},
                               {}},
                      ListCase{"NothingButSeparators", " ,\n\r\n;\t", {}, {}, {}},
                      ListCase{"BadValuesNamedWithTheirLines",
                               "1\n12x, 2\n\n-3 4294967296\nPLC ID",
                               {},
                               {1, 2},
                               {{Kind::NotAnId, 2, "12x"},
                                {Kind::NotAnId, 4, "-3"},
                                {Kind::NotAnId, 4, "4294967296"},
                                {Kind::NotAnId, 5, "PLC"},
                                {Kind::NotAnId, 5, "ID"}}},
                      ListCase{"RepeatsInTheTextAndIdsAlreadyListed",
                               "5\n7\n05, 9\n7\n",
                               {9, 1},
                               {5, 7},
                               {{Kind::Repeated, 3, "05", 1},
                                {Kind::AlreadyListed, 3, "9"},
                                {Kind::Repeated, 4, "7", 2}}}),
    [](const ::testing::TestParamInfo<ListCase>& param) { return std::string(param.param.name); });

// With a limit of 3, the first three problems are listed and the rest are summarised as a count.
// The closing sentence on the ID range appears because a NotAnId problem is present.
TEST(DescribeIdListProblems, NamesEachValueWithItsLineAndHowManyMore) {
    const std::vector<IdListProblem> problems{{Kind::NotAnId, 2, "12x"},
                                              {Kind::Repeated, 4, "7", 1},
                                              {Kind::AlreadyListed, 5, "9"},
                                              {Kind::NotAnId, 6, std::string(40, '8')}};
    EXPECT_EQ(DescribeIdListProblems(problems, 3),
              "No ID was added, because of these values:\n"
              "Line 2: \"12x\" is not a PLC Unique ID.\n"
              "Line 4: \"7\" is given again (first on line 1).\n"
              "Line 5: \"9\" is already in the list.\n"
              "... and 1 more.\n"
              "\n"
              "A PLC Unique ID is a whole number from 0 to 4294967295.");
    // A long value is shortened; without a bad value the range is not explained.
    EXPECT_NE(DescribeIdListProblems(problems).find("888... (40 bytes)"), std::string::npos);
    // A single repeat gets neither a summary count nor the range explanation.
    EXPECT_EQ(DescribeIdListProblems({problems[1]}),
              "No ID was added, because of these values:\n"
              "Line 4: \"7\" is given again (first on line 1).");
}

} // namespace
} // namespace kvr
