// One packer for every container: pieces handed over as they are made, the packer kept
// from container to container, and each container exactly the bytes Pack gives for its
// data: nothing of an earlier, larger or abandoned container shows through.

#include "packing/container.h"
#include "packing/packer.h"
#include "packing/unpacker.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kvr {
namespace {

using test::FirmwareLikeBytes;

void ExpectSameBytes(ByteView made, const Bytes& expected) {
    EXPECT_TRUE(std::equal(made.begin(), made.end(), expected.begin(), expected.end()));
}

TEST(Packer, EachContainerIsWhatPackGives) {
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
    Packer plain(std::string(), 2);
    Packer sealed("TestPassword", 2);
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
        auto made = (c.password.empty() ? plain : sealed).PackPieces(pieces);
        ASSERT_TRUE(made) << made.error().message;
        ExpectSameBytes(*made, *expected);
        // Where a file written straight to disk needs it.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(made->data()) % (2u << 20), 0u);
        auto unpacked = Unpack(Bytes(made->begin(), made->end()), c.password);
        ASSERT_TRUE(unpacked) << unpacked.error().message;
        EXPECT_EQ(*unpacked, data);
    }
}

// Every way of handing over the wrong amount is refused with its reason, and the packer
// then makes the next container as if nothing had happened.
TEST(Packer, RefusesWhatDoesNotAddUpAndGoesOn) {
    const Bytes mib(1u << 20, 0x5A);
    const ByteView half = ByteView(mib).first(mib.size() / 2);
    struct Case {
        const char* what;
        std::function<Result<ByteView>(Packer&)> misuse;
        ErrorCode code;
    };
    const Case cases[] = {
        {"too large to announce",
         [](Packer& p) -> Result<ByteView> {
             if (auto started = p.Start(kMaxUnpackedSize + 1); !started)
                 return started.error();
             return p.Finish();
         },
         ErrorCode::TooLarge},
        {"more than announced",
         [&](Packer& p) -> Result<ByteView> {
             if (auto started = p.Start(half.size()); !started)
                 return started.error();
             if (auto added = p.Add(mib); !added)
                 return added.error();
             return p.Finish();
         },
         ErrorCode::InvalidArgument},
        {"less than announced",
         [&](Packer& p) -> Result<ByteView> {
             if (auto started = p.Start(mib.size()); !started)
                 return started.error();
             if (auto added = p.Add(half); !added)
                 return added.error();
             return p.Finish();
         },
         ErrorCode::InvalidArgument},
        {"nothing started", [&](Packer& p) -> Result<ByteView> { return p.Finish(); },
         ErrorCode::InvalidArgument},
        {"added after a finish",
         [&](Packer& p) -> Result<ByteView> {
             if (auto started = p.Start(0); !started)
                 return started.error();
             if (auto made = p.Finish(); !made)
                 return made.error();
             if (auto added = p.Add(half); !added)
                 return added.error();
             return p.Finish();
         },
         ErrorCode::InvalidArgument},
    };
    auto expected = Pack(mib, "TestPassword");
    ASSERT_TRUE(expected);
    Packer packer("TestPassword", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto refused = c.misuse(packer);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, c.code);
        const ByteView whole[] = {mib};
        auto made = packer.PackPieces(whole);
        ASSERT_TRUE(made) << made.error().message;
        ExpectSameBytes(*made, *expected);
    }

    // A container left half made is dropped by the next start.
    ASSERT_TRUE(packer.Start(3u << 20));
    ASSERT_TRUE(packer.Add(FirmwareLikeBytes(2u << 20, 7)));
    const ByteView halves[] = {half, half};
    auto made = packer.PackPieces(halves);
    ASSERT_TRUE(made) << made.error().message;
    ExpectSameBytes(*made, *expected);
}

} // namespace
} // namespace kvr
