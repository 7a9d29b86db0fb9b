// The one decompression: whatever buffers a target hands out, the output is the data, no
// buffer is written past, and damage, a refusing target or a stop end the work.

#include "packing/container.h"
#include "packing/packer.h"
#include "packing/unpacker.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace kvr {
namespace {

// Several zstd blocks and input slices, and not a multiple of any buffer size below.
const Bytes& Data() {
    // 716,807 bytes, built once and shared by every test here; the extra 7 bytes keep the length
    // off every power-of-two buffer size used below.
    static const Bytes data = test::PatternBytes((700u << 10) + 7, 5);
    return data;
}

// Packs without a password and opens the result as a checked frame, reporting the error message if
// either step fails.
CheckedFrame FrameOf(ByteView data) {
    auto packed = Pack(data, "");
    EXPECT_TRUE(packed) << packed.error().message;
    auto checked = OpenContainer(std::move(*packed), "");
    EXPECT_TRUE(checked) << checked.error().message;
    return std::move(checked).value();
}

// Hands out buffers of the given sizes in turn (the last again and again), and keeps what
// each holds once it is filled.
class Buffers : public UnpackTarget {
public:
    explicit Buffers(std::vector<std::size_t> sizes) : sizes_(std::move(sizes)) {}

    Result<std::span<std::uint8_t>> Next(std::uint64_t offset) override {
        // Each request must come at the offset where the kept output ends, so buffers are asked
        // for in order, with no gap and no overlap.
        EXPECT_EQ(offset, output.size());
        // Compared with the count before this request, so refuseAt = 2 hands out two buffers and
        // refuses the third.
        if (refuseAt && *refuseAt == asked)
            return MakeError(ErrorCode::OutOfMemory, "no more");
        // The min keeps repeating the last size: sizes {4, 4096} give 4, 4096, 4096, and so on.
        // Each buffer is freshly zeroed, so bytes from an earlier buffer cannot pass as output.
        current_.assign(sizes_[std::min(asked++, sizes_.size() - 1)], 0);
        return std::span<std::uint8_t>(current_);
    }
    Result<void> Filled(std::size_t n) override {
        EXPECT_LE(n, current_.size());
        output.insert(output.end(), current_.begin(),
                      current_.begin() + static_cast<std::ptrdiff_t>(n));
        // Thanks to the short-circuit, filled is counted only when stopAfter is set; with
        // stopAfter = 3 the third Filled call returns the error.
        if (stopAfter && ++filled == *stopAfter)
            return MakeError(ErrorCode::Cancelled, "stop");
        return {};
    }
    bool Progress(std::uint64_t done) override {
        heard.push_back(done);
        // Keeps going while no limit is set or the reported count is still below cancelAt; the
        // first report at or past it asks for a stop.
        return !cancelAt || done < *cancelAt;
    }

    Bytes output;
    std::vector<std::uint64_t> heard;
    std::size_t asked = 0;
    std::size_t filled = 0;
    std::optional<std::size_t> refuseAt, stopAfter;
    std::optional<std::uint64_t> cancelAt;

private:
    std::vector<std::size_t> sizes_;
    Bytes current_;
};

struct BufferCase {
    const char* name;
    std::vector<std::size_t> sizes;
};

void PrintTo(const BufferCase& c, std::ostream* os) {
    *os << c.name;
}

class GoodFrame : public ::testing::TestWithParam<BufferCase> {};

// Progress reports must never go backwards and must end at the full data size.
TEST_P(GoodFrame, AnyBuffersGiveTheDataInOrder) {
    const CheckedFrame frame = FrameOf(Data());
    Buffers target(GetParam().sizes);
    auto done = Decompress(frame, target);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(target.output, Data());
    ASSERT_FALSE(target.heard.empty());
    EXPECT_TRUE(std::is_sorted(target.heard.begin(), target.heard.end()));
    EXPECT_EQ(target.heard.back(), Data().size());
}

// Buffers of 7 bytes each; a 4-byte buffer followed by pages; an uneven mix of sizes; and one 2
// MiB buffer that is larger than the whole data.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodFrame,
    ::testing::Values(BufferCase{"TinyBuffers", {7}}, BufferCase{"PrefixThenPages", {4, 4096}},
                      BufferCase{"PartsAsAStreamIsCut", {1916, 7, 1, 300000, 65536}},
                      BufferCase{"OneBufferLargerThanTheData", {1u << 21}}),
    [](const auto& p) { return std::string(p.param.name); });

// With nothing to write, the target must not be asked for even one buffer.
TEST(Decompress, EmptyDataAsksForNoBuffer) {
    const CheckedFrame frame = FrameOf({});
    Buffers target({16});
    ASSERT_TRUE(Decompress(frame, target));
    EXPECT_EQ(target.asked, 0u);
}

struct DamageCase {
    const char* name;
    std::function<void(CheckedFrame&)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFrame : public ::testing::TestWithParam<DamageCase> {};

// Each damage is tried streaming into 64 KiB buffers and in one call into a buffer 64 bytes larger
// than the data. The size check shows the extra room is never written into.
TEST_P(DamagedFrame, IsRefusedAndNeverGivesMoreThanTheDeclaredLength) {
    CheckedFrame frame = FrameOf(Data());
    GetParam().damage(frame);
    for (const bool inOneCall : {false, true}) {
        Buffers target({inOneCall ? Data().size() + 64 : 64u << 10});
        auto done = Decompress(frame, target, {.headOnly = 0, .inOneCall = inOneCall});
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().code, ErrorCode::BadContainer) << done.error().message;
        EXPECT_LE(target.output.size(), Data().size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFrame,
    ::testing::Values(DamageCase{"ChecksumChanged",
                                 [](CheckedFrame& f) { f.storage[f.offset + f.size - 1] ^= 0x5A; }},
                      DamageCase{"ByteChangedInTheMiddle",
                                 [](CheckedFrame& f) { f.storage[f.offset + f.size / 2] ^= 0x10; }},
                      DamageCase{"Truncated", [](CheckedFrame& f) { f.size -= 10; }},
                      DamageCase{"BytesAfterTheFrame",
                                 [](CheckedFrame& f) {
                                     // The appended byte is counted inside the frame, so the frame
                                     // appears to have trailing bytes rather than a changed one.
                                     f.storage.push_back(0);
                                     ++f.size;
                                 }},
                      DamageCase{"LengthOtherThanTheFrames", [](CheckedFrame& f) { ++f.length; }}),
    [](const auto& p) { return std::string(p.param.name); });

// The target, the listener and a buffer that cannot be had each stop the work, with their
// own reason.
TEST(Decompress, TheTargetStopsTheWork) {
    const CheckedFrame frame = FrameOf(Data());
    Buffers receiverStops({4096});
    receiverStops.stopAfter = 3;
    auto stopped = Decompress(frame, receiverStops);
    ASSERT_FALSE(stopped);
    // The message "stop" shows the error is the one Filled returned, not one made by Decompress,
    // and no Filled call follows it.
    EXPECT_EQ(stopped.error().message, "stop");
    EXPECT_EQ(receiverStops.filled, 3u);

    Buffers noMore({4096});
    noMore.refuseAt = 2;
    auto refused = Decompress(frame, noMore);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::OutOfMemory);

    // A zero-length buffer cannot hold anything, and is refused as an invalid argument rather than
    // asked for again.
    Buffers empty({0});
    auto none = Decompress(frame, empty);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, ErrorCode::InvalidArgument);

    Buffers listenerStops({4096});
    listenerStops.cancelAt = 100000;
    auto cancelled = Decompress(frame, listenerStops);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().code, ErrorCode::Cancelled);
    // Cancelling at 100,000 bytes must leave the output short of the data.
    EXPECT_LT(listenerStops.output.size(), Data().size());
}

// The head alone: its bytes without the rest, also from a frame damaged after them.
TEST(Decompress, HeadOnlyGivesTheFirstBytesWithoutTheRest) {
    CheckedFrame frame = FrameOf(Data());
    frame.storage[frame.offset + frame.size - 1] ^= 0x5A; // the checksum at the end
    Bytes head(1900);
    IntoBuffer target(head);
    // The damaged checksum lies past the first 1900 bytes, so asking only for the head still
    // succeeds.
    ASSERT_TRUE(Decompress(frame, target, {.headOnly = 1900}));
    EXPECT_TRUE(std::equal(head.begin(), head.end(), Data().begin()));

    // Data shorter than the head request yields just its 3 bytes, with no error.
    const CheckedFrame small = FrameOf(Bytes{1, 2, 3});
    Bytes all(3);
    IntoBuffer whole(all);
    ASSERT_TRUE(Decompress(small, whole, {.headOnly = 1900}));
    EXPECT_EQ(all, (Bytes{1, 2, 3}));
}

TEST(Decompress, InOneCallFillsTheFirstBuffer) {
    const CheckedFrame frame = FrameOf(Data());
    Buffers target({Data().size()});
    ASSERT_TRUE(Decompress(frame, target, {.headOnly = 0, .inOneCall = true}));
    EXPECT_EQ(target.output, Data());
    EXPECT_EQ(target.asked, 1u);
    // In one-call mode the first buffer must hold everything; one byte short is refused.
    Buffers tooSmall({Data().size() - 1});
    auto refused = Decompress(frame, tooSmall, {.headOnly = 0, .inOneCall = true});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::InvalidArgument);
}

} // namespace
} // namespace kvr
