/*
 * Tests the Ethernet favorites text: a header line, then one tab-separated name, host and port
 * line per entry. The text formats and parses back unchanged, and errors name the bad line or
 * field.
 */
#include "comm/favorites_file.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

TEST(FavoritesFile, RoundTripsItsEntriesInOrder) {
    const std::vector<Favorite> list = {{"Line 1 PLC", "192.168.0.10", 20256},
                                        {"Pump house", "pump.example", 502}};
    const std::string text = FormatFavorites(list);
    EXPECT_EQ(text, "KorComGui2 Ethernet Favorites 1\nLine 1 PLC\t192.168.0.10\t20256\n"
                    "Pump house\tpump.example\t502\n");
    auto parsed = ParseFavorites(text);
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(*parsed, list);

    // Text with no header at all parses as an empty list; CRLF endings and a trailing blank line
    // are accepted.
    auto empty = ParseFavorites("");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    auto crlf = ParseFavorites("KorComGui2 Ethernet Favorites 1\r\nA\th\t1\r\n\r\n");
    ASSERT_TRUE(crlf) << crlf.error().message;
    EXPECT_EQ(crlf->size(), 1u);
}

struct BadFile {
    const char* text;
    const char* expectedInMessage;
};
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.expectedInMessage;
}

class RefusesBrokenFavorites : public ::testing::TestWithParam<BadFile> {};

TEST_P(RefusesBrokenFavorites, NamesTheLine) {
    auto parsed = ParseFavorites(GetParam().text);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().message.find(GetParam().expectedInMessage), std::string::npos)
        << parsed.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusesBrokenFavorites,
    ::testing::Values(BadFile{"\x01\x02\x03", "Line 1"},
                      BadFile{"KorComGui2 Ethernet Favorites 1\nA\th\n", "Line 2"},
                      BadFile{"KorComGui2 Ethernet Favorites 1\nA\th\t1\nB\th\t70000\n", "Line 3"},
                      BadFile{"KorComGui2 Ethernet Favorites 1\nA\th\t0\n", "1 to 65535"},
                      BadFile{"KorComGui2 Ethernet Favorites 1\n\th\t1\n", "name"},
                      BadFile{"KorComGui2 Ethernet Favorites 1\nA\t999.1.1\t1\n", "\"999.1.1\""}),
    [](const auto& tc) { return "case" + std::to_string(tc.index); });

// A true result marks a problem: an empty name, a tab in the name, a space in the host and a zero
// port each count.
TEST(FavoritesFile, EntryProblems) {
    EXPECT_FALSE(FavoriteProblem({"PLC", "10.0.0.1", 1}));
    EXPECT_TRUE(FavoriteProblem({"", "10.0.0.1", 1}));
    EXPECT_TRUE(FavoriteProblem({"a\tb", "10.0.0.1", 1}));
    EXPECT_TRUE(FavoriteProblem({"PLC", "10.0.0.1 x", 1}));
    EXPECT_TRUE(FavoriteProblem({"PLC", "10.0.0.1", 0}));
}

} // namespace
} // namespace kvr
