#include "dlfile/content_hasher.h"

#include "dlfile/stream_sections.h"
#include "dlfile/stream_units.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kvr {
namespace {

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex(test::ToBytes("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// A stream of several sections, one empty, and an allowed-ID section last.
Bytes SampleStream(std::uint32_t firstId, std::size_t idCount) {
    std::array<Bytes, 8> sections{};
    sections[0] = test::PatternBytes(700, 1);
    sections[1] = test::PatternBytes(300000, 2);
    sections[2] = test::PatternBytes(1u << 20, 3);
    sections[5] = test::PatternBytes(5, 4);
    sections[7] = test::PatternBytes(90000, 5);
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < idCount; ++i)
        ids.push_back(firstId + static_cast<std::uint32_t>(i));
    return test::MakeHandStream('f', sections, {}, AllowedIdSection(ids));
}

void ExpectDigestsOf(const StreamDigests& digests, ByteView stream) {
    const auto layout = ReadStreamLayout(stream);
    ASSERT_TRUE(layout);
    EXPECT_EQ(digests.contentId, Sha256Hex(stream));
    for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
        const StreamSection& s = layout->sections[i];
        EXPECT_EQ(digests.sections[i], Sha256Hex(stream.subspan(s.start, s.length())))
            << SectionInfo(s.id).key;
    }
}

// Cuts inside the header, inside sections and on section ends: however the bytes are
// handed over, the digests are those of the whole.
TEST(ContentHasher, PiecesOfAnySizeGiveTheDigestsOfTheWhole) {
    const Bytes stream = SampleStream(1000, 3);
    const auto layout = ReadStreamLayout(stream);
    ASSERT_TRUE(layout);
    const std::vector<std::vector<std::size_t>> cuts = {
        {},                                                 // all at once
        {1000, 1900, 1916},                                 // header in pieces
        {2616, 302616, 302617, 1000000},                    // on and beside section ends
        {7, 4096, 65536, 65537, 500000, 1300000, 1390000}}; // anywhere
    for (const auto& at : cuts) {
        ContentHasher hasher(*layout);
        std::size_t from = 0;
        for (std::size_t cut : at) {
            hasher.Add(ByteView(stream).subspan(from, cut - from));
            from = cut;
        }
        hasher.Add(ByteView(stream).subspan(from));
        EXPECT_EQ(hasher.Added(), stream.size());
        ExpectDigestsOf(hasher.Digests(), stream);
    }
}

// A batch hashes what its units share once and goes on from a copy with each unit's IDs,
// whose count moves the stream's end; the digests are those of each unit's whole stream.
TEST(ContentHasher, ACopyGoesOnWithAnotherLastSection) {
    const Bytes first = SampleStream(1000, 1);
    const auto shared = AllowedIdsStart(first);
    ASSERT_TRUE(shared);
    const auto layout = ReadStreamLayout(first);
    ASSERT_TRUE(layout);
    ContentHasher sharedPart(*layout);
    sharedPart.Add(ByteView(first).first(*shared));
    const std::vector<std::uint32_t> unitIds[] = {{1000}, {7, 8, 9}, {}};
    for (const auto& ids : unitIds) {
        const Bytes section = AllowedIdSection(ids);
        Bytes unitStream(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(*shared));
        unitStream.insert(unitStream.end(), section.begin(), section.end());
        ContentHasher unit(sharedPart);
        unit.Add(section);
        ExpectDigestsOf(unit.Digests(), unitStream);
    }
    // Digests leave the hasher as it was: taking them twice gives the same.
    EXPECT_EQ(sharedPart.Digests().contentId, sharedPart.Digests().contentId);
    EXPECT_EQ(sharedPart.Digests().contentId, Sha256Hex(ByteView(first).first(*shared)));
}

} // namespace
} // namespace kvr
