/*
 * Tests GetPrivateProfileString, the single-key lookup on an INI file that answers with a key's
 * value in a section or else with the given default.
 */
#include "comm/comm_settings_file.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

using test::TempDir;
using test::WriteFile;

struct ProfileCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
};
void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

class PrivateProfileAnswers : public ::testing::TestWithParam<ProfileCase> {};

// Every case passes dflt as the default, so a fallback can be told apart from a found value,
// including an empty one.
TEST_P(PrivateProfileAnswers, AnswerLikeTheProfileCall) {
    const ProfileCase& c = GetParam();
    TempDir dir;
    const auto path = WriteFile(dir / "settings.ini", c.file);
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", path), c.expected);
}

// Section and key match without case, and values lose surrounding spaces, tabs and one pair of
// quotes. An empty value is returned as is, and the first of two equal keys wins. A key is seen
// only inside its own section, lines starting with a semicolon or hash are skipped, and unreadable
// bytes give the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateProfileAnswers,
    ::testing::Values(
        ProfileCase{"plain", "[KorComGui2]\nBaudrate=19200\n", "KorComGui2", "Baudrate", "19200"},
        ProfileCase{"sectionAndKeyWithoutCase", "[korcomgui2]\nBAUDRATE=19200\n", "KorComGui2",
                    "baudRate", "19200"},
        ProfileCase{"valueTrimmed", "[S]\nKey =   spaced value  \t\n", "S", "Key", "spaced value"},
        ProfileCase{"indentedKey", "[S]\nA=1\n   Key=2\n", "S", "Key", "2"},
        ProfileCase{"quotesStripped", "[S]\nKey=\"quoted\"\n", "S", "Key", "quoted"},
        ProfileCase{"emptyValueIsNotDefault", "[S]\nKey=\n", "S", "Key", ""},
        ProfileCase{"firstDuplicateWins", "[S]\nKey=first\nKey=second\n", "S", "Key", "first"},
        ProfileCase{"otherSectionNotSeen", "[T]\nKey=other\n[S]\nA=1\n", "S", "Key", "dflt"},
        ProfileCase{"missingSection", "[T]\nKey=1\n", "S", "Key", "dflt"},
        ProfileCase{"missingKey", "[S]\nOther=1\n", "S", "Key", "dflt"},
        ProfileCase{"crlfLines", "[S]\r\nKey=5\r\n", "S", "Key", "5"},
        ProfileCase{"commentLinesSkipped", "[S]\n;Key=1\n#Key=2\nKey=3\n", "S", "Key", "3"},
        ProfileCase{"emptyFile", "", "S", "Key", "dflt"},
        ProfileCase{"binaryGarbage", "\x01\x02[S\nKey\x7f=\n\xff\xfe", "S", "Key", "dflt"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Neither an absent file nor a directory is an error; both give the default.
TEST(PrivateProfile, MissingFileGivesTheDefault) {
    TempDir dir;
    EXPECT_EQ(GetPrivateProfileString("S", "Key", "dflt", dir / "absent.ini"), "dflt");
    EXPECT_EQ(GetPrivateProfileString("S", "Key", "dflt", dir.path()), "dflt"); // a folder
}

// The cap applies to found values and defaults alike: 190 characters come back whole, while a
// 400-character default comes back as its first 249.
TEST(PrivateProfile, LongValuesAreCutAt249Characters) {
    TempDir dir;
    const std::string value(190, 'v');
    const auto path = WriteFile(dir / "s.ini", "[S]\nKey=" + value + "\n");
    EXPECT_EQ(GetPrivateProfileString("S", "Key", "", path), value);

    const std::string longDefault(400, 'd');
    EXPECT_EQ(GetPrivateProfileString("S", "Absent", longDefault, path), std::string(249, 'd'));

    // A line beyond what the reader takes in one piece never yields more than the cap.
    const auto longLine = WriteFile(dir / "l.ini", "[S]\nKey=" + std::string(600, 'x') + "\n");
    EXPECT_LE(GetPrivateProfileString("S", "Key", "", longLine).size(), 249u);
}

} // namespace
} // namespace kvr
