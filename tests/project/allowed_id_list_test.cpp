/*
 * Checks the byte form of PLC Unique IDs. Each ID becomes four bytes, least significant first, and
 * reads back the same way. A buffer of any length other than four reads as 0. A list packs its IDs
 * back to back, and unpacking keeps only whole four-byte groups, dropping a shorter tail.
 */
#include "project/allowed_id_list.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

TEST(AllowedIdBytes, LeastSignificantByteFirst) {
    struct Case {
        std::uint32_t id;
        std::array<std::uint8_t, 4> bytes;
    };
    for (const Case& c :
         {Case{0, {0, 0, 0, 0}}, Case{1, {1, 0, 0, 0}}, Case{0x12345678, {0x78, 0x56, 0x34, 0x12}},
          Case{4294967295u, {0xFF, 0xFF, 0xFF, 0xFF}}}) {
        EXPECT_EQ(IdToBytes(c.id), c.bytes) << c.id;
        EXPECT_EQ(BytesToId(c.bytes), c.id) << c.id;
    }
    const Bytes three = {1, 2, 3};
    const Bytes five = {1, 2, 3, 4, 5};
    EXPECT_EQ(BytesToId(three), 0u);
    EXPECT_EQ(BytesToId(five), 0u);
}

TEST(AllowedIdBytes, ListTakesWholeIdsOnly) {
    EXPECT_EQ(AllowedIdsToBytes({1, 4294967295u}), (Bytes{0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(AllowedIdsToBytes({}).empty());
    EXPECT_EQ(AllowedIdsFromBytes(Bytes{0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
              (std::vector<std::uint32_t>{1, 4294967295u}));
    EXPECT_TRUE(AllowedIdsFromBytes(Bytes{7}).empty());
    EXPECT_TRUE(AllowedIdsFromBytes(Bytes{7, 0, 0}).empty());
    // Six bytes hold one whole ID, 7, and two leftover bytes that are dropped.
    EXPECT_EQ(AllowedIdsFromBytes(Bytes{7, 0, 0, 0, 9, 9}), (std::vector<std::uint32_t>{7}));
}

} // namespace
} // namespace kvr
