#include "packing/container.h"
#include "packing/packer.h"
#include "packing/unpacker.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvr {
namespace {

using test::FirmwareLikeBytes;

const std::string kPassword = "TestPassword";

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }

private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

struct RoundTripCase {
    std::size_t size;
    bool withPassword;
};

class PackRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PackRoundTrip, UnpacksToTheSameBytes) {
    const Bytes data = FirmwareLikeBytes(GetParam().size);
    const std::string password = GetParam().withPassword ? kPassword : std::string();
    auto packed = Pack(data, password);
    ASSERT_TRUE(packed) << packed.error().message;
    auto unpacked = Unpack(*packed, password);
    ASSERT_TRUE(unpacked) << unpacked.error().message;
    EXPECT_EQ(*unpacked, data);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PackRoundTrip,
                         ::testing::Values(RoundTripCase{0, false}, RoundTripCase{0, true},
                                           RoundTripCase{1, false}, RoundTripCase{1, true},
                                           RoundTripCase{10, true}, RoundTripCase{20u << 20, false},
                                           RoundTripCase{20u << 20, true}));

TEST(Pack, SameInputAndPasswordGiveIdenticalBytes) {
    const Bytes data = FirmwareLikeBytes(100000);
    auto a = Pack(data, kPassword);
    auto b = Pack(data, kPassword);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);

    auto other = Pack(data, kPassword + "x");
    ASSERT_TRUE(other);
    EXPECT_NE(*a, *other);
    Bytes changed = data;
    changed[500] ^= 1;
    auto otherData = Pack(changed, kPassword);
    ASSERT_TRUE(otherData);
    // Different content must not share the salt and nonce (header bytes 24 to 63).
    EXPECT_FALSE(std::equal(a->begin() + 24, a->begin() + 64, otherData->begin() + 24));
}

TEST(Pack, WorkerCountDoesNotChangeTheBytes) {
    // Large enough for several compression jobs.
    const Bytes data = FirmwareLikeBytes(40u << 20);
    auto one = Pack(data, kPassword, 1);
    auto two = Pack(data, kPassword, 2);
    auto four = Pack(data, kPassword, 4);
    ASSERT_TRUE(one && two && four);
    EXPECT_EQ(*one, *two);
    EXPECT_EQ(*one, *four);
}

TEST(Unpack, WrongPasswordFailsCleanly) {
    auto packed = Pack(FirmwareLikeBytes(1000), kPassword);
    ASSERT_TRUE(packed);
    auto wrong = Unpack(*packed, "Other");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().code, ErrorCode::BadContainer);
    EXPECT_NE(wrong.error().message.find("wrong password"), std::string::npos);
    auto none = Unpack(*packed, "");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, ErrorCode::BadContainer);
}

TEST(Unpack, DataPackedWithoutPasswordAlsoUnpacksWithOne) {
    const Bytes data = FirmwareLikeBytes(5000);
    auto packed = Pack(data, "");
    ASSERT_TRUE(packed);
    auto unpacked = Unpack(*packed, kPassword);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(*unpacked, data);
}

struct CorruptCase {
    const char* name;
    bool sealed;
    std::function<void(Bytes&)> damage;
    ErrorCode code = ErrorCode::BadContainer;
};

void Flip(Bytes& b, std::size_t at) {
    b.at(at) ^= 0x01;
}
void SetU64(Bytes& b, std::size_t at, std::uint64_t v) {
    WriteU64(b.data() + at, v);
}

class CorruptContainer : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptContainer, IsRefusedWithAReason) {
    const CorruptCase& c = GetParam();
    const std::string password = c.sealed ? kPassword : std::string();
    auto packed = Pack(FirmwareLikeBytes(50000), password);
    ASSERT_TRUE(packed);
    Bytes bytes = *packed;
    c.damage(bytes);
    auto result = Unpack(bytes, kPassword);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_FALSE(result.error().message.empty());
}

const std::vector<CorruptCase> kCorruptCases = {
    {"PlainMagic", false, [](Bytes& b) { Flip(b, 0); }},
    {"PlainVersion", false, [](Bytes& b) { Flip(b, 4); }},
    {"PlainUnknownFlag", false, [](Bytes& b) { b[6] |= 0x80; }},
    {"PlainLengthOneMore", false, [](Bytes& b) { SetU64(b, 8, ReadU64(b.data() + 8) + 1); }},
    {"PlainLengthOneLess", false, [](Bytes& b) { SetU64(b, 8, ReadU64(b.data() + 8) - 1); }},
    {"PlainLengthAboveCap", false, [](Bytes& b) { SetU64(b, 8, kMaxUnpackedSize + 1); },
     ErrorCode::TooLarge},
    {"PlainPayloadByte", false, [](Bytes& b) { Flip(b, b.size() / 2); }},
    {"PlainChecksumByte", false, [](Bytes& b) { Flip(b, b.size() - 1); }},
    {"PlainTruncatedInHeader", false, [](Bytes& b) { b.resize(10); }},
    {"PlainTruncatedAfterHeader", false, [](Bytes& b) { b.resize(16); }},
    {"PlainTruncatedInPayload", false, [](Bytes& b) { b.resize(b.size() / 2); }},
    {"PlainLastByteMissing", false, [](Bytes& b) { b.pop_back(); }},
    {"PlainByteAppended", false, [](Bytes& b) { b.push_back(0); }},
    {"SealedMagic", true, [](Bytes& b) { Flip(b, 3); }},
    {"SealedVersion", true, [](Bytes& b) { Flip(b, 5); }},
    {"SealedFlagCleared", true, [](Bytes& b) { b[6] = 0; }},
    {"SealedLength", true, [](Bytes& b) { Flip(b, 8); }},
    {"SealedLengthAboveCap", true, [](Bytes& b) { SetU64(b, 8, kMaxUnpackedSize + 1); },
     ErrorCode::TooLarge},
    {"SealedOpsLimit", true, [](Bytes& b) { Flip(b, 16); }},
    {"SealedOpsLimitHuge", true, [](Bytes& b) { WriteU32(b.data() + 16, 0xFFFFFFFF); }},
    {"SealedMemLimit", true, [](Bytes& b) { Flip(b, 21); }},
    {"SealedMemLimitHuge", true, [](Bytes& b) { WriteU32(b.data() + 20, 0xFFFFFFFF); }},
    {"SealedSalt", true, [](Bytes& b) { Flip(b, 30); }},
    {"SealedNonce", true, [](Bytes& b) { Flip(b, 50); }},
    {"SealedPayloadByte", true, [](Bytes& b) { Flip(b, b.size() / 2); }},
    {"SealedTagByte", true, [](Bytes& b) { Flip(b, b.size() - 1); }},
    {"SealedTruncatedInKeyFields", true, [](Bytes& b) { b.resize(40); }},
    {"SealedTruncatedAfterHeader", true, [](Bytes& b) { b.resize(64); }},
    {"SealedTruncatedInPayload", true, [](Bytes& b) { b.resize(b.size() / 2); }},
    {"SealedLastByteMissing", true, [](Bytes& b) { b.pop_back(); }},
    {"SealedByteAppended", true, [](Bytes& b) { b.push_back(0); }},
    {"Empty", false, [](Bytes& b) { b.clear(); }},
    {"Garbage", false, [](Bytes& b) { b = FirmwareLikeBytes(3000, 99); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, CorruptContainer, ::testing::ValuesIn(kCorruptCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Unpack, ForgedHugeSizeDoesNotAllocateUpFront) {
    // A valid frame of 1 KiB relabelled as 1 GiB: refused without unpacking a gigabyte.
    auto packed = Pack(FirmwareLikeBytes(1024), "");
    ASSERT_TRUE(packed);
    SetU64(*packed, 8, 1ull << 30);
    auto result = Unpack(*packed, "");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ErrorCode::BadContainer);
}

// Parts as an open cuts a stream: empty ones, ones smaller than a block, and one that
// spans many input slices.
TEST(DecompressInto, PartsInOrderGiveTheWholeAndAnyMismatchIsRefused) {
    const Bytes data = FirmwareLikeBytes(3u << 20);
    auto packed = Pack(data, kPassword);
    ASSERT_TRUE(packed);
    auto frame = OpenContainer(*packed, kPassword);
    ASSERT_TRUE(frame);
    const std::vector<std::size_t> cuts = {0, 1916, 0, 7, 2u << 20, 0, 1};
    std::vector<Bytes> parts;
    std::size_t used = 0;
    for (std::size_t n : cuts) {
        parts.emplace_back(n);
        used += n;
    }
    parts.emplace_back(data.size() - used); // the rest
    std::vector<std::span<std::uint8_t>> spans(parts.begin(), parts.end());
    std::vector<std::size_t> heard;
    ASSERT_TRUE(DecompressInto(*frame, spans, [&](std::size_t done) {
        heard.push_back(done);
        return true;
    }));
    Bytes joined;
    for (const Bytes& p : parts)
        joined.insert(joined.end(), p.begin(), p.end());
    EXPECT_EQ(joined, data);
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(heard.back(), data.size());

    // One byte too few or too many in all: refused before a byte is written.
    spans.back() = spans.back().first(spans.back().size() - 1);
    EXPECT_FALSE(DecompressInto(*frame, spans));
    Bytes longer(parts.back().size() + 1);
    spans.back() = longer;
    EXPECT_FALSE(DecompressInto(*frame, spans));

    // Parts handed out one by one that add up to less or more than the frame holds: the
    // frame's own end decides, never a write past a part.
    for (const std::size_t last : {parts.back().size() - 1, parts.back().size() + 1}) {
        Bytes tail(last);
        auto r = DecompressInto(*frame, 2, [&](std::size_t i) -> Result<std::span<std::uint8_t>> {
            if (i == 0)
                return std::span<std::uint8_t>(joined).first(data.size() - parts.back().size());
            return std::span<std::uint8_t>(tail);
        });
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, ErrorCode::BadContainer);
    }

    // A part that cannot be had stops the unpacking with its reason; a listener that asks
    // to stop does the same.
    auto noRoom = DecompressInto(*frame, 2, [&](std::size_t i) -> Result<std::span<std::uint8_t>> {
        if (i == 1)
            return MakeError(ErrorCode::OutOfMemory, "no room");
        return std::span<std::uint8_t>(parts[0]);
    });
    ASSERT_FALSE(noRoom);
    EXPECT_EQ(noRoom.error().message, "no room");
    std::vector<std::span<std::uint8_t>> whole = {std::span<std::uint8_t>(joined)};
    auto stopped = DecompressInto(*frame, whole, [](std::size_t) { return false; });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code, ErrorCode::Cancelled);
}

TEST(ReservableUnpackedLength, OnlyWhatTheContainerCanHold) {
    auto packed = Pack(FirmwareLikeBytes(100000), kPassword);
    ASSERT_TRUE(packed);
    EXPECT_EQ(ReservableUnpackedLength(*packed), std::optional<std::uint64_t>(100000));
    auto plain = Pack(FirmwareLikeBytes(10), "");
    ASSERT_TRUE(plain);
    EXPECT_EQ(ReservableUnpackedLength(*plain), std::optional<std::uint64_t>(10));

    Bytes forged = *packed;
    SetU64(forged, 8, 1ull << 30); // a gigabyte from a few kilobytes
    EXPECT_EQ(ReservableUnpackedLength(forged), std::nullopt);
    SetU64(forged, 8, 16 * forged.size()); // the most a container of this size vouches for
    EXPECT_EQ(ReservableUnpackedLength(forged), std::optional<std::uint64_t>(16 * forged.size()));
    SetU64(forged, 8, 16 * forged.size() + 16);
    EXPECT_EQ(ReservableUnpackedLength(forged), std::nullopt);
    SetU64(forged, 8, kMaxUnpackedSize + 1);
    EXPECT_EQ(ReservableUnpackedLength(forged), std::nullopt);
    EXPECT_EQ(ReservableUnpackedLength(ByteView(packed->data(), 15)), std::nullopt);
    Bytes wrongMagic = *packed;
    wrongMagic[0] = 'X';
    EXPECT_EQ(ReservableUnpackedLength(wrongMagic), std::nullopt);
}

TEST(UnpackFile, SplitsOffTheFourBytePrefix) {
    ScopedEnv env("ZDC_PASSWORD", std::nullopt);
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    auto packed = Pack(data, DownloadPassword());
    ASSERT_TRUE(packed);
    std::uint8_t prefix[4] = {};
    auto rest = UnpackFile(*packed, prefix, true);
    ASSERT_TRUE(rest) << rest.error().message;
    EXPECT_EQ(*rest, (Bytes{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Bytes(prefix, prefix + 4), (Bytes{1, 2, 3, 4}));

    auto whole = UnpackFile(*packed, nullptr, false);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, data);
}

TEST(UnpackFile, SplitOfFewerThanFourBytesIsRefusedAndLeavesThePrefix) {
    auto packed = Pack(Bytes{1, 2, 3}, DownloadPassword());
    ASSERT_TRUE(packed);
    std::uint8_t prefix[4] = {9, 9, 9, 9};
    auto rest = UnpackFile(*packed, prefix, true);
    ASSERT_FALSE(rest);
    EXPECT_EQ(rest.error().code, ErrorCode::BadInput);
    EXPECT_EQ(Bytes(prefix, prefix + 4), (Bytes{9, 9, 9, 9}));
}

TEST(UnpackPlain, OpensOnlyUnprotectedData) {
    const Bytes data = FirmwareLikeBytes(300);
    auto plain = Pack(data, "");
    auto sealed = Pack(data, DownloadPassword());
    ASSERT_TRUE(plain && sealed);
    auto fromPlain = UnpackPlain(*plain);
    ASSERT_TRUE(fromPlain);
    EXPECT_EQ(*fromPlain, data);
    EXPECT_FALSE(UnpackPlain(*sealed));
}

TEST(DownloadPassword, EnvironmentReplacesTheDefault) {
    const Bytes data = FirmwareLikeBytes(200);
    Bytes withDefault;
    {
        ScopedEnv env("ZDC_PASSWORD", std::nullopt);
        auto packed = Pack(data, DownloadPassword());
        ASSERT_TRUE(packed);
        withDefault = *packed;
    }
    {
        ScopedEnv env("ZDC_PASSWORD", "");
        auto packed = Pack(data, DownloadPassword());
        ASSERT_TRUE(packed);
        EXPECT_EQ(*packed, withDefault) << "an empty value keeps the default";
    }
    {
        ScopedEnv env("ZDC_PASSWORD", "SiteSecret");
        EXPECT_EQ(DownloadPassword(), "SiteSecret");
        auto packed = Pack(data, DownloadPassword());
        ASSERT_TRUE(packed);
        EXPECT_NE(*packed, withDefault);
        auto back = UnpackFile(*packed, nullptr, false);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, data);
        EXPECT_FALSE(UnpackFile(withDefault, nullptr, false));
        auto explicitPassword = Unpack(*packed, "SiteSecret");
        EXPECT_TRUE(explicitPassword);
    }
}

} // namespace
} // namespace kvr
