/*
 * Table tests for three readers that take a FileVersion from a file name: the general name rule,
 * the OSG rule and the fonts rule. Each case names its rule as text, Apply picks the reader, and
 * kNone is the answer when no version can be read.
 */
#include "dlfile/versions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kvr;

namespace {

constexpr FileVersion kNone{};

struct VersionCase {
    const char* rule;
    const char* name;
    FileVersion expected;
};

// Any rule other than "name" or "osg" goes to the fonts reader.
FileVersion Apply(const VersionCase& c) {
    const std::string rule = c.rule;
    if (rule == "name")
        return VersionFromName(c.name);
    if (rule == "osg")
        return VersionFromOsgName(c.name);
    return VersionFromFontsName(c.name);
}

// Lets gtest print a failing case as its rule and name.
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.rule << " " << c.name;
}

} // namespace

class VersionRules : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionRules, ReadsVersionFromName) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(Apply(c), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    FromName, VersionRules,
    ::testing::Values(VersionCase{"name", "QCO12345_OS.ZOS", {0, 123, 45}},
                      VersionCase{"name", "QCO302107.ZOS", {3, 21, 7}}, // no "_": up to the "."
                      VersionCase{"name", "QCB102003_a.b_c", {1, 20, 3}},
                      VersionCase{"name", "QCO12a34_x.ZOS", {0, 0, 12}}, // leading number only
                      VersionCase{"name", "QCOabc_x.ZOS", {0, 0, 0}},    // no number reads as 0
                      VersionCase{"name", "QCO_x.ZOS", {0, 0, 0}}, // nothing between code and "_"
                      VersionCase{"name", "QCO2147483647_x", {21474, 836, 47}},
                      VersionCase{"name", "QCO2147483648_x", kNone}, // beyond 32 bits
                      VersionCase{"name", "QCO99999999999999999999999_x", kNone},
                      VersionCase{"name", "QC_12345.ZOS", kNone}, // "_" is the third character
                      VersionCase{"name", "AB.C", kNone}, VersionCase{"name", "QCO12345", kNone},
                      VersionCase{"name", "", kNone}));

INSTANTIATE_TEST_SUITE_P(
    FromOsgName, VersionRules,
    ::testing::Values(VersionCase{"osg", "LARK32105.OSG", {3, 21, 5}},
                      VersionCase{"osg", "LARK3210.OSG", {3, 21, 0}},
                      VersionCase{"osg", "LARK321.OSG", kNone},   // no build characters
                      VersionCase{"osg", "LARKx2105.OSG", kNone}, // never a partial version
                      VersionCase{"osg", "LARK3x105.OSG", kNone},
                      VersionCase{"osg", "LARK32199999.OSG", kNone}, // build beyond 16 bits
                      VersionCase{"osg", "LARK", kNone}, VersionCase{"osg", "", kNone}));

INSTANTIATE_TEST_SUITE_P(
    FromFontsName, VersionRules,
    ::testing::Values(VersionCase{"fonts", "Fonts_630_20315.ZFT", {2, 3, 15}},
                      VersionCase{"fonts", "630_OS_v1_41207.ZOS", {4, 12, 7}},
                      // positions count characters, not the bytes of their UTF-8 form
                      VersionCase{"fonts", "F\xC3\xB6nts_630_20315.ZFT", {2, 3, 15}},
                      VersionCase{"fonts", "Fonts_630_2x315.ZFT", kNone},
                      VersionCase{"fonts", "Fonts_630_20315x.ZFT", {2, 3, 15}},
                      VersionCase{"fonts", "Fonts_630_2.ZFT", kNone},
                      VersionCase{"fonts", "Fonts.ZFT", kNone}, VersionCase{"fonts", "", kNone}));
