#include "report/sha256.h"

#include "dlfile/stream_sections.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kvr {
namespace {


// A stream of several sections, one empty, some larger than a chunk.
Bytes SampleStream() {
    std::array<Bytes, 8> sections{};
    sections[0] = test::PatternBytes(700, 1);
    sections[1] = test::PatternBytes(300000, 2);
    sections[2] = test::PatternBytes(1u << 20, 3);
    sections[5] = test::PatternBytes(5, 4);
    sections[7] = test::PatternBytes(90000, 5);
    return test::MakeHandStream('f', sections, {}, test::PatternBytes(12, 6));
}

void ExpectHashesOf(const kvr::StreamHasher& hasher, ByteView stream, const StreamLayout& layout) {
    EXPECT_EQ(hasher.ContentId(), kvr::Sha256Hex(stream));
    for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
        const StreamSection& s = layout.sections[i];
        EXPECT_EQ(hasher.SectionHashes()[i], kvr::Sha256Hex(stream.subspan(s.start, s.length())))
            << SectionInfo(s.id).key;
    }
}

// Chunk boundaries inside the header, inside sections and on section ends: every way the
// unpacking may hand the stream over gives the hashes of the whole.
TEST(StreamHasher, FollowingTheStreamInAnyChunksGivesTheHashesOfTheWhole) {
    const Bytes stream = SampleStream();
    const auto layout = ReadStreamLayout(stream);
    ASSERT_TRUE(layout);
    const std::vector<std::vector<std::size_t>> cuts = {
        {},                                                 // all at once
        {1000, 1900, 1916},                                 // header in pieces
        {2616, 302616, 302617, 1000000},                    // on and beside section ends
        {7, 4096, 65536, 65537, 500000, 1300000, 1390000}}; // anywhere
    for (const auto& at : cuts) {
        kvr::StreamHasher hasher;
        for (std::size_t cut : at)
            hasher.Follow(ByteView(stream).first(cut), stream.size());
        hasher.Follow(stream, stream.size());
        hasher.Finish(stream, *layout);
        ExpectHashesOf(hasher, stream, *layout);
    }
}

TEST(StreamHasher, WithoutFollowingHashesOnFinish) {
    const Bytes stream = SampleStream();
    const auto layout = ReadStreamLayout(stream);
    ASSERT_TRUE(layout);
    kvr::StreamHasher hasher;
    hasher.Finish(stream, *layout);
    ExpectHashesOf(hasher, stream, *layout);
}

// The unpacking gave up part-way: the helpers stop before the bytes go away.
TEST(StreamHasher, StopsWhenTheBytesGoAway) {
    const Bytes whole = SampleStream();
    const auto layout = ReadStreamLayout(whole);
    ASSERT_TRUE(layout);
    auto first = std::make_unique<Bytes>(whole);
    kvr::StreamHasher hasher;
    hasher.Follow(ByteView(*first).first(400000), first->size());
    hasher.Follow(ByteView(), first->size());
    // Nothing of the first bytes may be read any more (AddressSanitizer sees a read of
    // the freed buffer); what they held must not reach the hashes.
    std::fill(first->begin(), first->end(), std::uint8_t{0xEE});
    first.reset();
    const Bytes second = whole;
    hasher.Finish(second, *layout);
    ExpectHashesOf(hasher, second, *layout);
}

} // namespace
} // namespace kvr
