/*
 * Tests the stream reader against the writer and against streams laid out by hand. For each of 17
 * families, with options on and off, a full design is built, decoded into a fresh design and
 * rebuilt with its input files deleted; it must give back the same stream byte for byte. Further
 * tests cover the header checksum and the header lengths it accepts, how name fields are trimmed
 * and read as Windows-1252, what version 'd' and 'e' headers lack, how the data-tables flag comes
 * from the application image, and how DecodeStream handles parts cut from a stream in full or
 * fields-only scope.
 */
#include "dlfile/app_image.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_writer.h"
#include "support/fixtures.h"
#include "support/whole_stream.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace kvr;
using namespace kvr::test;
namespace L = kvr::layout;

namespace {

Bytes Build(const clsProject& p, const std::filesystem::path& programDir) {
    return test::BuildOrFail(p, programDir);
}

// Text goes at the start of a kNameFieldSize field, with pad after it. The text must fit, because
// std::copy does no bounds check.
Bytes Field(std::string_view text, std::uint8_t pad = ' ') {
    Bytes f(L::kNameFieldSize, pad);
    std::copy(text.begin(), text.end(), f.begin());
    return f;
}

// Compares only the header-level values: file names, option flags, the after-download operation
// and the communication record. Callers compare section contents themselves.
void ExpectSameDesign(const clsProject& a, const clsProject& b) {
    EXPECT_EQ(a.PlcType(), b.PlcType());
    EXPECT_EQ(a.AppFileName, b.AppFileName);
    EXPECT_EQ(a.OsFileName, b.OsFileName);
    EXPECT_EQ(a.BootFileName, b.BootFileName);
    EXPECT_EQ(a.FpgaFileName, b.FpgaFileName);
    EXPECT_EQ(a.FontsFileName, b.FontsFileName);
    EXPECT_EQ(a.DT_FileName, b.DT_FileName);
    EXPECT_EQ(a.OprndsFileName, b.OprndsFileName);
    EXPECT_EQ(a.SyncRTC, b.SyncRTC);
    EXPECT_EQ(a.DoNotSetComm, b.DoNotSetComm);
    EXPECT_EQ(a.BurnApp, b.BurnApp);
    EXPECT_EQ(a.WithUpload, b.WithUpload);
    EXPECT_EQ(a.UserPrompt, b.UserPrompt);
    EXPECT_EQ(a.AllowSelectTask, b.AllowSelectTask);
    EXPECT_EQ(a.WithDataTables, b.WithDataTables);
    EXPECT_EQ(a.AfterDownloadPlcOp, b.AfterDownloadPlcOp);
    EXPECT_EQ(a.GetCommSettings(), b.GetCommSettings());
}

} // namespace

// --- writer and reader agree, for every family, with options on and off

class RoundTrip : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(RoundTrip, OpenedDesignMakesTheSameStreamWithoutItsInputFiles) {
    const auto [family, optionsOn] = GetParam();
    TempDir dir;
    FullDesign d = MakeFullDesign(family, dir.path());
    if (!optionsOn) {
        // Cut and stripped images must read back as such.
        d.project.WithUpload = false;
        d.project.WithDataTables = false;
        d.project.AllowSelectTask = false;
        d.project.UserPrompt = false;
        d.project.SyncRTC = false;
        d.project.AfterDownloadPlcOp = 0;
    }
    Result<WholeStream> built = BuildWholeStream(d.project, d.programDir);
    ASSERT_TRUE(built) << built.error().message;
    // Nothing may be skipped, so that every input's contents are in the first stream and the
    // rebuild below can take them from there once the inputs are gone.
    ASSERT_TRUE(built->skipped.empty());
    const Bytes& first = built->stream;
    // The design as a make leaves it: with the header and fonts name the build resolved.
    KeepResolved(d.project, built->resolved);

    // The design starts as another PLC type and is Reset, so the values that match must come from
    // the stream.
    clsProject opened;
    opened.SetPlcType(ePT_Q870);
    opened.Reset();
    Result<void> loaded = test::DecodeWholeStream(opened, first);
    ASSERT_TRUE(loaded) << loaded.error().message;
    ExpectSameDesign(opened, d.project);
    EXPECT_EQ(opened.EthFavorites(), d.project.EthFavorites());
    EXPECT_EQ(opened.AllowedPlcIds(), d.project.AllowedPlcIds());
    EXPECT_TRUE(opened.HasAppData());
    EXPECT_TRUE(opened.HasOsData());
    // Boot and FPGA images are optional in a design, so they are present only when the fixture
    // gave them.
    EXPECT_EQ(opened.HasBootData(), !d.boot.empty());
    EXPECT_EQ(opened.HasFpgaData(), !d.fpga.empty());
    EXPECT_EQ(opened.ZptData(), d.zpt);
    EXPECT_EQ(opened.ZilData(), d.zil);
    EXPECT_EQ(opened.FileHeader(), d.project.FileHeader());

    // Made again with the input files gone: the embedded contents give the same stream.
    std::filesystem::remove_all(dir / "inputs");
    // The rebuild uses only the opened design. Equality shows that the embedded sections and the
    // kept header are enough.
    const Bytes again = Build(opened, d.programDir);
    EXPECT_EQ(again, first);
}

// Range(0, 17) gives families 0 to 16; with Bool() that makes 34 cases.
INSTANTIATE_TEST_SUITE_P(AllFamilies, RoundTrip,
                         ::testing::Combine(::testing::Range(0, 17), ::testing::Bool()));

// --- header and fields

TEST(CheckHeader, ChecksumCoversTheWholeHeader) {
    clsProject p;
    // The program directory does not exist, yet a default design still gives a stream that starts
    // with a valid 1900-byte header.
    Bytes s = Build(p, "/nonexistent");
    ASSERT_TRUE(CheckHeader(ByteView(s.data(), 1900)));
    Bytes nameChanged = s;
    // A single bit flipped deep in the OS name breaks the check, so the sum covers more than the
    // leading bytes.
    nameChanged[L::kOsName + 10] ^= 0x01;
    EXPECT_FALSE(CheckHeader(ByteView(nameChanged.data(), 1900)));
    Bytes sumChanged = s;
    sumChanged[2] ^= 0x80;
    EXPECT_FALSE(CheckHeader(ByteView(sumChanged.data(), 1900)));
    EXPECT_FALSE(CheckHeader(ByteView(s.data(), 1899))); // only 1900 and 1896 are headers
}

TEST(FieldToText, TrimsPaddingAndReadsWindows1252) {
    // All-zero and all-space fields both read as empty, because trailing zeros and spaces are
    // padding.
    EXPECT_EQ(FieldToText(Bytes(256, 0)), "");
    EXPECT_EQ(FieldToText(Bytes(256, ' ')), "");
    // Leading spaces are dropped as well. The inner space of "a b" below is kept.
    EXPECT_EQ(FieldToText(Field("  C:\\in\\a.ZOS")), "C:\\in\\a.ZOS");
    // In Windows-1252, 0xFC is ü and 0x80 is the euro sign, giving UTF-8 C3 BC and E2 82 AC. The
    // literal is split so that y is not read as part of the hex escape.
    EXPECT_EQ(FieldToText(Field("x\xFC\x80y")), "x\xC3\xBC\xE2\x82\xAC"
                                                "y");
    EXPECT_EQ(FieldToText(Field("name.zos", 0)), "name.zos"); // padded with zeros
    EXPECT_EQ(FieldToText(Field("a b")), "a b");
}

// --- older header versions, laid out by hand

namespace {

// The tests below read index 0 as favourites, 1 as application, 2 as OS, 6 as fonts and 7 as ZIL.
// The pattern sections have different lengths, so a misplaced section shows.
std::array<Bytes, 8> SomeSections() {
    return {Bytes{0xE1, 0xE2},   MakeEnhancedAppImage(), PatternBytes(30, 1), PatternBytes(20, 2),
            PatternBytes(10, 3), PatternBytes(5, 4),     PatternBytes(6, 5),  PatternBytes(7, 6)};
}

// The stream has a 16-byte comm record, allowed ids 1 to 4, type Q870, RTC sync, after-download 1,
// an OS name and the given prompt byte.
Bytes HandStream(std::uint8_t version, std::uint8_t promptFlags) {
    return MakeHandStream(version, SomeSections(), PatternBytes(16, 9), Bytes{1, 2, 3, 4},
                          [&](std::span<std::uint8_t> h) {
                              h[L::kPlcType] = ePT_Q870;
                              h[L::kPromptFlags] = promptFlags;
                              h[L::kSyncRtc] = 1;
                              h[L::kAfterDownloadOp] = 1;
                              const Bytes name = Field("QCO302107_OS.ZOS");
                              std::copy(name.begin(), name.end(), h.begin() + L::kOsName);
                          });
}

} // namespace

class OlderVersions : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(OlderVersions, ZilRunsToTheEndAndNoAllowedIds) {
    const std::uint8_t version = GetParam();
    const Bytes s = HandStream(version, 0x02);
    clsProject p;
    FileHeaderBytes kept = StartingHeader(p);
    kept[1899] = 0x77; // beyond a 1896-byte header: kept
    p.SetFileHeader(kept);
    Result<void> r = test::DecodeWholeStream(p, s);
    ASSERT_TRUE(r) << r.error().message;
    const auto sections = SomeSections();
    EXPECT_EQ(p.EthFavorites(), sections[0]);
    EXPECT_EQ(p.AppData(), sections[1]);
    EXPECT_EQ(p.OsData(), sections[2]);
    EXPECT_EQ(p.FontsData(), sections[6]);
    EXPECT_EQ(p.ZilData(), sections[7]); // the end of the stream, not a header field
    // HandStream passes four allowed ids, yet these versions give none.
    EXPECT_TRUE(p.AllowedPlcIds().empty());
    const auto record = p.GetCommSettings().ToBytes();
    EXPECT_EQ(Bytes(record.begin(), record.end()), PatternBytes(16, 9));
    EXPECT_EQ(p.OsFileName, "QCO302107_OS.ZOS");
    EXPECT_EQ(p.PlcType(), ePT_Q870);
    EXPECT_TRUE(p.SyncRTC);
    EXPECT_EQ(p.AfterDownloadPlcOp, 1);
    ASSERT_TRUE(p.FileHeader());
    // Byte 1899 still holds the 0x77 set before decoding, while the version byte now comes from
    // the stream.
    EXPECT_EQ((*p.FileHeader())[1899], 0x77);
    EXPECT_EQ((*p.FileHeader())[L::kVersion], version);
}

// 0x64 and 0x65 are the ASCII letters 'd' and 'e'.
INSTANTIATE_TEST_SUITE_P(DAndE, OlderVersions, ::testing::Values(0x64, 0x65));

TEST(OlderVersions, PromptByteAndDataTablesByVersion) {
    // 'e' reads both bits and derives data tables from the image (fixture: tables kept).
    clsProject e;
    ASSERT_TRUE(test::DecodeWholeStream(e, HandStream(0x65, 0x02)));
    EXPECT_FALSE(e.UserPrompt);
    EXPECT_TRUE(e.AllowSelectTask);
    EXPECT_TRUE(e.WithDataTables);
    // 'd': any non-zero byte is "prompt"; task selection and data tables stay as they were.
    clsProject d;
    // These start as false so that an unchanged result shows that 'd' does not write them.
    d.AllowSelectTask = false;
    d.WithDataTables = false;
    ASSERT_TRUE(test::DecodeWholeStream(d, HandStream(0x64, 0x02)));
    EXPECT_TRUE(d.UserPrompt);
    EXPECT_FALSE(d.AllowSelectTask);
    EXPECT_FALSE(d.WithDataTables);
    clsProject d0;
    // d0 starts with task selection allowed; a zero prompt byte in 'd' leaves it allowed.
    d0.AllowSelectTask = true;
    ASSERT_TRUE(test::DecodeWholeStream(d0, HandStream(0x64, 0x00)));
    EXPECT_FALSE(d0.UserPrompt);
    EXPECT_TRUE(d0.AllowSelectTask);
}

// --- data tables derived from the embedded application

struct DerivedCase {
    const char* name;
    std::int32_t family;
    Bytes app;
    bool expected;
};

class DerivedDataTables : public ::testing::TestWithParam<DerivedCase> {};

TEST_P(DerivedDataTables, FromTheApplicationImage) {
    const DerivedCase& c = GetParam();
    // The stream is version 'f' (0x66), with an empty favourites section and the case's image as
    // the application section. The type byte picks which family's rules decide.
    const Bytes s = MakeHandStream(0x66, {Bytes{}, c.app}, {}, {}, [&](std::span<std::uint8_t> h) {
        h[L::kPlcType] = static_cast<std::uint8_t>(c.family);
    });
    clsProject p;
    p.WithDataTables = !c.expected; // must be overwritten
    ASSERT_TRUE(test::DecodeWholeStream(p, s));
    EXPECT_EQ(p.WithDataTables, c.expected);
}

namespace {

// Overwrites the upload-end field of an enhanced image. kind3 is passed on to
// MakeEnhancedAppImage.
Bytes EnhancedWithUploadEnd(std::uint32_t uploadEnd, bool kind3 = true) {
    Bytes image = MakeEnhancedAppImage({64, 16, 8, kind3});
    WriteU32(image.data() + app_image::kUploadEnd, uploadEnd);
    return image;
}

} // namespace

// For enhanced images, an upload end of 88 gives no tables and 80 gives tables, but only for the
// upload kind; seven bytes are too few to tell. Classic images follow their record, and K40/Lark
// never has tables.
INSTANTIATE_TEST_SUITE_P(
    Images, DerivedDataTables,
    ::testing::Values(
        DerivedCase{"EnhancedOwnLength", ePT_Q870, EnhancedWithUploadEnd(88), false},
        DerivedCase{"EnhancedSmaller", ePT_Q870, EnhancedWithUploadEnd(80), true},
        DerivedCase{"EnhancedNotUploadKind", ePT_Q1320, EnhancedWithUploadEnd(80, false), false},
        DerivedCase{"EnhancedTooShortToTell", ePT_Q870, Bytes{0, 0, 0, 0, 3, 0, 0}, false},
        DerivedCase{"ClassicWithRecord", ePT_Q6XX, MakeClassicAppImage(true).image, true},
        DerivedCase{"ClassicWithoutRecord", ePT_NXRM, MakeClassicAppImage(false).image, false},
        DerivedCase{"K40Never", ePT_K40_LARK, MakeClassicAppImage(true).image, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(DecodeStream, EmptySectionsLeaveContentsAbsentOneByteSectionsAreRead) {
    // Only favourites (0x09) and fonts (0x01) hold a byte; every other section is empty.
    const Bytes s = MakeHandStream(
        0x66, {Bytes{0x09}, Bytes{}, Bytes{}, Bytes{}, Bytes{}, Bytes{}, Bytes{0x01}, Bytes{}});
    clsProject p;
    ASSERT_TRUE(test::DecodeWholeStream(p, s));
    EXPECT_EQ(p.EthFavorites(), Bytes{0x09});
    EXPECT_TRUE(p.AppData().empty());
    EXPECT_EQ(p.FontsData(), Bytes{0x01});
    EXPECT_FALSE(p.HasFontsData()); // one byte counts as absent
    // A version 'f' stream with an empty allowed-ids section gives no ids.
    EXPECT_TRUE(p.AllowedPlcIds().empty());
}

// --- a stream unpacked in parts, and a stream only reported, decode as the whole one does

namespace {

// Cut as the reader cuts it, whether the checksum holds or not.
StreamParts CutAsTheReaderDoes(ByteView stream) {
    // The layout must parse even when the checksum fails, because the refusal test cuts such a
    // stream.
    auto layout = ReadStreamLayout(stream);
    EXPECT_TRUE(layout) << layout.error().message;
    StreamParts parts;
    parts.layout = *layout;
    // The head is at most 1900 bytes, the larger of the two header sizes. The prefix is everything
    // before the first section, including the comm record.
    parts.head.assign(stream.begin(), stream.begin() + std::min<std::size_t>(stream.size(), 1900));
    const std::size_t first = layout->sections[0].start;
    parts.prefix.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(first));
    for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
        const StreamSection& s = layout->sections[i];
        parts.sections[i].assign(stream.begin() + static_cast<std::ptrdiff_t>(s.start),
                                 stream.begin() + static_cast<std::ptrdiff_t>(s.end));
    }
    return parts;
}

struct StreamCase {
    const char* name;
    Bytes stream;
};

// The settings record placed behind a gap after the header, as a writer of another program
// may place it.
Bytes CommBehindAGap() {
    Bytes s = MakeHandStream(0x66, SomeSections(), PatternBytes(16, 9), Bytes{1, 2, 3, 4});
    const std::size_t gap = 100;
    // Inserting 100 bytes of 0xAA moves the record and every section by 100. The record position
    // and each end field are raised by the same gap, and the header is resealed.
    s.insert(s.begin() + L::kCommSettingsStart, gap, 0xAA);
    WriteU32(s.data() + L::kCommSettingsPos,
             static_cast<std::uint32_t>(L::kCommSettingsStart + gap));
    for (std::size_t field : {L::kEndEthFavorites, L::kEndApp, L::kEndOs, L::kEndBoot, L::kEndFpga,
                              L::kEndZpt, L::kEndFonts, L::kEndZil})
        WriteU32(s.data() + field, ReadU32(s.data() + field) + gap);
    ResealHeader(s);
    return s;
}

} // namespace

class DecodedAlike : public ::testing::TestWithParam<StreamCase> {};

TEST_P(DecodedAlike, FieldsFromTheSectionsTheyNeedGiveTheDesignOfTheWholeStream) {
    const Bytes& stream = GetParam().stream;
    StreamParts all = CutAsTheReaderDoes(stream);
    clsProject whole;
    ASSERT_TRUE(DecodeStream(whole, all, DecodeScope::Everything));
    // The sections moved into the design, none copied.
    for (const Bytes& section : all.sections)
        EXPECT_TRUE(section.empty());
    // Reads from the original stream, because the full decode emptied all.sections.
    const auto section = [&](StreamSectionId id) {
        const StreamSection& s = all.layout.Section(id);
        return Bytes(stream.begin() + static_cast<std::ptrdiff_t>(s.start),
                     stream.begin() + static_cast<std::ptrdiff_t>(s.end));
    };
    EXPECT_EQ(whole.AppData(), section(StreamSectionId::Application));
    EXPECT_EQ(whole.OsData(), section(StreamSectionId::Os));
    EXPECT_EQ(whole.ZilData(), section(StreamSectionId::Zil));
    EXPECT_EQ(whole.AllowedPlcIds(), section(StreamSectionId::AllowedPlcIds));

    // A report's reading keeps only the sections ReadForFields names: every field and the
    // small sections, none of the files' contents, and the parts keep what they hold.
    StreamParts kept = CutAsTheReaderDoes(stream);
    for (std::size_t i = 0; i < kStreamSectionCount; ++i)
        if (!ReadForFields(kStreamSections[i].id))
            kept.sections[i].clear();
    clsProject fields;
    ASSERT_TRUE(DecodeStream(fields, kept, DecodeScope::Fields));
    ExpectSameDesign(whole, fields);
    EXPECT_EQ(fields.FileHeader(), whole.FileHeader());
    EXPECT_EQ(fields.EthFavorites(), whole.EthFavorites());
    EXPECT_EQ(fields.AllowedPlcIds(), whole.AllowedPlcIds());
    EXPECT_TRUE(fields.AppData().empty());
    EXPECT_TRUE(fields.OsData().empty());
    EXPECT_TRUE(fields.ZilData().empty());
    // The fields-only decode left the kept parts in place: the application section is still there,
    // unlike after the full decode.
    EXPECT_EQ(kept.sections[IndexOf(StreamSectionId::Application)],
              section(StreamSectionId::Application));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DecodedAlike,
    ::testing::Values(
        StreamCase{"VersionD", HandStream(0x64, 0x01)},
        StreamCase{"VersionE", HandStream(0x65, 0x02)},
        StreamCase{"VersionF", MakeHandStream(0x66, SomeSections(), PatternBytes(16, 9),
                                              Bytes{1, 2, 3, 4, 5, 6, 7, 8})},
        StreamCase{"CommBehindAGap", CommBehindAGap()},
        StreamCase{"ClassicDataTables",
                   MakeHandStream(0x66, {Bytes{}, MakeClassicAppImage(true).image}, {}, {},
                                  [](std::span<std::uint8_t> h) { h[L::kPlcType] = ePT_Q6XX; })}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(DecodeStream, RefusesBeforeChangingTheDesign) {
    Bytes stream = HandStream(0x66, 0x01);
    stream[L::kSyncRtc] ^= 1; // the checksum no longer holds
    StreamParts parts = CutAsTheReaderDoes(stream);
    clsProject p;
    p.OsFileName = "kept";
    // The bad checksum is caught before anything changes: OsFileName keeps its value and the OS
    // section is not moved out.
    const Result<void> r = DecodeStream(p, parts, DecodeScope::Everything);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::BadStream);
    EXPECT_NE(r.error().message.find("checksum"), std::string::npos) << r.error().message;
    EXPECT_EQ(p.OsFileName, "kept");
    EXPECT_FALSE(parts.sections[IndexOf(StreamSectionId::Os)].empty());

    // Parts that do not add up to what the header places are refused, not read past.
    StreamParts cut = CutAsTheReaderDoes(HandStream(0x66, 0x01));
    // Moving one byte from section 2 to section 3 keeps the total length, but both sections then
    // miss the ends the header gives.
    cut.sections[2].pop_back();
    cut.sections[3].push_back(0);
    clsProject q;
    EXPECT_FALSE(DecodeStream(q, cut, DecodeScope::Everything));
    // So is a section a report needs that the reading did not keep.
    StreamParts missing = CutAsTheReaderDoes(HandStream(0x66, 0x01));
    missing.sections[IndexOf(StreamSectionId::Application)].clear();
    EXPECT_FALSE(DecodeStream(q, missing, DecodeScope::Fields));
}
