/*
 * Checks the text helpers with fixed inputs: SplitPath's split at the last separator, Windows-1252
 * conversion in both directions, LeadingDecimal's reading of a number at the start of a text, and
 * the ASCII case helpers. The Windows-1252 cases compare the code's mapping with characters
 * written out in this file, one per byte, so a wrong entry in the code's table fails under that
 * character's name.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace kvr;

// One SplitPath input with the name and folder it must give. An empty fileName means the last
// component was not taken as a file name. Then a path with a separator is all folder, and a path
// without one leaves both parts empty.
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

// Traced: "/home/u/a.zdc" splits at its last '/', and "a.zdc" has 5 characters, so it is the name.
// "/abcd" gives a name of exactly 4 characters and an empty folder. "/mixed\\dir/x\\name.bin"
// splits at the final backslash, so either separator counts.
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

// Bytes 1 to 255 go to UTF-8 and back and must come out equal, so each of them has a distinct
// UTF-8 form that the reverse mapping accepts.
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

// Bytes 0x80 to 0x9F as the Windows-1252 code page assigns them (the five bytes it leaves
// unassigned stand for the C1 control of the same value), written as the characters
// themselves: a wrong character in the code's table shows here.
struct HighByte {
    unsigned char byte;
    const char* utf8;
    const char* name;
};
constexpr HighByte kWindows1252High[] = {
    {0x80, "€", "EURO SIGN"},
    {0x81, "\u0081", "unassigned"},
    {0x82, "‚", "SINGLE LOW-9 QUOTATION MARK"},
    {0x83, "ƒ", "LATIN SMALL LETTER F WITH HOOK"},
    {0x84, "„", "DOUBLE LOW-9 QUOTATION MARK"},
    {0x85, "…", "HORIZONTAL ELLIPSIS"},
    {0x86, "†", "DAGGER"},
    {0x87, "‡", "DOUBLE DAGGER"},
    {0x88, "ˆ", "MODIFIER LETTER CIRCUMFLEX ACCENT"},
    {0x89, "‰", "PER MILLE SIGN"},
    {0x8A, "Š", "LATIN CAPITAL LETTER S WITH CARON"},
    {0x8B, "‹", "SINGLE LEFT-POINTING ANGLE QUOTATION MARK"},
    {0x8C, "Œ", "LATIN CAPITAL LIGATURE OE"},
    {0x8D, "\u008D", "unassigned"},
    {0x8E, "Ž", "LATIN CAPITAL LETTER Z WITH CARON"},
    {0x8F, "\u008F", "unassigned"},
    {0x90, "\u0090", "unassigned"},
    {0x91, "‘", "LEFT SINGLE QUOTATION MARK"},
    {0x92, "’", "RIGHT SINGLE QUOTATION MARK"},
    {0x93, "“", "LEFT DOUBLE QUOTATION MARK"},
    {0x94, "”", "RIGHT DOUBLE QUOTATION MARK"},
    {0x95, "•", "BULLET"},
    {0x96, "–", "EN DASH"},
    {0x97, "—", "EM DASH"},
    {0x98, "˜", "SMALL TILDE"},
    {0x99, "™", "TRADE MARK SIGN"},
    {0x9A, "š", "LATIN SMALL LETTER S WITH CARON"},
    {0x9B, "›", "SINGLE RIGHT-POINTING ANGLE QUOTATION MARK"},
    {0x9C, "œ", "LATIN SMALL LIGATURE OE"},
    {0x9D, "\u009D", "unassigned"},
    {0x9E, "ž", "LATIN SMALL LETTER Z WITH CARON"},
    {0x9F, "Ÿ", "LATIN CAPITAL LETTER Y WITH DIAERESIS"},
};

// The size check holds the table to exactly the 32 bytes 0x80 to 0x9F. SCOPED_TRACE adds the
// character's name to any failure, and each byte is checked in both directions.
TEST(Cp1252, HighBytesAreTheCodePagesCharacters) {
    ASSERT_EQ(std::size(kWindows1252High), 32u);
    for (const HighByte& h : kWindows1252High) {
        SCOPED_TRACE(h.name);
        const std::string byte(1, static_cast<char>(h.byte));
        EXPECT_EQ(Cp1252ToUtf8(byte), h.utf8);
        EXPECT_EQ(Utf8ToCp1252(h.utf8), byte);
    }
}

// Refusal is an empty optional, not a replacement byte, both for characters beyond the code page
// and for malformed UTF-8.
TEST(Cp1252, RefusesWhatHasNoSingleByteForm) {
    EXPECT_FALSE(Utf8ToCp1252("\xE6\x97\xA5").has_value());     // CJK
    EXPECT_FALSE(Utf8ToCp1252("\xF0\x9F\x98\x80").has_value()); // emoji
    EXPECT_FALSE(Utf8ToCp1252("\xC3").has_value());             // cut sequence
    EXPECT_FALSE(Utf8ToCp1252("\xC0\x80").has_value());         // overlong
}

// Blanks and leading zeros are skipped, reading stops at the first non-digit and a minus sign is
// kept. 4294967296 shows the result is wider than 32 bits. No digits give an empty optional, and
// so do 20 digits, which exceed the signed 64-bit maximum of about 9.2e18.
TEST(LeadingDecimal, ReadsLikeVal) {
    EXPECT_EQ(LeadingDecimal("0012"), 12);
    EXPECT_EQ(LeadingDecimal("123abc"), 123);
    EXPECT_EQ(LeadingDecimal("  -5"), -5);
    EXPECT_EQ(LeadingDecimal("4294967296"), 4294967296LL);
    EXPECT_FALSE(LeadingDecimal("").has_value());
    EXPECT_FALSE(LeadingDecimal("abc").has_value());
    EXPECT_FALSE(LeadingDecimal("99999999999999999999").has_value());
}

// EqualsNoCase differs on length as well as on letters: "Q87" is a prefix of "Q870" but is not
// equal to it.
TEST(CaseHelpers, CompareAsciiWithoutCase) {
    EXPECT_TRUE(EqualsNoCase("q870", "Q870"));
    EXPECT_FALSE(EqualsNoCase("Q870", "Q87"));
    EXPECT_EQ(ToUpperAscii("nxf_rm15"), "NXF_RM15");
}
