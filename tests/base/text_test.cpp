#include "base/text.h"

#include <gtest/gtest.h>

using namespace kvr;

struct SplitCase {
    const char* path;
    const char* fileName;
    const char* folder;
};

class SplitPathTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTest, SplitsAtLastSeparator) {
    const SplitCase& c = GetParam();
    PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.fileName, c.fileName);
    EXPECT_EQ(parts.folder, c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTest,
    ::testing::Values(SplitCase{"", "", ""}, SplitCase{"design.zdc", "", ""},
                      SplitCase{"/home/u/a.zdc", "a.zdc", "/home/u"},
                      SplitCase{"C:\\Files\\QCB12345_1.ZOS", "QCB12345_1.ZOS", "C:\\Files"},
                      SplitCase{"/mixed\\dir/x\\name.bin", "name.bin", "/mixed\\dir/x"},
                      // a last component of fewer than 4 characters names no file
                      SplitCase{"/tmp/abc", "", "/tmp/abc"}, SplitCase{"/tmp/", "", "/tmp/"},
                      SplitCase{"/abcd", "abcd", ""},
                      // characters are counted, not the bytes of their UTF-8 form
                      SplitCase{"/d/\xC3\xA9.z", "", "/d/\xC3\xA9.z"},
                      SplitCase{"/d/\xC3\xA9.zd", "\xC3\xA9.zd", "/d"}));

TEST(Cp1252, RoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string utf8 = Cp1252ToUtf8(all);
    auto back = Utf8ToCp1252(utf8);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(Cp1252, MapsWindowsCharacters) {
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"), std::string("\x80")); // euro sign
    EXPECT_EQ(Utf8ToCp1252("M\xC3\xBCller"), std::string("M\xFCller"));
    EXPECT_EQ(Cp1252ToUtf8("\x99"), "\xE2\x84\xA2"); // trade mark
}

TEST(Cp1252, RefusesWhatHasNoSingleByteForm) {
    EXPECT_FALSE(Utf8ToCp1252("\xE6\x97\xA5").has_value());     // CJK
    EXPECT_FALSE(Utf8ToCp1252("\xF0\x9F\x98\x80").has_value()); // emoji
    EXPECT_FALSE(Utf8ToCp1252("\xC3").has_value());             // cut sequence
    EXPECT_FALSE(Utf8ToCp1252("\xC0\x80").has_value());         // overlong
}

TEST(LeadingDecimal, ReadsLikeVal) {
    EXPECT_EQ(LeadingDecimal("0012"), 12);
    EXPECT_EQ(LeadingDecimal("123abc"), 123);
    EXPECT_EQ(LeadingDecimal("  -5"), -5);
    EXPECT_EQ(LeadingDecimal("4294967296"), 4294967296LL);
    EXPECT_FALSE(LeadingDecimal("").has_value());
    EXPECT_FALSE(LeadingDecimal("abc").has_value());
    EXPECT_FALSE(LeadingDecimal("99999999999999999999").has_value());
}

TEST(CaseHelpers, CompareAsciiWithoutCase) {
    EXPECT_TRUE(EqualsNoCase("q870", "Q870"));
    EXPECT_FALSE(EqualsNoCase("Q870", "Q87"));
    EXPECT_EQ(ToUpperAscii("nxf_rm15"), "NXF_RM15");
}
