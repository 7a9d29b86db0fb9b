// info reads a file in slices without holding its inner stream; what it shows and how it
// fails must be exactly what reading the stream whole gives.

#include "dlfile/stream_layout.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "report/file_report.h"
#include "report/sha256.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

// Sections of odd lengths, so that slices of the unpacking end inside them and a file
// passes through the buffers of the reading more than once.
std::array<Bytes, 8> SectionsAcrossSlices() {
    return {PatternBytes(777, 1),
            PatternBytes((1u << 20) + 4097, 2),
            PatternBytes((2u << 20) + 3, 3),
            PatternBytes(1, 4),
            Bytes(),
            PatternBytes(65537, 5),
            PatternBytes((3u << 20) + 11, 6),
            PatternBytes(300001, 7)};
}

const Bytes kComm = ToBytes("0123456789abcdef");
const Bytes kIds = {1, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 9};

struct StreamCase {
    const char* name;
    std::function<Bytes()> make;
    bool plain; // packed without a password
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportReading : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ReportReading, ShowsWhatTheWholeStreamShows) {
    TempDir root;
    const Bytes stream = GetParam().make();
    auto packed = Pack(stream, GetParam().plain ? std::string() : DownloadPassword());
    ASSERT_TRUE(packed) << packed.error().message;
    const fs::path file = WriteFile(root / "file.ZDC", *packed);

    auto sliced = kvr::OpenForReport(file);
    ASSERT_TRUE(sliced) << sliced.error().message;
    auto whole = kvr::OpenForInspection(file);
    ASSERT_TRUE(whole) << whole.error().message;
    EXPECT_TRUE(sliced->stream.empty());
    EXPECT_EQ(sliced->contentId, kvr::Sha256Hex(stream));
    EXPECT_EQ(kvr::DescribeFile(*sliced, "f").dump(2), kvr::DescribeFile(*whole, "f").dump(2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportReading,
    ::testing::Values(
        StreamCase{
            "SectionsAcrossSlices",
            [] { return MakeHandStream(layout::kVersionF, SectionsAcrossSlices(), kComm, kIds); },
            false},
        StreamCase{"OlderHeader",
                   [] { return MakeHandStream(layout::kVersionD, SectionsAcrossSlices(), kComm); },
                   true},
        StreamCase{"HeaderChecksumDoesNotHold",
                   [] {
                       Bytes s =
                           MakeHandStream(layout::kVersionF, SectionsAcrossSlices(), kComm, kIds);
                       s[layout::kChecksum] ^= 0x01;
                       return s;
                   },
                   true},
        // The record then holds the checksum: it is read as repaired, as the header is.
        StreamCase{"CommRecordOverABrokenChecksum",
                   [] {
                       Bytes s =
                           MakeHandStream(layout::kVersionF, SectionsAcrossSlices(), kComm, kIds);
                       WriteU32(s.data() + layout::kCommSettingsPos, 0);
                       s[layout::kChecksum] ^= 0x01;
                       return s;
                   },
                   true},
        // Packs so tightly that the frame cannot vouch for its length.
        StreamCase{"LengthTheFrameCannotVouchFor",
                   [] {
                       std::array<Bytes, 8> sections{};
                       sections[1] = Bytes(40u << 20, 0);
                       return MakeHandStream(layout::kVersionF, sections, kComm, kIds);
                   },
                   true}),
    [](const auto& p) { return std::string(p.param.name); });

struct DamageCase {
    const char* name;
    std::function<void(Bytes& plainContainer)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedReportReading : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedReportReading, FailsAsReadingTheWholeStreamFails) {
    TempDir root;
    auto packed = Pack(MakeHandStream(layout::kVersionF, SectionsAcrossSlices(), kComm, kIds), "");
    ASSERT_TRUE(packed) << packed.error().message;
    GetParam().damage(*packed);
    const fs::path file = WriteFile(root / "file.ZDC", *packed);

    auto sliced = kvr::OpenForReport(file);
    auto whole = kvr::OpenForInspection(file);
    ASSERT_FALSE(whole);
    ASSERT_FALSE(sliced);
    EXPECT_EQ(sliced.error().code, whole.error().code);
    EXPECT_EQ(sliced.error().message, whole.error().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedReportReading,
    ::testing::Values(
        // Found by the frame's checksum, or as a broken block, once slices are with the
        // hashing thread.
        DamageCase{"ByteChangedLateInTheFrame", [](Bytes& c) { c[c.size() * 3 / 4] ^= 0x10; }},
        DamageCase{"FrameChecksumChanged", [](Bytes& c) { c.back() ^= 0x5A; }},
        DamageCase{"Truncated", [](Bytes& c) { c.resize(c.size() - 100); }},
        DamageCase{"HeaderVersionUnknown",
                   [](Bytes& c) {
                       Bytes stream =
                           MakeHandStream(layout::kVersionF, SectionsAcrossSlices(), kComm, kIds);
                       stream[layout::kVersion] = 'x';
                       c = *Pack(stream, "");
                   }},
        DamageCase{"SectionEndBeyondTheStream",
                   [](Bytes& c) {
                       Bytes stream = MakeHandStream(
                           layout::kVersionF, SectionsAcrossSlices(), kComm, kIds,
                           [](std::span<std::uint8_t> h) { WriteU32(&h[layout::kEndOs], ~0u); });
                       c = *Pack(stream, "");
                   }}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace kvr::test
