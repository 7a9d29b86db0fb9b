/*
 * Tests DecompressInSlices, which unpacks a checked frame into a caller's prefix and then hands
 * the remaining bytes to a receiver in slices. Each test builds a frame with FrameOf from one
 * fixed pattern, runs the decompression with a receiver lambda that collects or counts what it is
 * given, and compares the result with the original bytes. The parameterized suites vary the prefix
 * and buffer sizes on a good frame, or apply one damage each to a frame's storage or fields. The
 * other tests show that an error from the receiver, or from the room callback of the overload that
 * asks for each buffer, ends the work with that same error.
 */
#include "packing/container.h"
#include "packing/packer.h"
#include "packing/unpacker.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>

namespace kvr {
namespace {

// Several zstd blocks, and not a multiple of any buffer size below.
const Bytes& Data() {
    // A function-local static builds the pattern once, so every test compares against the same
    // 307207 bytes.
    static const Bytes data = test::PatternBytes((300u << 10) + 7, 5);
    return data;
}

// Packs and reopens the data, passing the empty string as the second argument to both Pack and
// OpenContainer. Failures are recorded with EXPECT_TRUE rather than ASSERT, because ASSERT cannot
// be used in a function that returns a value.
CheckedFrame FrameOf(ByteView data) {
    auto packed = Pack(data, "");
    EXPECT_TRUE(packed) << packed.error().message;
    auto checked = OpenContainer(std::move(*packed), "");
    EXPECT_TRUE(checked) << checked.error().message;
    return std::move(checked).value();
}

struct SliceCase {
    const char* name;
    std::size_t prefix;
    std::size_t buffer;
};

// gtest uses this overload to print a parameter, so failure output shows the case name instead of
// the struct's raw bytes.
void PrintTo(const SliceCase& c, std::ostream* os) {
    *os << c.name;
}

class SlicesOfAGoodFrame : public ::testing::TestWithParam<SliceCase> {};

TEST_P(SlicesOfAGoodFrame, GiveThePrefixThenTheRestInSlicesNoLargerThanTheBuffer) {
    const SliceCase& c = GetParam();
    const CheckedFrame frame = FrameOf(Data());
    // The prefix is filled first and is never passed to the receiver. Only the bytes after it
    // arrive, each slice written through a buffer of c.buffer bytes.
    Bytes prefix(c.prefix), buffer(c.buffer), rest;
    std::size_t largest = 0;
    auto done = DecompressInSlices(frame, prefix, buffer, [&](ByteView slice) -> Result<void> {
        largest = std::max(largest, slice.size());
        rest.insert(rest.end(), slice.begin(), slice.end());
        // An empty Result<void> means success, so decompression goes on to the next slice.
        return {};
    });
    ASSERT_TRUE(done) << done.error().message;
    // Together these three checks require the prefix to be the first c.prefix bytes, the slices to
    // join into exactly the rest, and no slice to exceed the buffer. For example, TinyBuffer's
    // 7-byte buffer needs at least ceil(307207 / 7) = 43887 slices.
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), Data().begin()));
    EXPECT_EQ(rest, Bytes(Data().begin() + static_cast<std::ptrdiff_t>(c.prefix), Data().end()));
    EXPECT_LE(largest, c.buffer);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlicesOfAGoodFrame,
                         ::testing::Values(SliceCase{"TinyBuffer", 0, 7},
                                           SliceCase{"PrefixAndPageBuffer", 4, 4096},
                                           SliceCase{"BufferLargerThanTheData", 4, 1u << 20}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DecompressInSlices, EmptyDataGivesNoSlice) {
    // An empty frame with an empty prefix must succeed without calling the receiver at all.
    const CheckedFrame frame = FrameOf({});
    Bytes buffer(16);
    int slices = 0;
    auto done = DecompressInSlices(frame, {}, buffer, [&](ByteView) -> Result<void> {
        ++slices;
        return {};
    });
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(slices, 0);
}

struct DamageCase {
    const char* name;
    std::function<void(CheckedFrame&)> damage;
    std::size_t prefix;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFrames : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFrames, AreRefusedAndNeverHandMoreThanTheDeclaredLength) {
    CheckedFrame frame = FrameOf(Data());
    GetParam().damage(frame);
    // Every damaged frame is read through a 64 KiB buffer. PrefixLongerThanTheData is the only
    // case that asks for a prefix.
    Bytes prefix(GetParam().prefix), buffer(64u << 10);
    std::uint64_t handed = 0;
    auto done = DecompressInSlices(frame, prefix, buffer, [&](ByteView slice) -> Result<void> {
        handed += slice.size();
        return {};
    });
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().code, ErrorCode::BadContainer) << done.error().message;
    // Even a frame that is refused in the end may hand out slices first, but their total never
    // goes past the pattern's length.
    EXPECT_LE(handed, Data().size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFrames,
    ::testing::Values(
        DamageCase{"ChecksumChanged",
                   [](CheckedFrame& f) { f.storage[f.offset + f.size - 1] ^= 0x5A; }, 0},
        DamageCase{"Truncated", [](CheckedFrame& f) { f.size -= 10; }, 0},
        DamageCase{"BytesAfterTheFrame",
                   [](CheckedFrame& f) {
                       f.storage.push_back(0);
                       // Appends a zero byte to storage and widens size to cover it, so the frame
                       // is followed by an extra byte.
                       ++f.size;
                   },
                   0},
        DamageCase{"LengthOtherThanTheFrames", [](CheckedFrame& f) { ++f.length; }, 0},
        DamageCase{"PrefixLongerThanTheData",
                   [](CheckedFrame& f) {
                       // Swaps in the storage of a 3-byte frame and recomputes size from the kept
                       // offset, with length 3. The 4-byte prefix then asks for more than the
                       // frame holds.
                       f.storage = FrameOf(Bytes{1, 2, 3}).storage;
                       f.size = f.storage.size() - f.offset;
                       f.length = 3;
                   },
                   4}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DecompressInSlices, AnErrorFromTheReceiverStopsTheWork) {
    const CheckedFrame frame = FrameOf(Data());
    Bytes buffer(4096);
    int slices = 0;
    auto done = DecompressInSlices(frame, {}, buffer, [&](ByteView) -> Result<void> {
        // The receiver fails on its third call. The slice count of exactly 3 proves that no later
        // slice is handed out, and the receiver's own code comes back unchanged.
        if (++slices == 3)
            return MakeError(ErrorCode::Cancelled, "stop");
        return {};
    });
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().code, ErrorCode::Cancelled);
    EXPECT_EQ(slices, 3);
}

} // namespace
} // namespace kvr

namespace kvr {
namespace {

TEST(DecompressInSlicesWithRoom, EachSliceFillsTheBufferHandedOutForIt) {
    const CheckedFrame frame = FrameOf(Data());
    // The room callback cycles through three buffers of 5000, 70000 and 65536 bytes. The receiver
    // expects slice n to start at the buffer handed out by request n, in the same order.
    std::array<Bytes, 3> buffers{Bytes(5000), Bytes(70000), Bytes(1u << 16)};
    std::size_t asked = 0, taken = 0;
    Bytes prefix(4), rest;
    auto done = DecompressInSlices(
        frame, prefix,
        [&]() -> Result<std::span<std::uint8_t>> { return std::span(buffers[asked++ % 3]); },
        [&](ByteView slice) -> Result<void> {
            const Bytes& expected = buffers[taken++ % 3];
            EXPECT_EQ(slice.data(), expected.data());
            EXPECT_LE(slice.size(), expected.size());
            rest.insert(rest.end(), slice.begin(), slice.end());
            return {};
        });
    ASSERT_TRUE(done) << done.error().message;
    // Equal counts mean each requested buffer was filled and handed on exactly once, with no
    // request left unused.
    EXPECT_EQ(asked, taken);
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), Data().begin()));
    EXPECT_EQ(rest, Bytes(Data().begin() + 4, Data().end()));
}

TEST(DecompressInSlicesWithRoom, AnErrorOrNoRoomStopsTheWork) {
    const CheckedFrame frame = FrameOf(Data());
    Bytes buffer(4096);
    int asked = 0;
    const auto room = [&]() -> Result<std::span<std::uint8_t>> {
        // The third request for room fails, and that OutOfMemory error is what DecompressInSlices
        // returns.
        if (++asked == 3)
            return MakeError(ErrorCode::OutOfMemory, "no more");
        return std::span(buffer);
    };
    const auto ignore = [](ByteView) -> Result<void> { return {}; };
    auto done = DecompressInSlices(frame, {}, room, ignore);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().code, ErrorCode::OutOfMemory);
    EXPECT_EQ(asked, 3);

    auto none = DecompressInSlices(
        frame, {}, []() -> Result<std::span<std::uint8_t>> { return std::span<std::uint8_t>(); },
        ignore);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, ErrorCode::InvalidArgument);
}

} // namespace
} // namespace kvr
