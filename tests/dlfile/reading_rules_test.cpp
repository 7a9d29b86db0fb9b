// What the reader makes of header values the writer never writes: option bytes other
// than 0 and 1, other bits of the prompt byte, after-download values above 3, a
// communication record away from the end of the header, names holding the bytes
// Windows-1252 leaves undefined; and how K40/Lark application text splits into lines.

#include "base/bytes.h"
#include "dlfile/app_image.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_reader.h"
#include "support/fixtures.h"
#include "support/whole_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kvr;
using namespace kvr::test;
namespace L = kvr::layout;

namespace {

constexpr std::uint8_t kD = L::kVersionD;
constexpr std::uint8_t kE = L::kVersionE;
constexpr std::uint8_t kF = L::kVersionF;

// A stream with a small favourites section and header byte `at` set to value.
Bytes StreamWithByte(std::uint8_t version, std::size_t at, std::uint8_t value) {
    return MakeHandStream(version, {Bytes{0xE1, 0xE2}}, {}, {},
                          [&](std::span<std::uint8_t> h) { h[at] = value; });
}

clsProject Opened(ByteView stream) {
    clsProject p;
    p.Reset();
    Result<void> loaded = test::DecodeWholeStream(p, stream);
    EXPECT_TRUE(loaded) << loaded.error().message;
    return p;
}

} // namespace

// --- option bytes 52 to 55: 0 is no, anything else is yes

struct FlagCase {
    const char* name;
    std::uint8_t version;
    std::size_t offset;
    std::uint8_t stored;
    bool clsProject::*field;
    bool expected;
};

class OptionFlagBytes : public ::testing::TestWithParam<FlagCase> {};

TEST_P(OptionFlagBytes, ZeroIsNoAnyOtherValueIsYes) {
    const FlagCase& c = GetParam();
    const clsProject p = Opened(StreamWithByte(c.version, c.offset, c.stored));
    EXPECT_EQ(p.*c.field, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, OptionFlagBytes,
    ::testing::Values(
        FlagCase{"SyncRtcZero", kF, L::kSyncRtc, 0, &clsProject::SyncRTC, false},
        FlagCase{"SyncRtcTwo", kF, L::kSyncRtc, 2, &clsProject::SyncRTC, true},
        FlagCase{"ForceCommAllBits", kF, L::kDoNotSetComm, 0xFF, &clsProject::DoNotSetComm, true},
        FlagCase{"BackupHighBit", kE, L::kBurnApp, 0x80, &clsProject::BurnApp, true},
        FlagCase{"UploadInD", kD, L::kWithUpload, 0x10, &clsProject::WithUpload, true},
        FlagCase{"UploadZeroInD", kD, L::kWithUpload, 0, &clsProject::WithUpload, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

// --- byte 56: two bits in 'e' and 'f', one flag in 'd'

struct PromptCase {
    const char* name;
    std::uint8_t version;
    std::uint8_t stored;
    bool userPrompt;
    bool selectTask;
};

class PromptByte : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptByte, ReadsOnlyWhatTheVersionDefines) {
    const PromptCase& c = GetParam();
    const clsProject p = Opened(StreamWithByte(c.version, L::kPromptFlags, c.stored));
    EXPECT_EQ(p.UserPrompt, c.userPrompt);
    EXPECT_EQ(p.AllowSelectTask, c.selectTask);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PromptByte,
    ::testing::Values(PromptCase{"FNone", kF, 0x00, false, false},
                      PromptCase{"FBoth", kF, 0x03, true, true},
                      PromptCase{"FOtherBitsOnly", kF, 0xFC, false, false},
                      PromptCase{"FPromptAmongOtherBits", kF, 0x05, true, false},
                      PromptCase{"ETaskAmongOtherBits", kE, 0xFE, false, true},
                      // 'd' has one flag: any value prompts and never allows task selection.
                      PromptCase{"DTaskBitIsPrompt", kD, 0x02, true, false},
                      PromptCase{"DHighBitIsPrompt", kD, 0x80, true, false},
                      PromptCase{"DZero", kD, 0x00, false, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

// --- byte 57: every value is accepted and kept

TEST(AfterDownloadByte, EveryValueIsAcceptedAndKeptInEveryVersion) {
    for (const std::uint8_t version : {kD, kE, kF})
        for (const std::uint8_t stored : {0, 3, 4, 0xFF}) {
            SCOPED_TRACE(std::to_string(version) + " " + std::to_string(stored));
            const clsProject p = Opened(StreamWithByte(version, L::kAfterDownloadOp, stored));
            EXPECT_EQ(p.AfterDownloadPlcOp, stored);
        }
}

TEST(OptionBytes, AFileMadeAgainHoldsCanonicalFlagsAndKeepsTheCommand) {
    const Bytes odd =
        MakeHandStream(kF, {Bytes{0xE1, 0xE2}}, {}, {}, [](std::span<std::uint8_t> h) {
            h[L::kSyncRtc] = 2;
            h[L::kDoNotSetComm] = 0xFF;
            h[L::kBurnApp] = 0;
            h[L::kWithUpload] = 0x40;
            h[L::kPromptFlags] = 0xFD;
            h[L::kAfterDownloadOp] = 9;
        });
    clsProject p = Opened(odd);
    const Bytes again = BuildOrFail(p);
    ASSERT_GE(again.size(), L::kHeaderSizeF);
    const Bytes options(again.begin() + L::kSyncRtc, again.begin() + L::kAfterDownloadOp + 1);
    EXPECT_EQ(options, (Bytes{1, 1, 0, 1, 0x01, 9}));
}

// --- the communication record wherever header bytes 8 to 11 put it

namespace {

// A stream whose 16-byte record starts at commAt, followed by a two-byte favourites
// section; every later section is empty. Bytes between the header and the record are 0xEE.
Bytes StreamWithRecordAt(std::uint8_t version, std::size_t commAt) {
    const std::size_t headerSize = version == kF ? L::kHeaderSizeF : L::kHeaderSizeDE;
    const std::size_t favoritesEnd = commAt + kCommSettingsSize + 2;
    Bytes s(std::max(headerSize, favoritesEnd), 0xEE);
    std::fill_n(s.begin(), headerSize, std::uint8_t{0});
    s[L::kVersion] = version;
    WriteU32(s.data() + L::kCommSettingsPos, static_cast<std::uint32_t>(commAt));
    for (std::size_t i = 0; i < kCommSettingsSize; ++i)
        s[commAt + i] = static_cast<std::uint8_t>(0x10 + i);
    s[favoritesEnd - 2] = 0xF1;
    s[favoritesEnd - 1] = 0xF2;
    for (const StreamSectionInfo& f : kStreamSections)
        if (f.endField != 0 && (f.endField != L::kEndZil || version == kF))
            WriteU32(s.data() + f.endField, static_cast<std::uint32_t>(favoritesEnd));
    ResealHeader(s);
    return s;
}

} // namespace

struct RecordCase {
    const char* name;
    std::uint8_t version;
    std::size_t commAt;
};

class RecordPosition : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordPosition, RecordIsReadWhereTheHeaderPutsItAndTheSectionsFollowIt) {
    const RecordCase& c = GetParam();
    const Bytes s = StreamWithRecordAt(c.version, c.commAt);
    const clsProject p = Opened(s);
    const auto record = p.GetCommSettings().ToBytes();
    EXPECT_TRUE(std::equal(record.begin(), record.end(), s.begin() + c.commAt));
    EXPECT_EQ(p.EthFavorites(), (Bytes{0xF1, 0xF2}));
}

INSTANTIATE_TEST_SUITE_P(Positions, RecordPosition,
                         ::testing::Values(RecordCase{"FAfterHeader", kF, 1900},
                                           RecordCase{"EAfterHeader", kE, 1896},
                                           RecordCase{"DAfterHeader", kD, 1896},
                                           RecordCase{"FAfterAGap", kF, 1910},
                                           RecordCase{"DAfterAGapAsLongAsAnFHeader", kD, 1900},
                                           RecordCase{"FInsideTheHeader", kF, 100}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// --- names: every byte is a character, so every field reads back to its bytes

TEST(NameFields, UndefinedWindows1252BytesReadAsControlsAndAreWrittenBack) {
    const std::string stored = "A\x81\x8D\x8F\x90\x9DZ";
    const Bytes s = MakeHandStream(kF, {}, {}, {}, [&](std::span<std::uint8_t> h) {
        std::fill_n(h.begin() + L::kDtName, L::kNameFieldSize, std::uint8_t{' '});
        std::copy(stored.begin(), stored.end(), h.begin() + L::kDtName);
    });
    clsProject p = Opened(s);
    EXPECT_EQ(p.DT_FileName, "A\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9DZ");
    const Bytes again = BuildOrFail(p);
    ASSERT_GE(again.size(), L::kHeaderSizeF);
    EXPECT_TRUE(std::equal(s.begin() + L::kDtName, s.begin() + L::kDtName + L::kNameFieldSize,
                           again.begin() + L::kDtName));
}

// --- K40/Lark application text: where lines end

struct K40LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> decoded; // Windows-1252, one byte per character
};

class K40Lines : public ::testing::TestWithParam<K40LinesCase> {};

TEST_P(K40Lines, SplitAtCarriageReturnsOnly) {
    const K40LinesCase& c = GetParam();
    TempDir dir;
    Result<Bytes> got = ReadK40Application(WriteFile(dir / "P.D40", c.text));
    ASSERT_TRUE(got) << got.error().message;
    // K40Decoded writes each byte as its own UTF-16 unit: right for ASCII and for the
    // undefined bytes, whose control characters have the byte's number.
    EXPECT_EQ(*got, K40Decoded(c.decoded));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, K40Lines,
    ::testing::Values(K40LinesCase{"LineFeedAloneIsACharacter", "ab\ncd", {"dc\nba"}},
                      K40LinesCase{"FinalCrLfStartsNoLine", "ab\r\n", {"ba"}},
                      K40LinesCase{"FinalCrStartsNoLine", "ab\r", {"ba"}},
                      K40LinesCase{"LineFeedBeforeACrBelongsToTheLine", "ab\n\r", {"\nba"}},
                      K40LinesCase{"TwoEndsMakeAnEmptyLine", "a\r\rb", {"a", "", "`"}},
                      K40LinesCase{"CrThenCrLf", "a\r\r\n", {"a", ""}},
                      K40LinesCase{"OnlyALineEnd", "\r\n", {""}},
                      // Line 1 lowers 0x82 to 0x81, which Windows-1252 leaves undefined: U+0081.
                      K40LinesCase{"LoweredToAnUndefinedByte", "x\r\x82", {"x", "\x81"}}),
    [](const auto& tc) { return std::string(tc.param.name); });
