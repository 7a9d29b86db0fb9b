/*
 * Tests for the stream builder: each case builds a design either whole in memory with
 * BuildWholeStream or handed piece by piece to a StreamFeed with BuildStream, then reads the bytes
 * back at the fixed header offsets of kvr::layout and between the end fields listed in
 * kStreamSections. The helpers in the first anonymous namespace read 32-bit and version fields and
 * cut one section out of a stream. Fixtures make full designs whose input files sit in a temporary
 * folder. An input that gives nothing does not fail the build; it is listed in the result's
 * skipped list, and the stream is built without it.
 */
#include "dlfile/app_image.h"
#include "dlfile/file_io.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_writer.h"
#include "dlfile/versions.h"
#include "support/fixtures.h"
#include "support/whole_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace kvr;
using namespace kvr::test;
namespace L = kvr::layout;

namespace {

// Reads the 32-bit field at offset at; nothing checks bounds, so at + 4 must lie within s.
std::uint32_t U32At(const Bytes& s, std::size_t at) {
    return ReadU32(s.data() + at);
}

// A version field is three 16-bit values at at, at + 2 and at + 4, taken into FileVersion in that
// order.
FileVersion VersionAt(const Bytes& s, std::size_t at) {
    return {ReadI16(s.data() + at), ReadI16(s.data() + at + 2), ReadI16(s.data() + at + 4)};
}

// The bytes of section i (in stream order, 0 = Ethernet favourites .. 7 = ZIL).
Bytes SectionOf(const Bytes& s, std::size_t i) {
    // Sections lie back to back: each starts where the previous one's end field points, and the
    // first starts right after the communication record, whose position is a header field. In the
    // empty K40 build below the record sits at 1900, so section 0 starts at 1900 + 16 = 1916, and
    // every end field also holds 1916, so each section is empty.
    const std::size_t start = i == 0 ? U32At(s, L::kCommSettingsPos) + kCommSettingsSize
                                     : U32At(s, kStreamSections[i - 1].endField);
    const std::size_t end = U32At(s, kStreamSections[i].endField);
    return Bytes(s.begin() + static_cast<std::ptrdiff_t>(start),
                 s.begin() + static_cast<std::ptrdiff_t>(end));
}
// Section indices in stream order, for SectionOf and the loops over sections.
enum { kEth, kApp, kOs, kBoot, kFpga, kZpt, kFonts, kZil };

// The allowed-ID section has no end field of its own; it runs from the ZIL end field to the end of
// the stream.
Bytes AllowedIdsOf(const Bytes& s) {
    return Bytes(s.begin() + static_cast<std::ptrdiff_t>(U32At(s, L::kEndZil)), s.end());
}

// Used for inputs whose first four bytes go to a header prefix field instead of their section.
Bytes Tail(const Bytes& b, std::size_t from) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.end());
}

// Without a program folder, the default path points nowhere, so no MISC files are found; a failed
// build fails the test inside BuildOrFail.
Bytes Build(const clsProject& p, const std::filesystem::path& programDir = "/nonexistent") {
    return test::BuildOrFail(p, programDir);
}

} // namespace

// A design with no file names gives only the 1900-byte header and the 16-byte communication
// record, with every section empty.
TEST(BuildStream, EmptyK40DesignIsHeaderAndCommunicationRecordOnly) {
    clsProject p;
    p.SetPlcType(ePT_K40_LARK);
    Result<WholeStream> r = BuildWholeStream(p, DataFolders());
    ASSERT_TRUE(r) << r.error().message;
    const Bytes& s = r->stream;
    ASSERT_EQ(s.size(), 1916u);
    EXPECT_EQ(r->length, 1916u);
    for (const StreamSectionInfo& section : kStreamSections) {
        // Entries whose endField is 0 have no end field in the header and are skipped.
        if (section.endField != 0) {
            EXPECT_EQ(U32At(s, section.endField), 1916u) << section.name;
        }
    }
    EXPECT_EQ(U32At(s, L::kCommSettingsPos), 1900u);
    EXPECT_EQ(U32At(s, L::kOsPrefix), 0u);
    EXPECT_EQ(U32At(s, L::kBootPrefix), 0u);
    EXPECT_EQ(U32At(s, L::kFpgaPrefix), 0u);
    EXPECT_EQ(s[L::kVersion], 0x66);
    EXPECT_EQ(s[L::kPromptFlags], 1);
    // In this empty design these header bytes carry fixed fill: 0xFF from 58 to 75, zero from 76
    // to 81.
    for (std::size_t i = 58; i < 76; ++i)
        EXPECT_EQ(s[i], 0xFF) << i;
    for (std::size_t i = 76; i < 82; ++i)
        EXPECT_EQ(s[i], 0) << i;
    // The loop runs from the application name field to the end of the operands name field, so it
    // checks every name field placed between them.
    for (std::size_t i = L::kAppName; i < L::kOprndsName + L::kNameFieldSize; ++i)
        ASSERT_EQ(s[i], 0) << i;
    // The checksum covers the header with its own four bytes zero; the build returns it.
    EXPECT_TRUE(CheckHeader(ByteView(s.data(), 1900)));
    // The header reported as resolved is exactly the stream's leading bytes, so a caller can keep
    // it as the design's header.
    EXPECT_TRUE(std::equal(r->resolved.header.begin(), r->resolved.header.end(), s.begin()));
}

// Each option lands in its own header byte. The prompt byte depends on UserPrompt and
// AllowSelectTask: false and true give 2 here, while the empty design above gives 1.
TEST(BuildStream, OptionBytes) {
    clsProject p;
    p.SetPlcType(ePT_Q6XX);
    p.SyncRTC = true;
    p.DoNotSetComm = false;
    p.BurnApp = true;
    p.WithUpload = false;
    p.UserPrompt = false;
    p.AllowSelectTask = true;
    p.AfterDownloadPlcOp = 2;
    const Bytes s = Build(p);
    EXPECT_EQ(s[L::kPlcType], 3);
    EXPECT_EQ(s[L::kSyncRtc], 1);
    EXPECT_EQ(s[L::kDoNotSetComm], 0);
    EXPECT_EQ(s[L::kBurnApp], 1);
    EXPECT_EQ(s[L::kWithUpload], 0);
    EXPECT_EQ(s[L::kPromptFlags], 2);
    EXPECT_EQ(s[L::kAfterDownloadOp], 2);
}

// Names are converted to Windows-1252 and right-padded with spaces to 256 bytes. Tracing the
// operands name C, :, \, P, r, ü, f, u, n, g: ü is at index 5 as the single byte 0xFC, and index
// 10 is the first padding space.
TEST(BuildStream, NameFieldsArePaddedWithSpacesInWindows1252) {
    clsProject p;
    p.SetPlcType(ePT_Q6XX);
    p.DT_FileName = "ABCDEFGHIJ"; // ten characters, no file read
    p.OprndsFileName = "C:\\Pr\xC3\xBC"
                       "fung";             // "Prüfung": ü is one byte 0xFC
    p.AppFileName = std::string(256, 'a'); // exactly fits; missing file
    Result<WholeStream> r = BuildWholeStream(p, DataFolders());
    ASSERT_TRUE(r) << r.error().message;
    const Bytes& s = r->stream;
    EXPECT_EQ(std::string(s.begin() + L::kDtName, s.begin() + L::kDtName + 10), "ABCDEFGHIJ");
    for (std::size_t i = L::kDtName + 10; i < L::kDtName + 256; ++i)
        ASSERT_EQ(s[i], ' ') << i;
    EXPECT_EQ(s[L::kOprndsName + 5], 0xFC);
    EXPECT_EQ(s[L::kOprndsName + 10], ' ');
    EXPECT_EQ(s[L::kAppName + 255], 'a');
    EXPECT_EQ(s[L::kOsName], 0); // empty names stay zero
}

// One name that must be refused: label is the text the error message must begin with, and field is
// the clsProject member the value is written through.
struct RefusedName {
    const char* label;
    std::string clsProject::*field;
    std::string value;
};

class RefusedNames : public ::testing::TestWithParam<RefusedName> {};

// The value is set through the member pointer; rfind(label, 0) == 0 checks that the message begins
// with label.
TEST_P(RefusedNames, NameThatCannotBeStoredIsRefusedNamingTheField) {
    const RefusedName& c = GetParam();
    clsProject p;
    p.SetPlcType(ePT_Q6XX);
    p.*c.field = c.value;
    Result<WholeStream> r = BuildWholeStream(p, DataFolders());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::InvalidArgument);
    EXPECT_EQ(r.error().message.rfind(c.label, 0), 0u) << r.error().message;
}

// One character more than the 256 bytes a name field holds.
const std::string kTooLong(257, 'n');
const std::string kNot1252 = "C:\\\xE5\x90\x8D.DQI"; // a CJK character

INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedNames,
    ::testing::Values(
        RefusedName{"Application file name is too long", &clsProject::AppFileName, kTooLong},
        RefusedName{"O/S file name is too long", &clsProject::OsFileName, kTooLong},
        RefusedName{"Boot file name is too long", &clsProject::BootFileName, kTooLong},
        RefusedName{"Binary Library file name is too long", &clsProject::FpgaFileName, kTooLong},
        RefusedName{"Fonts file name is too long", &clsProject::FontsFileName, kTooLong},
        RefusedName{"Data tables file name is too long", &clsProject::DT_FileName, kTooLong},
        RefusedName{"Operands file name is too long", &clsProject::OprndsFileName, kTooLong},
        RefusedName{"Application file name cannot be stored", &clsProject::AppFileName, kNot1252},
        RefusedName{"Operands file name cannot be stored", &clsProject::OprndsFileName, kNot1252}));

// The family and the after-download command each take one header byte, so -1 and 256 are refused
// for either, with a message naming the range 0 to 255.
TEST(BuildStream, RefusesFamilyAndCommandTheHeaderCannotHold) {
    for (auto [family, command] : {std::pair{-1, 0}, {256, 0}, {4, 256}, {4, -1}}) {
        clsProject p;
        p.SetPlcType(family);
        p.AfterDownloadPlcOp = command;
        Result<WholeStream> r = BuildWholeStream(p, DataFolders());
        ASSERT_FALSE(r) << family << " " << command;
        EXPECT_EQ(r.error().code, ErrorCode::InvalidArgument);
        EXPECT_NE(r.error().message.find("0 to 255"), std::string::npos);
    }
}

// A one-byte favourites list is written, but a one-byte allowed-ID list is not: the stream is 1916
// + 1 = 1917 bytes, and nothing follows the ZIL end.
TEST(BuildStream, OneByteFavouritesAreEmbeddedOtherOneByteContentsAreNot) {
    clsProject p;
    p.SetPlcType(ePT_Q870);
    p.LetEthFavorites({0x42});
    p.LetAllowedPlcIds({0x01});
    const Bytes s = Build(p);
    EXPECT_EQ(SectionOf(s, kEth), Bytes{0x42});
    EXPECT_EQ(s.size(), 1917u);
    EXPECT_TRUE(AllowedIdsOf(s).empty());
}

// --- every family with every slot filled

class FullDesignBuild : public ::testing::TestWithParam<int> {};

// For each family a design with every slot filled is built and each section compared with the
// fixture's inputs; enhanced families move four-byte prefixes into the header and take their fonts
// from MISC. The copy made before the build shows afterwards that the build changed nothing in the
// design.
TEST_P(FullDesignBuild, SectionsVersionsAndMiscFiles) {
    const int family = GetParam();
    TempDir dir;
    FullDesign d = MakeFullDesign(family, dir.path());
    const clsProject before = d.project;
    Result<WholeStream> r = BuildWholeStream(d.project, d.programDir);
    ASSERT_TRUE(r) << r.error().message;
    // gtest evaluates the streamed message only when the assertion fails, so front() is called
    // only on a non-empty list.
    ASSERT_TRUE(r->skipped.empty()) << r->skipped.front().reason;
    const Bytes& s = r->stream;
    const bool enhanced = IsEnhancedFamily(family);

    EXPECT_EQ(s[L::kPlcType], family);
    EXPECT_EQ(SectionOf(s, kEth), d.project.EthFavorites());
    EXPECT_EQ(SectionOf(s, kApp), d.app); // every option on: the image stays whole
    // Enhanced O/S, boot and QCF files lose their first four bytes to the header.
    EXPECT_EQ(SectionOf(s, kOs), enhanced ? Tail(d.os, 4) : d.os);
    if (enhanced) {
        EXPECT_TRUE(std::equal(d.os.begin(), d.os.begin() + 4, s.begin() + L::kOsPrefix));
    }
    // Boot and FPGA inputs may be empty for some families; when present, their first four bytes
    // always go to the header.
    EXPECT_EQ(SectionOf(s, kBoot), d.boot.empty() ? Bytes{} : Tail(d.boot, 4));
    EXPECT_EQ(SectionOf(s, kFpga), d.fpga.empty() ? Bytes{} : Tail(d.fpga, 4));
    EXPECT_EQ(SectionOf(s, kZpt), d.zpt);
    EXPECT_EQ(SectionOf(s, kFonts), enhanced ? d.miscFonts : d.fonts);
    EXPECT_EQ(SectionOf(s, kZil), d.zil);
    EXPECT_EQ(AllowedIdsOf(s), d.project.AllowedPlcIds());
    // The communication record fills bytes 1900 to 1915, right after the header.
    EXPECT_TRUE(std::equal(s.begin() + 1900, s.begin() + 1916,
                           d.project.GetCommSettings().ToBytes().begin()));

    // A version that was never set reads as three zeros.
    const FileVersion none{};
    if (enhanced) {
        EXPECT_EQ(VersionAt(s, L::kOsVersion), (FileVersion{3, 21, 7}));
        EXPECT_EQ(VersionAt(s, L::kBootVersion), (FileVersion{1, 20, 3}));
        EXPECT_TRUE(std::equal(d.boot.begin(), d.boot.begin() + 4, s.begin() + L::kBootPrefix));
        EXPECT_EQ(VersionAt(s, L::kFpgaVersion), d.fpga.empty() ? none : (FileVersion{2, 1, 4}));
    } else if (family == ePT_K40_LARK) {
        EXPECT_EQ(VersionAt(s, L::kOsVersion), (FileVersion{3, 21, 5}));
    } else {
        EXPECT_EQ(VersionAt(s, L::kOsVersion), (FileVersion{2, 3, 15}));
        EXPECT_EQ(VersionAt(s, L::kFontsVersion), (FileVersion{2, 3, 15}));
    }
    // The fonts name the build resolves and writes: the first *.zft of the MISC folder for
    // families that take one, cleared for 5 and 10; the others keep the user's file.
    std::optional<std::string> resolvedFonts;
    // nullopt means the build resolves no fonts name, so the name field keeps the user's
    // FontsFileName.
    if (family == ePT_Q315 || family == ePT_NXF_RM15)
        resolvedFonts = "";
    else if (enhanced)
        resolvedFonts = "Fonts_A.ZFT";
    EXPECT_EQ(r->resolved.fontsName, resolvedFonts);
    EXPECT_EQ(FieldToText(ByteView(s.data() + L::kFontsName, 256)),
              resolvedFonts.value_or(before.FontsFileName));
    EXPECT_TRUE(std::equal(r->resolved.header.begin(), r->resolved.header.end(), s.begin()));

    // The build only reads the design; the caller keeps what it resolved.
    EXPECT_EQ(d.project.FontsFileName, before.FontsFileName);
    EXPECT_EQ(d.project.FileHeader(), before.FileHeader());
    // KeepResolved copies the resolved fonts name and header into the design; only after it does
    // the design change.
    KeepResolved(d.project, r->resolved);
    EXPECT_EQ(d.project.FontsFileName, resolvedFonts.value_or(before.FontsFileName));
    EXPECT_EQ(d.project.FileHeader(), r->resolved.header);
}

// Range is half-open: families 0 to 16.
INSTANTIATE_TEST_SUITE_P(AllFamilies, FullDesignBuild, ::testing::Range(0, 17));

TEST(BuildStream, MiscFilesPerFamily) {
    TempDir dir;
    // 5 takes only the ZIL file of MISC_Q315; 10 takes nothing from it; 4 takes all three.
    FullDesign q315 = MakeFullDesign(ePT_Q315, dir / "q315");
    const Bytes s5 = Build(q315.project, q315.programDir);
    EXPECT_TRUE(SectionOf(s5, kZpt).empty());
    EXPECT_TRUE(SectionOf(s5, kFonts).empty());
    EXPECT_FALSE(SectionOf(s5, kZil).empty());
    FullDesign rm15 = MakeFullDesign(ePT_NXF_RM15, dir / "rm15");
    const Bytes s10 = Build(rm15.project, rm15.programDir);
    EXPECT_TRUE(SectionOf(s10, kZpt).empty());
    EXPECT_TRUE(SectionOf(s10, kFonts).empty());
    EXPECT_TRUE(SectionOf(s10, kZil).empty());
    // A program folder without the MISC folder: empty names, empty sections, no report.
    FullDesign q870 = MakeFullDesign(ePT_Q870, dir / "q870");
    // The q870 design is built against a folder that has no MISC folder, so nothing is found
    // there.
    Result<WholeStream> r4 = BuildWholeStream(q870.project, dir / "elsewhere");
    ASSERT_TRUE(r4) << r4.error().message;
    const Bytes& s4 = r4->stream;
    // The resolved fonts name is the empty string, not nullopt, so the name field is cleared.
    EXPECT_EQ(r4->resolved.fontsName, "");
    EXPECT_TRUE(SectionOf(s4, kZpt).empty());
    EXPECT_TRUE(SectionOf(s4, kFonts).empty());
    EXPECT_TRUE(SectionOf(s4, kZil).empty());
}

// An empty ZPT or ZIL file of the program leaves its section empty without a word; one that
// is there but cannot be read is reported, so that no file is made without it.
TEST(BuildStream, MiscFileThatCannotBeReadIsReportedAnEmptyOneIsNot) {
    // Only the unreadable ZPT file is reported; the empty ZIL file leaves its section empty and
    // adds nothing to skipped.
    TempDir dir;
    FullDesign d = MakeFullDesign(ePT_Q870, dir.path());
    const std::filesystem::path folder = d.programDir / "MISC_Q870";
    WriteFile(folder / "list.zil", Bytes{});
    // One byte past kMaxInputFileSize makes the file too large to read, without writing its
    // contents.
    std::filesystem::resize_file(folder / "panel.zpt", kMaxInputFileSize + 1); // sparse
    Result<WholeStream> r = BuildWholeStream(d.project, d.programDir);
    ASSERT_TRUE(r) << r.error().message;
    ASSERT_EQ(r->skipped.size(), 1u);
    EXPECT_EQ(r->skipped[0].slot, "ZPT");
    EXPECT_EQ(r->skipped[0].path, (folder / "panel.zpt").string());
    EXPECT_EQ(r->skipped[0].reason.rfind("cannot be read", 0), 0u) << r->skipped[0].reason;
}

// --- application rules

TEST(BuildStream, EnhancedApplicationIsCutWhenNotEverythingIsKept) {
    // With upload and data tables off, the enhanced image is cut to its program part, and the
    // upload end field inside the image is rewritten to the new length, 64; the input is compared
    // from byte 36 on.
    TempDir dir;
    FullDesign d = MakeFullDesign(ePT_Q870, dir.path());
    d.project.WithUpload = false;
    d.project.WithDataTables = false;
    const Bytes s = Build(d.project, d.programDir);
    const Bytes app = SectionOf(s, kApp);
    ASSERT_EQ(app.size(), 64u); // the program part of the fixture image
    EXPECT_EQ(ReadU32(app.data() + app_image::kUploadEnd), 64u);
    EXPECT_TRUE(std::equal(app.begin() + 36, app.end(), d.app.begin() + 36));
}

TEST(BuildStream, ClassicApplicationLosesItsDataTablesOnlyWhenAsked) {
    // MakeClassicAppImage(true) is expected to be the fixture's application file, so the section
    // must stop at its dataTablesAt offset.
    TempDir dir;
    FullDesign d = MakeFullDesign(ePT_Q6XX, dir.path());
    d.project.WithDataTables = false;
    const ClassicImage image = MakeClassicAppImage(true);
    EXPECT_EQ(SectionOf(Build(d.project, d.programDir), kApp),
              Bytes(image.image.begin(), image.image.begin() + image.dataTablesAt));
    // Without the record the file goes in byte for byte.
    const Bytes plain = MakeClassicAppImage(false).image;
    // The application file is overwritten with the image that has no data-table record.
    WriteFile(d.project.AppFileName, plain);
    EXPECT_EQ(SectionOf(Build(d.project, d.programDir), kApp), plain);
}

// With data tables off, which cuts the classic image above, the K40 image still goes in whole.
TEST(BuildStream, K40ApplicationIsNeverStripped) {
    TempDir dir;
    FullDesign d = MakeFullDesign(ePT_K40_LARK, dir.path());
    d.project.WithDataTables = false;
    EXPECT_EQ(SectionOf(Build(d.project, d.programDir), kApp), d.app);
}

TEST(BuildStream, RefusesApplicationImagesItCannotUseNamingTheFile) {
    // Twenty bytes are too short to cut an enhanced image when upload is off, so the build fails
    // with BadInput and names the file.
    TempDir dir;
    FullDesign d = MakeFullDesign(ePT_Q870, dir.path());
    d.project.WithUpload = false;
    WriteFile(d.project.AppFileName, Bytes(20, 3));
    Result<WholeStream> r = BuildWholeStream(d.project, d.programDir);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::BadInput);
    EXPECT_NE(r.error().message.find(d.project.AppFileName), std::string::npos);

    FullDesign k = MakeFullDesign(ePT_K40_LARK, dir / "k40");
    WriteFile(k.project.AppFileName, std::string("ok\r\n\x00x\r\n", 8));
    r = BuildWholeStream(k.project, k.programDir);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("line 2"), std::string::npos) << r.error().message;
}

// --- a build with a feed

// The stream is handed on in pieces of at most a MiB, so that a make never holds it whole,
// and the pieces are the whole stream: its length announced first, its sections in place.
TEST(BuildStream, FeedGetsTheWholeStreamInBoundedPieces) {
    TempDir dir;
    FullDesign d = MakeFullDesign(ePT_Q870, dir.path());
    // The 5 MiB O/S and the 3 MiB + 5 application are each larger than one piece, so both must be
    // split.
    const Bytes os = PatternBytes(5u << 20, 11);
    d.project.OsFileName =
        MakePackedInputFile(dir / "inputs" / "QCO302107_OS.ZOS", os, true).string();
    d.project.SetAppData(PatternBytes((3u << 20) + 5, 12)); // held whole, handed on in slices
    Bytes fed;
    std::uint64_t announced = 0;
    std::size_t largest = 0;
    StreamFeed feed;
    // begin receives the total length before any piece is passed on.
    feed.begin = [&](std::uint64_t length) -> Result<void> {
        announced = length;
        return {};
    };
    feed.piece = [&](ByteView piece) -> Result<void> {
        largest = std::max(largest, piece.size());
        fed.insert(fed.end(), piece.begin(), piece.end());
        return {};
    };
    Result<BuildOutcome> outcome = BuildStream(d.project, d.programDir, feed);
    ASSERT_TRUE(outcome) << outcome.error().message;
    ASSERT_TRUE(outcome->skipped.empty());
    EXPECT_EQ(announced, fed.size());
    EXPECT_EQ(outcome->length, fed.size());
    // The joined pieces must read as a complete layout with a correct checksum.
    EXPECT_TRUE(ReadStreamLayout(fed, ChecksumRule::Require));
    EXPECT_EQ(SectionOf(fed, kOs), Tail(os, 4));
    EXPECT_EQ(SectionOf(fed, kApp), d.project.AppData());
    EXPECT_TRUE(
        std::equal(outcome->resolved.header.begin(), outcome->resolved.header.end(), fed.begin()));
    // 1 << 20 bytes is the MiB bound on each piece.
    EXPECT_LE(largest, std::size_t{1} << 20);
}

// --- embedded contents win over files

TEST(BuildStream, EmbeddedContentsAreUsedAndTheirHeaderFieldsKept) {
    TempDir dir;
    // The first stream is decoded into a new design, which then holds the embedded contents; after
    // the input folder is deleted, the rebuild must still give the same eight sections.
    FullDesign d = MakeFullDesign(ePT_Q870, dir.path());
    const Bytes first = Build(d.project, d.programDir);
    clsProject opened;
    ASSERT_TRUE(test::DecodeWholeStream(opened, first));
    // Keep fields the builder never writes too.
    FileHeaderBytes kept = StartingHeader(opened);
    kept[6] = 0x5A;
    kept[1874] = 0x5B;
    kept[1899] = 0x5C;
    opened.SetFileHeader(kept);
    std::filesystem::remove_all(dir / "inputs"); // the files are gone; the contents remain
    const Bytes again = Build(opened, d.programDir);
    EXPECT_EQ(again[6], 0x5A);
    EXPECT_EQ(again[1874], 0x5B);
    EXPECT_EQ(again[1899], 0x5C);
    // Same sections, same version and same prefix show that the embedded contents and their header
    // fields are used, not the deleted files.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(SectionOf(again, i), SectionOf(first, i)) << i;
    EXPECT_EQ(VersionAt(again, L::kOsVersion), VersionAt(first, L::kOsVersion));
    EXPECT_EQ(U32At(again, L::kOsPrefix), U32At(first, L::kOsPrefix));
}

// --- FPGA names

struct FpgaCase {
    // name labels the gtest case; packed picks a packed container or the raw content; embedded
    // says whether the content must reach the section; splitsPrefix says whether its first four
    // bytes go to the header.
    const char* name;
    const char* fileName;
    bool packed;
    bool embedded;
    bool splitsPrefix;
};

class FpgaFiles : public ::testing::TestWithParam<FpgaCase> {};

// Only names beginning with upper-case QCF or MCF are used: QCF is unpacked and its prefix split
// off, MCF goes in as it is. Any other name is skipped, and its version stays zero.
TEST_P(FpgaFiles, OnlyQcfAndMcfNamesAreTaken) {
    const FpgaCase& c = GetParam();
    TempDir dir;
    clsProject p;
    p.SetPlcType(ePT_Q870);
    const Bytes content = PatternBytes(90, 7);
    const auto path = dir / c.fileName;
    if (c.packed)
        MakePackedInputFile(path, content, true);
    else
        WriteFile(path, content);
    p.FpgaFileName = path.string();
    Result<WholeStream> r = BuildWholeStream(p, dir.path());
    ASSERT_TRUE(r) << r.error().message;
    const Bytes fpga = SectionOf(r->stream, kFpga);
    if (!c.embedded) {
        EXPECT_TRUE(fpga.empty());
        ASSERT_EQ(r->skipped.size(), 1u);
        EXPECT_EQ(r->skipped[0].slot, "Binary Library");
        EXPECT_EQ(VersionAt(r->stream, L::kFpgaVersion), FileVersion{});
        return;
    }
    EXPECT_TRUE(r->skipped.empty());
    EXPECT_EQ(fpga, c.splitsPrefix ? Tail(content, 4) : content);
    // The prefix field holds the content's first four bytes read as a 32-bit value, or 0 when
    // nothing was split.
    EXPECT_EQ(U32At(r->stream, L::kFpgaPrefix), c.splitsPrefix ? ReadU32(content.data()) : 0u);
    EXPECT_EQ(VersionAt(r->stream, L::kFpgaVersion), (FileVersion{2, 1, 4}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, FpgaFiles,
    ::testing::Values(FpgaCase{"QcfUnpacked", "QCF200104_FP.ZOS", true, true, true},
                      FpgaCase{"McfAsItIs", "MCF200104_FP.ZOS", false, true, false},
                      FpgaCase{"OtherName", "XYZ200104_FP.ZOS", true, false, false},
                      FpgaCase{"LowerCaseIsOther", "qcf200104_FP.ZOS", true, false, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

// --- inputs that give nothing

struct SkipCase {
    // family is a plain integer for SetPlcType; slot and reason are the label and the reason
    // prefix the report must carry; an empty make leaves the file missing.
    const char* name;
    std::int32_t family;
    std::string clsProject::*field;
    const char* slot;
    std::function<void(const std::filesystem::path&)> make; // nothing: the file is missing
    const char* reason;
};

class SkippedInputs : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkippedInputs, EveryNamedInputThatGivesNothingIsReported) {
    // Each case must still build a 1916-byte stream with nothing embedded and exactly one skipped
    // entry naming the slot, the path and the reason.
    const SkipCase& c = GetParam();
    TempDir dir;
    clsProject p;
    p.SetPlcType(c.family);
    const auto path = dir / "QCO302107_IN.ZOS";
    if (c.make)
        c.make(path);
    p.*c.field = path.string();
    Result<WholeStream> r = BuildWholeStream(p, dir.path());
    ASSERT_TRUE(r) << r.error().message; // the stream is still built
    ASSERT_EQ(r->skipped.size(), 1u);
    EXPECT_EQ(r->skipped[0].slot, c.slot);
    EXPECT_EQ(r->skipped[0].path, path.string());
    EXPECT_EQ(r->skipped[0].reason.rfind(c.reason, 0), 0u) << r->skipped[0].reason;
    EXPECT_EQ(r->stream.size(), 1916u);
    // The name field still carries the name.
    EXPECT_NE(r->stream[L::kAppName] + r->stream[L::kOsName] + r->stream[L::kBootName] +
                  r->stream[L::kFpgaName] + r->stream[L::kFontsName],
              0);

    // A make's build gives the same report and stops before the stream is assembled.
    bool begun = false;
    StreamFeed feed;
    feed.begin = [&](std::uint64_t) -> Result<void> {
        begun = true;
        return {};
    };
    feed.piece = [](ByteView) -> Result<void> { return {}; };
    Result<BuildOutcome> fed = BuildStream(p, dir.path(), feed);
    ASSERT_TRUE(fed) << fed.error().message;
    // begin is never called: a make's build stops before it announces a length.
    EXPECT_FALSE(begun);
    ASSERT_EQ(fed->skipped.size(), 1u);
    EXPECT_EQ(fed->skipped[0].slot, r->skipped[0].slot);
    EXPECT_EQ(fed->skipped[0].reason, r->skipped[0].reason);
}

namespace {

// Writes a zero-length file.
auto Empty() {
    return [](const std::filesystem::path& p) { WriteFile(p, Bytes{}); };
}
// Writes the bytes as they are, with no packed-file head.
auto Raw(Bytes b) {
    return [b](const std::filesystem::path& p) { WriteFile(p, b); };
}
// A packed-file head with no container inside.
auto NotAContainer() {
    return
        [](const std::filesystem::path& p) { WriteFile(p, MakeFileVariant(PatternBytes(40, 1))); };
}
// A real packed container of 40 bytes, with or without the password.
auto Packed(bool withPassword) {
    return [withPassword](const std::filesystem::path& p) {
        MakePackedInputFile(p, PatternBytes(40, 2), withPassword);
    };
}
// Three bytes unpack fine but are shorter than the four-byte prefix.
auto PackedTiny() {
    return [](const std::filesystem::path& p) { MakePackedInputFile(p, Bytes{1, 2, 3}, true); };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Inputs, SkippedInputs,
    ::testing::Values(
        SkipCase{"AppMissing", 3, &clsProject::AppFileName, "Application", {}, "file not found"},
        SkipCase{"AppEmpty", 4, &clsProject::AppFileName, "Application", Empty(), "file is empty"},
        SkipCase{"K40AppMissing", 0, &clsProject::AppFileName, "Application", {}, "file not found"},
        SkipCase{"OsMissing", 4, &clsProject::OsFileName, "O/S", {}, "file not found"},
        SkipCase{"OsEmpty", 3, &clsProject::OsFileName, "O/S", Empty(), "file is empty"},
        SkipCase{"OsNotVariant", 4, &clsProject::OsFileName, "O/S", Raw(PatternBytes(50, 3)),
                 "not a valid packed file"},
        SkipCase{"OsCorruptContainer", 4, &clsProject::OsFileName, "O/S", NotAContainer(),
                 "cannot be unpacked"},
        // Classic O/S files are unpacked without the password.
        SkipCase{"ClassicOsWithPassword", 3, &clsProject::OsFileName, "O/S", Packed(true),
                 "cannot be unpacked"},
        SkipCase{"BootTooShortForPrefix", 4, &clsProject::BootFileName, "BOOT", PackedTiny(),
                 "cannot be unpacked"},
        SkipCase{"BootMissing", 9, &clsProject::BootFileName, "BOOT", {}, "file not found"},
        SkipCase{"FpgaBadName", 4, &clsProject::FpgaFileName, "Binary Library", Packed(true),
                 "the name starts with neither QCF nor MCF"},
        SkipCase{"FontsMissing", 7, &clsProject::FontsFileName, "Fonts", {}, "file not found"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(BuildStream, VersionOfAMissingOsFileIsUnknownButItsNameStays) {
    // The O/S file is missing, so its version stays zero even though the name holds digits; the
    // name itself is still written.
    TempDir dir;
    clsProject p;
    p.SetPlcType(ePT_Q870);
    p.OsFileName = (dir / "QCO302107_OS.ZOS").string();
    Result<WholeStream> r = BuildWholeStream(p, dir.path());
    ASSERT_TRUE(r);
    EXPECT_EQ(VersionAt(r->stream, L::kOsVersion), FileVersion{});
    EXPECT_EQ(FieldToText(ByteView(r->stream.data() + L::kOsName, 256)), p.OsFileName);
}

// A packed input that does not unpack leaves its prefix field as the design held it, but
// its version is still read from the name.
struct FailedUnpackCase {
    // prefixAt and versionAt are the header offsets of the slot's prefix and version fields.
    const char* name;
    std::string clsProject::*field;
    const char* fileName;
    std::size_t prefixAt;
    std::size_t versionAt;
};

class FailedUnpack : public ::testing::TestWithParam<FailedUnpackCase> {};

TEST_P(FailedUnpack, KeepsThePrefixAndSetsTheVersion) {
    // The marker 0xA1B2C3D4 is placed in the prefix field first and must survive the failed
    // unpack. The version comes from the name: digits 302107 give build 07, minor 021, major 3,
    // that is {3, 21, 7}.
    const FailedUnpackCase& c = GetParam();
    TempDir dir;
    clsProject p;
    p.SetPlcType(ePT_Q870);
    FileHeaderBytes kept = StartingHeader(p);
    WriteU32(kept.data() + c.prefixAt, 0xA1B2C3D4);
    p.SetFileHeader(kept);
    const auto path = dir / c.fileName;
    WriteFile(path, MakeFileVariant(PatternBytes(40, 1))); // a head, but no container
    p.*c.field = path.string();
    Result<WholeStream> r = BuildWholeStream(p, dir.path());
    ASSERT_TRUE(r) << r.error().message;
    ASSERT_EQ(r->skipped.size(), 1u);
    EXPECT_EQ(U32At(r->stream, c.prefixAt), 0xA1B2C3D4u);
    EXPECT_EQ(VersionAt(r->stream, c.versionAt), (FileVersion{3, 21, 7}));
    EXPECT_EQ(r->stream.size(), 1916u);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, FailedUnpack,
    ::testing::Values(FailedUnpackCase{"Os", &clsProject::OsFileName, "QCO302107_OS.ZOS",
                                       L::kOsPrefix, L::kOsVersion},
                      FailedUnpackCase{"Boot", &clsProject::BootFileName, "QCB302107_BT.ZOS",
                                       L::kBootPrefix, L::kBootVersion},
                      FailedUnpackCase{"Qcf", &clsProject::FpgaFileName, "QCF302107_FP.ZOS",
                                       L::kFpgaPrefix, L::kFpgaVersion}),
    [](const auto& tc) { return std::string(tc.param.name); });
