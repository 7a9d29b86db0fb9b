// Damaged and hostile inner streams: every one ends in a clear error, never a crash, and
// the design is left as it was.
#include "dlfile/stream_layout.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_writer.h"
#include "support/fixtures.h"
#include "support/whole_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace kvr;
using namespace kvr::test;
namespace L = kvr::layout;

namespace {

// A whole stream of a design with every section filled, made once.
const Bytes& GoodStream() {
    // Built on the first call and shared by every case; a failed build throws, which fails the
    // test that first asked for it.
    static const Bytes stream = [] {
        TempDir dir;
        FullDesign d = MakeFullDesign(ePT_Q870, dir.path());
        Result<WholeStream> r = BuildWholeStream(d.project, d.programDir);
        if (!r)
            throw std::runtime_error(r.error().message);
        return std::move(r).value().stream;
    }();
    return stream;
}

// Reads the 32-bit value stored at the given header offset, such as a section end.
std::uint32_t EndOf(const Bytes& s, std::size_t field) {
    return ReadU32(s.data() + field);
}

// Callers pass a size no larger than the good stream.
Bytes Truncated(std::size_t size) {
    const Bytes& g = GoodStream();
    return Bytes(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(size));
}

// The good stream with a header field changed and the checksum made right again.
Bytes WithField(std::size_t at, std::uint32_t value) {
    // Works on a copy, so the shared stream is never changed.
    Bytes s = GoodStream();
    WriteU32(s.data() + at, value);
    // Resealing makes the checksum match again, so decoding passes that check and reaches the
    // position check the case aims at.
    ResealHeader(s);
    return s;
}

struct CorruptCase {
    const char* name;
    // Called only when the case runs, so GoodStream is not built while the suite is being
    // registered.
    std::function<Bytes()> make;
    const char* says; // part of the message
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace

class CorruptStreams : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptStreams, AreRejectedWithAClearMessageAndNothingCopied) {
    const CorruptCase& c = GetParam();
    const Bytes stream = c.make();
    clsProject p;
    // Set before decoding so the test can show that a refused stream leaves it as it was.
    p.AllowSelectTask = true;
    const clsProject before = p;
    Result<void> r = test::DecodeWholeStream(p, stream);
    ASSERT_FALSE(r) << "accepted: " << c.name;
    // Every kind of damage must be reported as BadStream, not as any other code.
    EXPECT_EQ(r.error().code, ErrorCode::BadStream);
    EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
    // Header, file name, family, flag, application data and favourites must all be as before the
    // refused decode.
    EXPECT_EQ(p.FileHeader(), before.FileHeader());
    EXPECT_EQ(p.AppFileName, before.AppFileName);
    EXPECT_EQ(p.PlcType(), before.PlcType());
    EXPECT_EQ(p.AllowSelectTask, before.AllowSelectTask);
    EXPECT_FALSE(p.HasAppData());
    EXPECT_TRUE(p.EthFavorites().empty());
}

namespace {

// Toggles the chosen bits of one byte and does not reseal, so the header no longer matches its
// checksum.
Bytes Flipped(std::size_t at, std::uint8_t bit) {
    Bytes s = GoodStream();
    s[at] ^= bit;
    return s;
}

Bytes WithVersion(std::uint8_t version) {
    Bytes s = GoodStream();
    // Sets the version byte and reseals, so the refusal comes from the version and not from the
    // checksum.
    s[L::kVersion] = version;
    ResealHeader(s);
    return s;
}

std::size_t GoodSize() {
    return GoodStream().size();
}
std::uint32_t GoodEnd(std::size_t field) {
    return EndOf(GoodStream(), field);
}

// Builds a stream of an older version with two 2-byte sections and writes fontsEnd into the
// header's fonts-end field through the callback.
Bytes OldStreamWithFontsEnd(std::uint8_t version, std::uint32_t fontsEnd) {
    return MakeHandStream(version, {Bytes{1, 2}, Bytes{3, 4}}, {}, {},
                          [&](std::span<std::uint8_t> h) { WriteU32(&h[L::kEndFonts], fontsEnd); });
}

// Keeps the size as a function evaluated only when the case runs, then cuts the good stream to
// that size.
CorruptCase Cut(const char* name, std::function<std::size_t()> size, const char* says) {
    return {name, [size] { return Truncated(size()); }, says};
}

} // namespace

// The version byte sits at byte 4, so a cut at 5 keeps it yet falls short of the 1900-byte header;
// older versions are measured against their own 1896-byte header, as the last rows show.
INSTANTIATE_TEST_SUITE_P(
    Streams, CorruptStreams,
    ::testing::Values(
        // Cut short, inside the header and after it.
        Cut(
            "Empty", [] { return 0; }, "too short to hold a header"),
        Cut(
            "FourBytes", [] { return 4; }, "too short to hold a header"),
        Cut(
            "VersionByteOnly", [] { return 5; }, "shorter than its 1900-byte header"),
        Cut(
            "InsideHeader1000", [] { return 1000; }, "shorter than its 1900-byte header"),
        Cut(
            "OldHeaderLength", [] { return 1896; }, "shorter than its 1900-byte header"),
        Cut(
            "OneShortOfHeader", [] { return 1899; }, "shorter than its 1900-byte header"),
        Cut(
            "HeaderOnly", [] { return 1900; }, "communication settings at byte 1900"),
        Cut(
            "InsideCommRecord", [] { return 1915; }, "communication settings"),
        Cut(
            "InsideFavourites", [] { return 1917; }, "Ethernet favourites section ends"),
        Cut(
            "InsideApplication", [] { return GoodEnd(L::kEndApp) - 1; },
            "application section ends"),
        Cut(
            "InsideOs", [] { return GoodEnd(L::kEndOs) - 7; }, "O/S section ends"),
        Cut(
            "InsideZil", [] { return GoodEnd(L::kEndZil) - 1; }, "ZIL section ends"),
        // Damaged header.
        CorruptCase{"ChecksumOneBitOff", [] { return Flipped(0, 0x01); }, "checksum"},
        CorruptCase{"ChecksumTopBitOff", [] { return Flipped(3, 0x80); }, "checksum"},
        CorruptCase{"NameByteChanged", [] { return Flipped(L::kAppName + 3, 0x20); }, "checksum"},
        CorruptCase{"FamilyByteChanged", [] { return Flipped(L::kPlcType, 0x01); }, "checksum"},
        CorruptCase{"SectionEndChanged", [] { return Flipped(L::kEndOs, 0x01); }, "checksum"},
        CorruptCase{"UnknownVersion", [] { return WithVersion('g'); },
                    "Unknown header version 0x67 at byte 4"},
        CorruptCase{"VersionZero", [] { return WithVersion(0); }, "Unknown header version 0x00"},
        CorruptCase{"VersionUpperCase", [] { return WithVersion('F'); }, "Unknown header version"},
        // Hostile positions with a correct checksum.
        CorruptCase{"CommRecordPastEnd",
                    [] { return WithField(L::kCommSettingsPos, GoodSize() - 15); },
                    "communication settings at byte"},
        CorruptCase{"CommRecordNear4GiB",
                    [] { return WithField(L::kCommSettingsPos, 0xFFFFFFF8u); },
                    "beyond the end of the stream"},
        CorruptCase{"CommRecordMovedPastFavourites",
                    [] { return WithField(L::kCommSettingsPos, 1950); },
                    "Ethernet favourites section ends at byte"},
        CorruptCase{"OsEndPastEnd", [] { return WithField(L::kEndOs, GoodSize() + 1); },
                    "O/S section ends at byte"},
        CorruptCase{"ZilEndNear4GiB", [] { return WithField(L::kEndZil, 0xFFFFFFFFu); },
                    "ZIL section ends at byte 4294967295, beyond the end of the stream"},
        CorruptCase{"FavouritesEndNear4GiB",
                    [] { return WithField(L::kEndEthFavorites, 0xFFFFFFF0u); }, "beyond the end"},
        CorruptCase{"BootEndsBeforeOs",
                    [] { return WithField(L::kEndBoot, GoodEnd(L::kEndOs) - 1); },
                    "boot section ends at byte"},
        CorruptCase{"FavouritesEndZero", [] { return WithField(L::kEndEthFavorites, 0); },
                    "before it starts (byte 1916)"},
        CorruptCase{"FontsEndBeforeZpt",
                    [] { return WithField(L::kEndFonts, GoodEnd(L::kEndZpt) - 2); },
                    "fonts section ends"},
        // Older versions: their own header length and the same checks.
        CorruptCase{"OldHeaderCutShort",
                    [] {
                        // A version 0x65 stream cut to 1000 bytes is reported against its
                        // 1896-byte header length, not the current 1900.
                        Bytes s = OldStreamWithFontsEnd(0x65, 1916);
                        s.resize(1000);
                        return s;
                    },
                    "shorter than its 1896-byte header"},
        CorruptCase{"OldFontsEndPastEnd", [] { return OldStreamWithFontsEnd(0x64, 0x7FFFFFFF); },
                    "fonts section ends at byte 2147483647"},
        CorruptCase{"OldFontsEndBackwards", [] { return OldStreamWithFontsEnd(0x65, 1913); },
                    "fonts section ends at byte 1913"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(CorruptStreams, RandomDamageNeverCrashes) {
    // Random bytes changed with the checksum made right again: every deeper check is
    // reached. Whatever the outcome, it is a clean answer.
    std::mt19937 rng(42);
    const Bytes& good = GoodStream();
    for (int round = 0; round < 400; ++round) {
        Bytes s = good;
        // Each round overwrites one to four bytes.
        const int changes = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < changes; ++k) {
            // Mostly the positions and the version byte, where the damage matters.
            const std::size_t at = rng() % 3 ? rng() % 60 : rng() % s.size();
            s[at] = static_cast<std::uint8_t>(rng());
        }
        // One round in four also cuts the stream to a random shorter length, possibly zero.
        if (rng() % 4 == 0)
            s.resize(rng() % s.size());
        // Resealing needs the whole header of the version the byte claims, kHeaderSizeF for
        // version F and kHeaderSizeDE otherwise; shorter streams are left as they are.
        if (s.size() > L::kVersion &&
            s.size() >= (s[L::kVersion] == L::kVersionF ? L::kHeaderSizeF : L::kHeaderSizeDE))
            ResealHeader(s);
        clsProject p;
        Result<void> r = test::DecodeWholeStream(p, s);
        // Acceptance is allowed as well; only a refusal is checked.
        if (!r) {
            // Refused as a stream, and before anything reached the design.
            EXPECT_EQ(r.error().code, ErrorCode::BadStream) << r.error().message;
            // A refused stream must leave the fresh design the same as a default one.
            EXPECT_EQ(p.FileHeader(), clsProject().FileHeader());
            EXPECT_FALSE(p.HasAppData() || p.HasOsData() || p.HasFontsData());
            EXPECT_TRUE(p.OsFileName.empty());
        }
    }
}
