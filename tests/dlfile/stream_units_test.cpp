// The part of the design's stream before its allowed-ID section, followed by a unit's
// section, is the writer's stream for the design with the unit's IDs; streams the writer
// did not make are refused.

#include "dlfile/stream_units.h"
#include "dlfile/stream_writer.h"
#include "packing/container.h"
#include "project/plc_family.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace kvr::test {
namespace {

TEST(StreamUnits, SharedPartAndUnitIdsGiveTheWritersStream) {
    TempDir root;
    FullDesign d = MakeFullDesign(static_cast<std::int32_t>(ePT_Q870), root.path());
    const std::vector<std::uint32_t> before = {7, 8, 9};
    d.project.LetAllowedPlcIds(AllowedIdSection(before));
    const Bytes stream = BuildOrFail(d.project, d.programDir);
    auto shared = AllowedIdsStart(stream);
    ASSERT_TRUE(shared) << shared.error().message;

    // More, fewer and no IDs: the section is last, so its length may change freely.
    for (const std::vector<std::uint32_t>& ids :
         {std::vector<std::uint32_t>{0xFFFFFFFFu}, std::vector<std::uint32_t>{1, 2, 3, 4, 5},
          std::vector<std::uint32_t>{}}) {
        const Bytes section = AllowedIdSection(ids);
        Bytes unit(stream.begin(), stream.begin() + static_cast<long>(*shared));
        unit.insert(unit.end(), section.begin(), section.end());
        d.project.LetAllowedPlcIds(section);
        EXPECT_EQ(unit, BuildOrFail(d.project, d.programDir)) << ids.size() << " IDs";
    }
}

// What a batch keeps of the first unit's stream, handed over in pieces of any size: the
// shared part exactly; a stream it cannot go on from, or more bytes than announced, refused.
TEST(StreamUnits, KeeperKeepsTheSharedPartOfAStreamHandedOverInPieces) {
    TempDir root;
    FullDesign d = MakeFullDesign(static_cast<std::int32_t>(ePT_Q870), root.path());
    d.project.LetAllowedPlcIds(AllowedIdSection(std::vector<std::uint32_t>{7, 8, 9}));
    const Bytes stream = BuildOrFail(d.project, d.programDir);
    auto shared = AllowedIdsStart(stream);
    ASSERT_TRUE(shared) << shared.error().message;
    const auto keep = [](ByteView bytes, std::size_t piece) {
        SharedPartKeeper keeper;
        EXPECT_TRUE(keeper.Begin(bytes.size()));
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            EXPECT_TRUE(keeper.Add(bytes.subspan(at, std::min(piece, bytes.size() - at))));
        return keeper.Take();
    };
    for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{7}, stream.size()}) {
        auto kept = keep(stream, piece);
        ASSERT_TRUE(kept) << kept.error().message;
        EXPECT_EQ(*kept, Bytes(stream.begin(), stream.begin() + static_cast<long>(*shared)));
    }

    const std::array<Bytes, 8> sections = {
        Bytes{}, PatternBytes(64, 1), Bytes{}, Bytes{}, Bytes{}, Bytes{}, Bytes{}, Bytes{}};
    auto oldVersion = keep(MakeHandStream('e', sections), 100);
    ASSERT_FALSE(oldVersion);
    EXPECT_EQ(oldVersion.error().code, ErrorCode::BadStream);

    SharedPartKeeper keeper;
    ASSERT_TRUE(keeper.Begin(4));
    EXPECT_FALSE(keeper.Add(PatternBytes(5, 1)));
}

TEST(StreamUnits, StreamsTheWriterDidNotMakeAreRefused) {
    const std::array<Bytes, 8> sections = {
        Bytes{}, PatternBytes(64, 1), Bytes{}, Bytes{}, Bytes{}, Bytes{},
        Bytes{}, PatternBytes(8, 2)};
    Bytes oldVersion = MakeHandStream('e', sections);
    Bytes badChecksum =
        MakeHandStream('f', sections, {}, AllowedIdSection(std::vector<std::uint32_t>{5}));
    badChecksum[60] ^= 1;
    Bytes tooShort = PatternBytes(100, 3);
    for (const Bytes* stream : {&oldVersion, &badChecksum, &tooShort}) {
        auto shared = AllowedIdsStart(*stream);
        ASSERT_FALSE(shared);
        EXPECT_EQ(shared.error().code, ErrorCode::BadStream);
    }
}

TEST(StreamUnits, AUnitStreamMayReachTheLargestADownloadFileCarries) {
    const Bytes four = AllowedIdSection(std::vector<std::uint32_t>{1});
    EXPECT_TRUE(FitsWithIds(kMaxUnpackedSize - 4, four));
    auto over = FitsWithIds(kMaxUnpackedSize - 3, four);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().code, ErrorCode::TooLarge);
}

} // namespace
} // namespace kvr::test
