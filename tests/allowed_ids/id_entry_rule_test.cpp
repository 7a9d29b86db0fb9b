/*
 * Applies the ID entry rule to whole strings. Accepted text keeps its leading digits without
 * leading zeros, and text with no digits becomes 0. A leading minus passes through unchanged. A
 * value above 4294967295 is refused.
 */
#include "allowed_ids/id_entry_rule.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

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
        const IdEntry entry = ApplyIdEntryRule(c.text);
        EXPECT_EQ(entry.accepted, c.accepted) << c.text;
        // The kept text is only compared for accepted entries.
        if (c.accepted) {
            EXPECT_EQ(entry.text, c.kept) << c.text;
        }
    }
}

} // namespace
} // namespace kvr
