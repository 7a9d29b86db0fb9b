#include "dlfile/buffers_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kvr {
namespace {

bool AllZero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(BuffersAhead, MakesZeroFilledBuffersOfTheSizesInOrder) {
    const std::vector<std::size_t> sizes = {1916, 0, 3u << 20, 1, 5u << 20};
    BuffersAhead buffers(sizes);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        auto room = buffers.Wait(i);
        ASSERT_TRUE(room);
        EXPECT_EQ(room->size(), sizes[i]);
        EXPECT_TRUE(AllZero(*room));
        std::fill(room->begin(), room->end(), std::uint8_t{0x5A}); // filled where it lies
        const Bytes taken = buffers.Take(i);
        EXPECT_EQ(taken.size(), sizes[i]);
        EXPECT_EQ(taken.data(), room->data()); // handed over, not copied
    }
}

// More than any machine can give: that buffer is refused, the ones before it stay usable,
// and a caller that stops early leaves nothing running.
TEST(BuffersAhead, ABufferThatCannotBeMadeIsRefused) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers stop at an allocation this large";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizers stop at an allocation this large";
#endif
#endif
    BuffersAhead buffers({64, std::size_t{1} << 50, 64});
    auto first = buffers.Wait(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 64u);
    EXPECT_FALSE(buffers.Wait(1));
    EXPECT_FALSE(buffers.Wait(2));
    EXPECT_EQ(buffers.Take(0).size(), 64u);

    BuffersAhead unused({1u << 20, 1u << 20});
}

} // namespace
} // namespace kvr
