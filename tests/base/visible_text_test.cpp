/*
 * Checks how texts are shown. VisibleText writes each control (C0, DEL, C1) and each byte outside
 * well-formed UTF-8 as \xHH, and keeps valid characters as they are. JsonSafeText keeps controls
 * and valid characters and escapes only the malformed bytes. ShortVisibleText shortens a long
 * value to one line ending in its byte count, cutting only between characters.
 */
#include "base/visible_text.h"

#include <gtest/gtest.h>

using namespace kvr;

// One input with its expected VisibleText and JsonSafeText results. The input and json fields are
// std::string so that the NUL case keeps its embedded zero byte, where a const char* would end.
struct ShownCase {
    std::string input;
    const char* visible;
    std::string json;
};

class VisibleTextTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(VisibleTextTest, ShowsControlsAndForeignBytesVisibly) {
    const ShownCase& c = GetParam();
    EXPECT_EQ(VisibleText(c.input), c.visible);
    EXPECT_EQ(JsonSafeText(c.input), c.json);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VisibleTextTest,
    ::testing::Values(
        ShownCase{"plain C:\\PLC\\os.bin", "plain C:\\PLC\\os.bin", "plain C:\\PLC\\os.bin"},
        // a terminal escape and a line feed inside a name
        ShownCase{"a\x1b[2Jb\nc\rd\te", "a\\x1B[2Jb\\x0Ac\\x0Dd\\x09e", "a\x1b[2Jb\nc\rd\te"},
        ShownCase{"del\x7f", "del\\x7F", "del\x7f"},
        // C1 controls are controls too (U+009B starts an escape on some terminals)
        ShownCase{"x\xc2\x9b"
                  "1m",
                  "x\\xC2\\x9B1m",
                  "x\xc2\x9b"
                  "1m"},
        ShownCase{"Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x94\x91",
                  "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x94\x91",
                  "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x94\x91"},
        // Windows-1252 bytes of a Linux file name, an overlong form, a surrogate, a cut
        // character
        ShownCase{"caf\xe9.ZDC", "caf\\xE9.ZDC", "caf\\xE9.ZDC"},
        ShownCase{"\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF"},
        ShownCase{"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
        ShownCase{"end\xe2\x82", "end\\xE2\\x82", "end\\xE2\\x82"},
        ShownCase{std::string("nul\0in", 6), "nul\\x00in", std::string("nul\0in", 6)}));

// 50 * 1024 * 1024 = 52428800 bytes of 'a', plus the line feed, make the 52428801 reported. The
// line feed itself must not appear, so the result stays one line.
TEST(ShortVisibleTextTest, LongValueIsOneShortLineWithItsLength) {
    const std::string name(50 * 1024 * 1024, 'a');
    const std::string shown = ShortVisibleText(name + "\n");
    EXPECT_LT(shown.size(), 300u);
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_NE(shown.find("... (52428801 bytes)"), std::string::npos);
    EXPECT_EQ(QuotedValue("short"), "\"short\"");
}

TEST(ShortVisibleTextTest, CutsAtACharacterBoundary) {
    const std::string euros = "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"; // three 3-byte characters
    // With a limit of 4, only the first 3-byte character fits, since the second would end at byte
    // 6. With 9 the whole value fits and comes back unchanged, with no byte count.
    EXPECT_EQ(ShortVisibleText(euros, 4), "\xe2\x82\xac... (9 bytes)");
    EXPECT_EQ(ShortVisibleText(euros, 9), euros);
}
