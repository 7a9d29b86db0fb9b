// A packer that keeps its memory from container to container gives, for each, exactly the
// bytes Pack gives: nothing of an earlier, larger container shows through.

#include "dlfile/packing.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvr {
namespace {

using test::FirmwareLikeBytes;

TEST(RepeatedPacker, EachContainerIsWhatPackGives) {
    struct Case {
        const char* what;
        std::size_t size;
        std::vector<std::size_t> cuts; // where the data is split into pieces
        std::string password;
    };
    // Large, then smaller and empty, then large again: the kept memory is reused.
    const Case cases[] = {
        {"several compression jobs, sealed", 5u << 20, {1, 3u << 20, 3u << 20}, "TestPassword"},
        {"small, plain", 1000, {999}, ""},
        {"small, sealed", 4097, {}, "TestPassword"},
        {"empty", 0, {0}, "TestPassword"},
        {"several jobs again, other cuts", (5u << 20) + 13, {(2u << 20) - 1}, "TestPassword"},
    };
    RepeatedPacker packer(std::string(), 2);
    RepeatedPacker sealed("TestPassword", 2);
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes data = FirmwareLikeBytes(c.size, seed++);
        std::vector<ByteView> pieces;
        std::size_t from = 0;
        for (const std::size_t cut : c.cuts) {
            pieces.push_back(ByteView(data).subspan(from, cut - from));
            from = cut;
        }
        pieces.push_back(ByteView(data).subspan(from));

        auto expected = Pack(data, c.password, 1);
        ASSERT_TRUE(expected) << expected.error().message;
        auto made = (c.password.empty() ? packer : sealed).Pack(pieces);
        ASSERT_TRUE(made) << made.error().message;
        EXPECT_TRUE(std::equal(made->begin(), made->end(), expected->begin(), expected->end()));
        auto unpacked = Unpack(Bytes(made->begin(), made->end()), c.password);
        ASSERT_TRUE(unpacked) << unpacked.error().message;
        EXPECT_EQ(*unpacked, data);
    }
}

TEST(RepeatedPacker, RefusesTooMuchDataAndGoesOn) {
    const Bytes mib(1u << 20, 0x5A);
    // The same MiB over and over: the length is refused before anything is packed.
    const std::vector<ByteView> tooMuch((kMaxUnpackedSize >> 20) + 1, ByteView(mib));
    RepeatedPacker packer("TestPassword", 2);
    auto refused = packer.Pack(tooMuch);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::TooLarge);

    const ByteView one[] = {ByteView(mib)};
    auto made = packer.Pack(one);
    ASSERT_TRUE(made) << made.error().message;
    auto expected = Pack(mib, "TestPassword");
    ASSERT_TRUE(expected);
    EXPECT_TRUE(std::equal(made->begin(), made->end(), expected->begin(), expected->end()));
}

} // namespace
} // namespace kvr
