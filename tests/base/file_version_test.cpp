/*
 * Checks FormatVersion: the first two parts are joined by a dot and the third is padded to two
 * digits in parentheses, so {3, 2, 7} gives "3.2 (07)". Negative parts and a default-built version
 * give "Unrecognized".
 */
#include "base/file_version.h"

#include <gtest/gtest.h>

using kvr::FileVersion;
using kvr::FormatVersion;

TEST(FormatVersion, ShowsBuildWithTwoDigits) {
    EXPECT_EQ(FormatVersion({3, 2, 7}), "3.2 (07)");
    EXPECT_EQ(FormatVersion({3, 2, 15}), "3.2 (15)");
    EXPECT_EQ(FormatVersion({0, 123, 45}), "0.123 (45)");
    EXPECT_EQ(FormatVersion({0, 0, 0}), "0.0 (00)");
}

TEST(FormatVersion, AnyNegativePartIsUnrecognized) {
    EXPECT_EQ(FormatVersion({}), "Unrecognized");
    EXPECT_EQ(FormatVersion({1, -1, 0}), "Unrecognized");
    EXPECT_EQ(FormatVersion({1, 0, -3}), "Unrecognized");
}
