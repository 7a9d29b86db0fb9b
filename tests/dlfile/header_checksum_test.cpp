/*
 * Checks that Checksum and HeaderChecksum both give the standard CRC-32 check value for
 * "123456789", and that no bytes give zero.
 */
#include "dlfile/header_checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace kvr {
namespace {

TEST(Checksum, IsCrc32) {
    const std::string text = "123456789";
    const ByteView bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    EXPECT_EQ(Checksum(bytes), 0xCBF43926u);
    EXPECT_EQ(HeaderChecksum(bytes), 0xCBF43926u);
    EXPECT_EQ(Checksum(ByteView()), 0u);
}

} // namespace
} // namespace kvr
