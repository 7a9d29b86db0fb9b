/*
 * Tests the application-image helpers: DecodeFile's position XOR, reading K40 text applications
 * into UTF-16 text, cutting enhanced images down to the parts the options ask for, and finding or
 * stripping the "Data Tables" record in classic images. Fixtures build each image from a spec, so
 * the expected bytes come from known offsets rather than stored files. Parameterised suites cover
 * the option combinations and the malformed headers, checking the error code and that the message
 * names the file and the offending byte. The record walk also runs on hostile lengths and random
 * bytes, and must stop inside the buffer.
 */
#include "dlfile/app_image.h"
#include "dlfile/stream_reader.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>

using namespace kvr;
using namespace kvr::test;

namespace {

// Copies the half-open range from..to of b; callers keep both within b.size().
Bytes Range(const Bytes& b, std::size_t from, std::size_t to) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                 b.begin() + static_cast<std::ptrdiff_t>(to));
}

// a is taken by value, so the append works on a copy and the caller's vector is left untouched.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(DecodeFile, XorsEachByteWithItsPositionAndUndoesItself) {
    // All-zero input makes the output show the key itself: byte i becomes i mod 256, so 7 gives
    // 0x07 and 513 gives 0x01.
    Bytes data(600, 0x00);
    DecodeFile(data);
    EXPECT_EQ(data[0], 0x00);
    EXPECT_EQ(data[7], 0x07);
    EXPECT_EQ(data[255], 0xFF);
    EXPECT_EQ(data[256], 0x00); // the key repeats every 256 bytes
    EXPECT_EQ(data[513], 0x01);
    // Applying the XOR twice restores any input, here a 600-byte pattern, so the same call both
    // scrambles and unscrambles.
    const Bytes original = PatternBytes(600, 9);
    Bytes twice = original;
    DecodeFile(twice);
    DecodeFile(twice);
    EXPECT_EQ(twice, original);
}

// --- K40/Lark text applications

TEST(ReadK40Application, DecodesEveryLineWithItsShift) {
    TempDir dir;
    // Four lines: shifts 0, 1, 2 and 0 again; an empty line in between.
    const std::vector<std::string> lines = {"LD X0", "", "OUT Y1 ~", "END"};
    const auto path = WriteFile(dir / "P.D40", MakeK40AppText(lines));
    Result<Bytes> got = ReadK40Application(path);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, K40Decoded(lines));
}

TEST(ReadK40Application, LinesEndAtCarriageReturnWithOrWithoutLineFeed) {
    TempDir dir;
    // "ab" (shift 0), "dc" reversed+1 -> "bc", last line without terminator shift 2.
    const auto path = WriteFile(dir / "P.D40", std::string("ba\rdc\r\nfe"));
    Result<Bytes> got = ReadK40Application(path);
    ASSERT_TRUE(got) << got.error().message;
    // Each of the three lines is checked with its own shift, including the last one, which has no
    // terminator at all.
    EXPECT_EQ(*got, K40Decoded({"ab", "bc", "cd"}));
}

TEST(ReadK40Application, CharactersAreWindows1252AsUtf16) {
    TempDir dir;
    // Line 1 shifts by 1: byte 0x81 becomes 0x80, the euro sign U+20AC.
    const auto path = WriteFile(dir / "P.D40", std::string("x\r\n\x81\r\n"));
    Result<Bytes> got = ReadK40Application(path);
    ASSERT_TRUE(got) << got.error().message;
    // Each UTF-16 unit is stored low byte first, so U+20AC appears as 0xAC then 0x20, while 'x'
    // and the '<' '>' pairs have a zero high byte.
    const Bytes expected = {'x', 0, '<', 0, '>', 0, 0xAC, 0x20, '<', 0, '>', 0};
    EXPECT_EQ(*got, expected);
}

TEST(ReadK40Application, RefusesACharacterBelowItsShiftNamingFileAndLine) {
    TempDir dir;
    // Line 3 (index 2) is shifted by 2; a byte 0x01 cannot be decoded.
    const auto path = WriteFile(dir / "BAD.D40", std::string("a\r\nb\r\nc\x01\r\n"));
    Result<Bytes> got = ReadK40Application(path);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().code, ErrorCode::BadInput);
    EXPECT_NE(got.error().message.find("BAD.D40"), std::string::npos) << got.error().message;
    EXPECT_NE(got.error().message.find("line 3"), std::string::npos) << got.error().message;
}

TEST(ReadK40Application, MissingFileIsNotFound) {
    TempDir dir;
    // No file is written at this path, so the read fails with NotFound rather than BadInput.
    Result<Bytes> got = ReadK40Application(dir / "none.D40");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().code, ErrorCode::NotFound);
}

// --- enhanced images

struct CutCase {
    const char* name;
    // Passed straight to CutApplication as its two options.
    bool withUpload;
    bool withDataTables;
    // Whether the built image carries the upload kind; the rows show that without it the upload
    // part is never kept on its own.
    bool withUploadKind;
    // Expected: program part, then upload part and/or data tables kept.
    bool keepsUpload;
    bool keepsDataTables;
    bool whole; // untouched, header included
};

class CutApplicationCases : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutApplicationCases, KeepsThePartsTheOptionsAsk) {
    const CutCase& c = GetParam();
    // A spec of 64, 16 and 8 puts the program part at bytes 0 to 64, the upload part at 64 to 80
    // and the data tables at 80 to 88; the Range calls below use the same offsets.
    const EnhancedImage spec{64, 16, 8, c.withUploadKind};
    const Bytes image = MakeEnhancedAppImage(spec);
    Result<Bytes> got = CutApplication(image, c.withUpload, c.withDataTables, "P.QDF");
    ASSERT_TRUE(got) << got.error().message;
    // Whole cases expect the input back unchanged, header fields included.
    if (c.whole) {
        EXPECT_EQ(*got, image);
        return;
    }
    // The expected image starts from the program part and appends the kept parts in their image
    // order.
    Bytes expected = Range(image, 0, 64);
    if (c.keepsUpload)
        expected = Concat(expected, Range(image, 64, 80));
    if (c.keepsDataTables)
        expected = Concat(expected, Range(image, 80, 88));
    // The upload-end field must then hold where the kept upload ends: 80 when it is kept,
    // otherwise 64, the end of the program part.
    const std::uint32_t kept = c.keepsUpload ? 80 : 64;
    WriteU32(expected.data() + app_image::kUploadEnd, kept);
    // When the upload is not asked for, the program-end field is also written with that same end.
    if (!c.withUpload)
        WriteU32(expected.data() + app_image::kProgramEnd, kept);
    EXPECT_EQ(*got, expected);
}

// The lambda turns each row's name into the test's suffix; the rows cover every pair of options
// with the upload kind and three pairs without it.
INSTANTIATE_TEST_SUITE_P(
    Options, CutApplicationCases,
    ::testing::Values(CutCase{"UploadAndTables", true, true, true, false, false, true},
                      CutCase{"UploadOnly", true, false, true, true, false, false},
                      CutCase{"UploadOnlyNoUploadKind", true, false, false, false, false, true},
                      CutCase{"Neither", false, false, true, false, false, false},
                      CutCase{"TablesOnly", false, true, true, false, true, false},
                      CutCase{"TablesOnlyNoUploadKind", false, true, false, false, false, false},
                      CutCase{"NeitherNoUploadKind", false, false, false, false, false, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct BadImageCase {
    const char* name;
    Bytes image;
    bool withUpload;
    bool withDataTables;
    // A fragment that the error message must contain.
    const char* says;
};

class CutApplicationRefuses : public ::testing::TestWithParam<BadImageCase> {};

TEST_P(CutApplicationRefuses, ImagesItCannotCutNamingTheFile) {
    const BadImageCase& c = GetParam();
    // A path with a directory is passed so the check shows that the message carries the name
    // exactly as given.
    Result<Bytes> got = CutApplication(c.image, c.withUpload, c.withDataTables, "/in/P.QDF");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().code, ErrorCode::BadInput);
    EXPECT_NE(got.error().message.find("/in/P.QDF"), std::string::npos) << got.error().message;
    EXPECT_NE(got.error().message.find(c.says), std::string::npos) << got.error().message;
}

namespace {

// Builds a header-only image of the given size filled with 0x11, with the kind byte set to 3 for
// the upload kind or 1 otherwise, and the two end fields written.
Bytes ImageWith(std::uint32_t programEnd, std::uint32_t uploadEnd, std::size_t size,
                bool uploadKind = true) {
    Bytes image(size, 0x11);
    image[app_image::kKind] = uploadKind ? 3 : 1;
    WriteU32(image.data() + app_image::kProgramEnd, programEnd);
    // An image shorter than kMinSizeWithUpload has no room for the upload-end field, which is how
    // the too-short upload case is made.
    if (size >= app_image::kMinSizeWithUpload)
        WriteU32(image.data() + app_image::kUploadEnd, uploadEnd);
    return image;
}

} // namespace

// Rows run from images too short for their fields, through ends past the image, inside its header
// or near the 32-bit limit, to tables starting inside the program; a program end of 200 in an
// 88-byte image, for example, must be reported as byte 200.
INSTANTIATE_TEST_SUITE_P(
    Images, CutApplicationRefuses,
    ::testing::Values(
        BadImageCase{"Empty", {}, false, false, "too short"},
        BadImageCase{"TooShortForProgramLength", Bytes(23, 0), false, false, "too short"},
        BadImageCase{"UploadKindTooShortForUploadEnd", ImageWith(24, 0, 30), true, false,
                     "too short"},
        BadImageCase{"ProgramPastEnd", ImageWith(200, 80, 88), false, false, "byte 200"},
        BadImageCase{"ProgramNearFourGiB", ImageWith(0xFFFFFFF0u, 80, 88), false, true,
                     "beyond the end"},
        BadImageCase{"ProgramInsideHeader", ImageWith(30, 80, 88, false), false, false,
                     "inside the image's own header"},
        BadImageCase{"UploadPastEnd", ImageWith(64, 89, 88), true, false, "byte 89"},
        BadImageCase{"UploadInsideHeader", ImageWith(64, 8, 88), true, false,
                     "inside the image's own header"},
        BadImageCase{"TablesStartPastEnd", ImageWith(64, 0xFFFFFFFFu, 88), false, true,
                     "beyond the end"},
        BadImageCase{"TablesStartInsideProgram", ImageWith(64, 40, 88), false, true,
                     "before the program part ends (byte 64)"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// --- classic images

TEST(StripDataTables, CutsJustBeforeTheDataTablesRecord) {
    // The fixture reports where the record begins, or npos when the image has none.
    const ClassicImage with = MakeClassicAppImage(true);
    ASSERT_NE(with.dataTablesAt, std::string_view::npos);
    EXPECT_TRUE(HasDataTables(with.image));
    EXPECT_EQ(FindDataTablesRecord(with.image), with.dataTablesAt);
    // Stripping keeps exactly the bytes before the record, so the result no longer has one.
    const Bytes stripped = StripDataTables(with.image);
    EXPECT_EQ(stripped, Range(with.image, 0, with.dataTablesAt));
    EXPECT_FALSE(HasDataTables(stripped));
}

TEST(StripDataTables, ImageWithoutTheRecordStaysByteForByte) {
    const ClassicImage without = MakeClassicAppImage(false);
    EXPECT_FALSE(HasDataTables(without.image));
    // With no record to find, the image comes back equal byte for byte.
    EXPECT_EQ(StripDataTables(without.image), without.image);
}

namespace {

// An unscrambled image with records of the given body lengths; a length given as
// negative is written as is. A "Data Tables" record can follow.
Bytes Records(const std::vector<std::int32_t>& lengths, bool thenDataTables,
              std::size_t truncateTo = SIZE_MAX) {
    // Everything before kRecordsStart is zeros; the records follow it.
    Bytes image(app_image::kRecordsStart, 0);
    for (std::int32_t length : lengths) {
        Bytes head(app_image::kRecordHeadSize, 0);
        // The length is written as given, negatives included, so the walk meets hostile values.
        WriteI32(head.data() + app_image::kRecordLengthOffset, length);
        image.insert(image.end(), head.begin(), head.end());
        // The body written is the length clamped at zero and taken mod 64, so huge or negative
        // lengths still give a small image whose head claims more than is there: 0x7FFFFFFF gives
        // 63 bytes, 5 gives 5.
        image.insert(image.end(), static_cast<std::size_t>(std::max(length, 0) % 64), 'x');
    }
    if (thenDataTables) {
        Bytes head(app_image::kRecordHeadSize, 0);
        // The length 11 matches the eleven characters of the name written after the head.
        WriteI32(head.data() + app_image::kRecordLengthOffset, 11);
        image.insert(image.end(), head.begin(), head.end());
        const std::string name = "Data Tables";
        image.insert(image.end(), name.begin(), name.end());
    }
    // Cutting before DecodeFile gives the same bytes as cutting after it, since each byte's key
    // depends only on its position.
    if (truncateTo < image.size())
        image.resize(truncateTo);
    // Because the XOR undoes itself, this call scrambles the plain image into its stored form.
    DecodeFile(image);
    return image;
}

} // namespace

TEST(DataTablesWalk, HostileRecordsEndTheWalkWithoutReadingPastTheEnd) {
    // Zero-length records are stepped over; the record after them is still found.
    EXPECT_TRUE(HasDataTables(Records({0, 0, 0, 5}, true)));
    // A negative length would walk backwards forever: the walk ends instead.
    EXPECT_FALSE(HasDataTables(Records({-12}, true)));
    // The most negative 32-bit length is the extreme case of a backwards step.
    EXPECT_FALSE(HasDataTables(Records({INT32_MIN}, true)));
    // A length past the end ends the walk.
    EXPECT_FALSE(HasDataTables(Records({0x7FFFFFFF}, true)));
    // The "Data Tables" record cut short: its name runs past the end.
    const Bytes whole = Records({5}, true);
    // Dropping the last byte keeps the record head but leaves its name one byte short.
    EXPECT_FALSE(HasDataTables(Range(whole, 0, whole.size() - 1)));
    // Images that end inside the first record head, or before the records.
    for (std::size_t size : {0, 1, 149, 150, 151, 155, 161})
        EXPECT_FALSE(HasDataTables(Records({}, true, size))) << size;
    // A walk ended by a negative length finds no record, so stripping returns the image unchanged.
    EXPECT_EQ(StripDataTables(Records({-1}, true)), Records({-1}, true));
}

TEST(DataTablesWalk, RandomImagesNeverCrash) {
    // A fixed seed makes the 300 rounds the same on every run.
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        // Sizes of 0 to 399 bytes, so many images end before or inside the records.
        Bytes image(rng() % 400, 0);
        for (auto& b : image)
            b = static_cast<std::uint8_t>(rng());
        // Small lengths make long walks likely.
        for (std::size_t p = 156; p + 4 <= image.size(); p += 12)
            if (rng() % 2)
                WriteU32(image.data() + p, static_cast<std::uint32_t>(rng() % 16) ^
                                               static_cast<std::uint32_t>(p & 0xFF));
        // Whatever the walk finds, the result must be a prefix of the input and never longer than
        // it.
        const Bytes stripped = StripDataTables(image);
        EXPECT_LE(stripped.size(), image.size());
        EXPECT_TRUE(std::equal(stripped.begin(), stripped.end(), image.begin()));
        // Refused or cut, either is right for random bytes; it must only come back.
        (void)CutApplication(image, round % 2 == 0, round % 3 == 0, "random");
    }
}
