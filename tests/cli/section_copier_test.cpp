#include "cli/section_copier.h"

#include "dlfile/stream_sections.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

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

void ExpectSectionsOf(const cli::SectionCopies& copies, ByteView stream,
                      const StreamLayout& layout) {
    for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
        const StreamSection& s = layout.sections[i];
        const ByteView expected = stream.subspan(s.start, s.length());
        EXPECT_EQ(copies[i], Bytes(expected.begin(), expected.end())) << StreamSectionKey(s.id);
    }
}

// Chunk boundaries inside the header, inside sections and on section ends; and no following
// at all: the copies are the sections of the whole.
TEST(SectionCopier, CopiesTheSectionsHoweverTheStreamArrives) {
    const Bytes stream = SampleStream();
    const auto layout = ReadStreamLayout(stream);
    ASSERT_TRUE(layout);
    const std::vector<std::vector<std::size_t>> cuts = {
        {},                                    // all at once
        {1000, 1900, 1916},                    // header in pieces
        {2616, 302616, 302617, 1000000},       // on and beside section ends
        {7, 65537, 500000, 1300000, 1390000}}; // anywhere
    for (const auto& at : cuts) {
        cli::SectionCopier copier;
        for (std::size_t cut : at)
            copier.Follow(ByteView(stream).first(cut), stream.size());
        copier.Follow(stream, stream.size());
        ExpectSectionsOf(copier.Finish(stream, *layout), stream, *layout);
    }
    cli::SectionCopier unfollowed;
    ExpectSectionsOf(unfollowed.Finish(stream, *layout), stream, *layout);
}

// The unpacking gave up part-way: the helper stops before the bytes go away.
TEST(SectionCopier, StopsWhenTheBytesGoAway) {
    auto stream = std::make_unique<Bytes>(SampleStream());
    cli::SectionCopier copier;
    copier.Follow(ByteView(*stream).first(400000), stream->size());
    copier.Follow(ByteView(), stream->size());
    stream.reset();
    SUCCEED();
}

} // namespace
} // namespace kvr
