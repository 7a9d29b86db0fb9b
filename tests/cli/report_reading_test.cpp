// Every command reads a file through the one reader, each keeping what it needs: whatever a
// sink keeps, the digests are those of the whole stream, the sections kept are the stream's,
// the report is the same, and a damaged file fails alike.

#include "dlfile/content_hasher.h"
#include "dlfile/file_reader.h"
#include "dlfile/stream_layout.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "report/file_report.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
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

// Each sink of the commands, and whether it is asked for the file's bytes.
struct Sinks {
    WithContainer<KeepEverySection> every;
    KeepFieldSections fields;
    WithFileSha256<KeepNoSection> none;
    KeepEverySectionUnhashed unhashed;
    std::vector<StreamSink*> All() { return {&every, &fields, &none, &unhashed}; }
};

TEST_P(ReportReading, EverySinkGivesTheDigestsAndTheReportOfTheWholeStream) {
    TempDir root;
    const Bytes stream = GetParam().make();
    auto packed = Pack(stream, GetParam().plain ? std::string() : DownloadPassword());
    ASSERT_TRUE(packed) << packed.error().message;
    const fs::path file = WriteFile(root / "file.ZDC", *packed);
    const auto layout = ReadStreamLayout(stream);
    ASSERT_TRUE(layout);

    Sinks sinks;
    std::vector<std::string> reports;
    for (StreamSink* sink : sinks.All()) {
        auto reading = ReadDownloadFile(file, *sink);
        ASSERT_TRUE(reading) << reading.error().message;
        EXPECT_EQ(reading->fileSize, packed->size());
        const bool hashed = sink->WantsDigests();
        EXPECT_EQ(reading->digests.contentId, hashed ? Sha256Hex(stream) : std::string());
        EXPECT_EQ(reading->parts.prefix,
                  Bytes(stream.begin(),
                        stream.begin() + static_cast<std::ptrdiff_t>(layout->sections[0].start)));
        for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
            const ByteView section =
                ByteView(stream).subspan(layout->sections[i].start, layout->sections[i].length());
            EXPECT_EQ(reading->digests.sections[i], hashed ? Sha256Hex(section) : std::string())
                << i;
            if (sink->KeepsSection(i))
                EXPECT_TRUE(std::ranges::equal(reading->parts.sections[i], section)) << i;
            else
                EXPECT_TRUE(reading->parts.sections[i].empty()) << i;
        }
        if (sink == &sinks.none || !hashed)
            continue; // no fields to decode from, or no digests to show
        auto opened = DecodeForReport(std::move(reading).value(), file.string());
        ASSERT_TRUE(opened) << opened.error().message;
        reports.push_back(DescribeFile(*opened, "f").dump(2));
    }
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_EQ(sinks.every.container, *packed);
    EXPECT_EQ(sinks.none.fileSha256, Sha256Hex(*packed));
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

TEST_P(DamagedReportReading, FailsAlikeWhateverTheSinkKeeps) {
    TempDir root;
    auto packed = Pack(MakeHandStream(layout::kVersionF, SectionsAcrossSlices(), kComm, kIds), "");
    ASSERT_TRUE(packed) << packed.error().message;
    GetParam().damage(*packed);
    const fs::path file = WriteFile(root / "file.ZDC", *packed);

    Sinks sinks;
    std::optional<Error> first;
    for (StreamSink* sink : sinks.All()) {
        auto reading = ReadDownloadFile(file, *sink);
        ASSERT_FALSE(reading);
        EXPECT_NE(reading.error().message.find("file.ZDC"), std::string::npos)
            << reading.error().message;
        if (!first)
            first = reading.error();
        EXPECT_EQ(reading.error().code, first->code);
        EXPECT_EQ(reading.error().message, first->message);
    }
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
