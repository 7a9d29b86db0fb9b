/*
 * Round-trip, determinism and rejection tests for Pack, Unpack and DownloadPassword. Each test
 * builds firmware-like bytes and packs them either plain, with an empty password, or sealed with
 * kPassword. It then unpacks them back, or first damages the container and checks the error code.
 * The case names tie header offsets to fields: magic and version near the start, flags at 6, the
 * 64-bit length at 8. Sealed containers add two 32-bit limits at 16 and 20, then salt and nonce.
 * ScopedEnv lets the password tests change ZDC_PASSWORD and restore it afterwards.
 */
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
    // The old value is captured before the new one is set, so the destructor can put it back, or
    // unset the variable if it had none.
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
    // Only the pointer is kept, so the name string must outlive the object; string literals do.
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

// Empty, one-byte and ten-byte data, plus 20 MiB for large inputs, each plain and sealed where
// listed.
INSTANTIATE_TEST_SUITE_P(Sizes, PackRoundTrip,
                         ::testing::Values(RoundTripCase{0, false}, RoundTripCase{0, true},
                                           RoundTripCase{1, false}, RoundTripCase{1, true},
                                           RoundTripCase{10, true}, RoundTripCase{20u << 20, false},
                                           RoundTripCase{20u << 20, true}));

// Packing is deterministic: the same data and password must give the same bytes every time.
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
    // A single flipped bit in byte 500 must already change the salt and nonce region checked
    // below.
    changed[500] ^= 1;
    auto otherData = Pack(changed, kPassword);
    ASSERT_TRUE(otherData);
    // Different content must not share the salt and nonce (header bytes 24 to 63).
    EXPECT_FALSE(std::equal(a->begin() + 24, a->begin() + 64, otherData->begin() + 24));
}

TEST(Pack, WorkerCountDoesNotChangeTheBytes) {
    // Large enough for several compression jobs.
    const Bytes data = FirmwareLikeBytes(40u << 20);
    // Packing with 1, 2 and 4 workers must give byte-for-byte the same container.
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
    // The message must name the wrong password, not merely report damage.
    EXPECT_NE(wrong.error().message.find("wrong password"), std::string::npos);
    // An empty password on a sealed container is refused as well, with the same code.
    auto none = Unpack(*packed, "");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, ErrorCode::BadContainer);
}

TEST(Unpack, DataPackedWithoutPasswordAlsoUnpacksWithOne) {
    const Bytes data = FirmwareLikeBytes(5000);
    auto packed = Pack(data, "");
    ASSERT_TRUE(packed);
    // For a plain container the password is not needed, and a given one does not cause a refusal.
    auto unpacked = Unpack(*packed, kPassword);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(*unpacked, data);
}

struct CorruptCase {
    const char* name;
    bool sealed;
    std::function<void(Bytes&)> damage;
    // Most damage is expected to be reported as BadContainer; only the over-cap length cases set
    // TooLarge.
    ErrorCode code = ErrorCode::BadContainer;
};

// at() throws on an index past the end, so a case with a bad offset fails the test instead of
// writing outside the buffer.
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
    // Always unpacks with kPassword, which plain containers accept too, so the only thing that can
    // make it fail is the damage.
    auto result = Unpack(bytes, kPassword);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_FALSE(result.error().message.empty());
}

// Covers every header field, the payload, the trailing checksum or tag, cuts at and inside the
// header, one byte missing or extra, and input that is empty or not a container at all.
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
    // The length now claims 1 GiB for a 1 KiB frame; the frame itself must expose the lie, with a
    // BadContainer error.
    SetU64(*packed, 8, 1ull << 30);
    auto result = Unpack(*packed, "");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ErrorCode::BadContainer);
}

TEST(Unpack, WithoutAPasswordOpensOnlyUnprotectedData) {
    const Bytes data = FirmwareLikeBytes(300);
    auto plain = Pack(data, "");
    auto sealed = Pack(data, DownloadPassword());
    ASSERT_TRUE(plain && sealed);
    auto fromPlain = Unpack(*plain, "");
    ASSERT_TRUE(fromPlain);
    EXPECT_EQ(*fromPlain, data);
    // A container sealed with the download password must not open without a password.
    EXPECT_FALSE(Unpack(*sealed, ""));
}

TEST(DownloadPassword, EnvironmentReplacesTheDefault) {
    const Bytes data = FirmwareLikeBytes(200);
    Bytes withDefault;
    {
        // The variable is unset here, so DownloadPassword gives its built-in default.
        ScopedEnv env("ZDC_PASSWORD", std::nullopt);
        auto packed = Pack(data, DownloadPassword());
        ASSERT_TRUE(packed);
        withDefault = *packed;
    }
    {
        ScopedEnv env("ZDC_PASSWORD", "");
        auto packed = Pack(data, DownloadPassword());
        ASSERT_TRUE(packed);
        // An empty value is treated the same as an unset variable.
        EXPECT_EQ(*packed, withDefault) << "an empty value keeps the default";
    }
    {
        ScopedEnv env("ZDC_PASSWORD", "SiteSecret");
        EXPECT_EQ(DownloadPassword(), "SiteSecret");
        auto packed = Pack(data, DownloadPassword());
        ASSERT_TRUE(packed);
        EXPECT_NE(*packed, withDefault);
        auto back = Unpack(*packed, DownloadPassword());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, data);
        // The variable replaces the default rather than adding to it, so the container made with
        // the default no longer opens.
        EXPECT_FALSE(Unpack(withDefault, DownloadPassword()));
        auto explicitPassword = Unpack(*packed, "SiteSecret");
        EXPECT_TRUE(explicitPassword);
    }
}

} // namespace
} // namespace kvr
