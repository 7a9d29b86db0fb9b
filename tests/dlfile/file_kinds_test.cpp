/*
 * Pins the per-family lookup tables: kind names by number, file extensions and name parts for each
 * family, and the rule for which MISC folder a family reads and what it takes from it. It also
 * checks the wildcard matcher and the first-file search used on such a folder. Each suite lists
 * families one by one, plus numbers outside the tables.
 */
#include "dlfile/file_kinds.h"
#include "dlfile/misc_folder.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace kvr;
using namespace kvr::test;

// Kinds 0 to 4 have names, while 5 and -1 show that a number past either end gets "UNDEFINED"
// rather than an error.
TEST(FileKinds, KindNames) {
    EXPECT_EQ(KindName(0), "BinLib");
    EXPECT_EQ(KindName(1), "BOOT");
    EXPECT_EQ(KindName(2), "OS");
    EXPECT_EQ(KindName(3), "MISC");
    EXPECT_EQ(KindName(4), "Application");
    EXPECT_EQ(KindName(5), "UNDEFINED");
    EXPECT_EQ(KindName(-1), "UNDEFINED");
}

// Expected name parts for one family; an empty string means the family has no such part, as with
// family 0's OS prefix and fonts names.
struct FamilyKinds {
    std::int32_t family;
    const char* appExt;
    const char* osExt;
    const char* osPrefix;
    const char* fpgaPart;
    const char* fontsPart;
    const char* fontsCaption;
};

class FileKindsByFamily : public ::testing::TestWithParam<FamilyKinds> {};

TEST_P(FileKindsByFamily, ExtensionsAndNameParts) {
    const FamilyKinds& k = GetParam();
    EXPECT_EQ(AppFileExt(k.family), k.appExt);
    EXPECT_EQ(OsFileExt(k.family), k.osExt);
    EXPECT_EQ(OsFilePrefix(k.family), k.osPrefix);
    EXPECT_EQ(FpgaNamePart(k.family), k.fpgaPart);
    EXPECT_EQ(FontsNamePart(k.family), k.fontsPart);
    EXPECT_EQ(FontsKindName(k.family), k.fontsCaption);
}

// Families 17 and -1 lie outside the table, yet they still get "ZOS" and "QCF" while their
// application extension and OS prefix come back empty. Families 4, 8 and 9 expect the two FPGA
// parts as one comma-joined string.
INSTANTIATE_TEST_SUITE_P(
    AllFamilies, FileKindsByFamily,
    ::testing::Values(FamilyKinds{0, "D40", "OSG", "", "QCF", "", ""},
                      FamilyKinds{1, "DQI", "ZOS", "210", "QCF", "Fonts_210", "Q210 Fonts"},
                      FamilyKinds{2, "DQI", "ZOS", "212", "QCF", "Fonts_212", "Q212 Fonts"},
                      FamilyKinds{3, "DQI", "ZOS", "630", "QCF", "Fonts_630", "Q6XX Fonts"},
                      FamilyKinds{4, "QDF", "ZOS", "QCO", "QCF,MCF", "", ""},
                      FamilyKinds{5, "QDF", "ZOS", "QCO", "QCF", "", ""},
                      FamilyKinds{6, "QDF", "ZOS", "QCO", "QCF", "", ""},
                      FamilyKinds{7, "DQI", "ZOS", "RM1", "QCF", "Fonts_RM1", "NX-RM1 Fonts"},
                      FamilyKinds{8, "QDF", "ZOS", "QCO", "QCF,MCF", "", ""},
                      FamilyKinds{9, "QDF", "ZOS", "QCO", "QCF,MCF", "", ""},
                      FamilyKinds{10, "QDF", "ZOS", "QCO", "QCF", "", ""},
                      FamilyKinds{16, "QDF", "ZOS", "QCO", "QCF", "", ""},
                      // outside the family table
                      FamilyKinds{17, "", "ZOS", "", "QCF", "", ""},
                      FamilyKinds{-1, "", "ZOS", "", "QCF", "", ""}));

// Expected MISC rule for one family: the folder name, what happens to the design's fonts, and
// whether ZPT and ZIL files are taken.
struct MiscCase {
    std::int32_t family;
    const char* folder;
    MiscFonts fonts;
    bool zpt;
    bool zil;
};

class MiscFolderByFamily : public ::testing::TestWithParam<MiscCase> {};

TEST_P(MiscFolderByFamily, FolderAndFilesTaken) {
    const MiscCase& c = GetParam();
    const MiscFolderRule rule = MiscFolderOf(c.family);
    EXPECT_EQ(rule.folder, c.folder);
    EXPECT_EQ(rule.fonts, c.fonts);
    EXPECT_EQ(rule.zpt, c.zpt);
    EXPECT_EQ(rule.zil, c.zil);
}

constexpr auto kTake = MiscFonts::Taken;
// Families 11 to 15 appear only in this table. Both Q315 families clear fonts and take no ZPT
// file, but only family 5 takes ZIL. Families without a folder, and 17, get an empty name and take
// nothing.
INSTANTIATE_TEST_SUITE_P(
    AllFamilies, MiscFolderByFamily,
    ::testing::Values(
        MiscCase{0, "", MiscFonts::Untouched, false, false},
        MiscCase{1, "", MiscFonts::Untouched, false, false},
        MiscCase{2, "", MiscFonts::Untouched, false, false},
        MiscCase{3, "", MiscFonts::Untouched, false, false},
        MiscCase{7, "", MiscFonts::Untouched, false, false},
        MiscCase{4, "MISC_Q870", kTake, true, true}, MiscCase{8, "MISC_Q870", kTake, true, true},
        MiscCase{9, "MISC_Q870", kTake, true, true}, MiscCase{16, "MISC_Q870", kTake, true, true},
        MiscCase{6, "MISC_Q455", kTake, true, true}, MiscCase{13, "MISC_Q455", kTake, true, true},
        MiscCase{15, "MISC_Q455", kTake, true, true}, MiscCase{11, "MISC_LB36", kTake, true, true},
        MiscCase{12, "MISC_LB44", kTake, true, true}, MiscCase{14, "MISC_LB72", kTake, true, true},
        MiscCase{5, "MISC_Q315", MiscFonts::Cleared, false, true},
        MiscCase{10, "MISC_Q315", MiscFonts::Cleared, false, false},
        MiscCase{17, "", MiscFonts::Untouched, false, false}));

// Case is ignored and '*' may match nothing, as in ".zft", or may match text that itself ends in
// ".zft". '?' matches one character, and the whole name must match, so a trailing ".bak" fails.
TEST(MiscFolderSearch, StarPatternIgnoresCase) {
    EXPECT_TRUE(MatchesPattern("Fonts_A.ZFT", "*.zft"));
    EXPECT_TRUE(MatchesPattern(".zft", "*.zft"));
    EXPECT_TRUE(MatchesPattern("a.zft.zft", "*.zft"));
    EXPECT_TRUE(MatchesPattern("ab", "a?"));
    EXPECT_FALSE(MatchesPattern("fonts.zft.bak", "*.zft"));
    EXPECT_FALSE(MatchesPattern("fonts.zf", "*.zft"));
    // The '.' in the pattern is literal, so "xzft" fails.
    EXPECT_FALSE(MatchesPattern("xzft", "*.zft"));
    // Many stars against a long name that does not match: must finish at once.
    EXPECT_FALSE(MatchesPattern(std::string(2000, 'a'), "*a*a*a*a*a*a*a*b"));
}

// Sorted without case, A1.ZfT precedes a2.zft, b.ZFT and Zeta.zft, so it wins although it was
// named fourth. No match and a missing folder both give an empty name.
TEST(MiscFolderSearch, FirstNameInCaseInsensitiveOrder) {
    TempDir dir;
    MakeMiscFolder(dir.path(), "MISC_Q870", {"b.ZFT", "Zeta.zft", "a2.zft", "A1.ZfT", "x.zpt"});
    // 0dir.zft would sort ahead of A1.ZfT, so the expected answer shows that it is passed over.
    std::filesystem::create_directories(dir / "MISC_Q870" / "0dir.zft"); // folders never count
    const auto folder = dir / "MISC_Q870";
    EXPECT_EQ(FindFirstFile(folder, "*.zft"), "A1.ZfT");
    EXPECT_EQ(FindFirstFile(folder, "*.zpt"), "x.zpt");
    EXPECT_EQ(FindFirstFile(folder, "*.zil"), "");
    EXPECT_EQ(FindFirstFile(dir / "MISC_NONE", "*.zft"), "");
}
