// Signers other than a key in memory: the key id rule of a key without one of its own, and
// a signer whose public half is not its own refused before any file is written.

#include "signing/minisign_signature.h"
#include "signing/signer.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace kvr::signing {
namespace {

// The key of seed 00 01 .. 1f, and its id worked out apart from this code (BLAKE2b-512 of
// the public key by another implementation). A changed rule would give every token key a
// new id, and keys already handed out would stop matching.
TEST(TokenKeyId, IsTheFirstEightBytesOfTheBlake2bOfThePublicKey) {
    ASSERT_GE(sodium_init(), 0);
    std::array<std::uint8_t, 32> seed{};
    for (std::size_t i = 0; i < seed.size(); ++i)
        seed[i] = static_cast<std::uint8_t>(i);
    std::array<std::uint8_t, 32> pk{};
    std::array<std::uint8_t, 64> sk{};
    crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data());
    const KeyId id = KeyIdOfPublicKey(pk);
    const KeyId expected = {0x8c, 0x1c, 0x17, 0x48, 0xad, 0x45, 0x1a, 0x4f};
    EXPECT_EQ(id, expected);
    EXPECT_EQ(KeyIdText(id), "4F1A45AD48171C8C");
}

// Signs with one key but claims another's public half, as a token whose public key object
// belongs to another pair would.
class MismatchedSigner final : public Signer {
public:
    MismatchedSigner() {
        const SecretKey other = GenerateKey();
        claimed_ = other.Public();
        claimed_.id = signing_.id;
    }
    KeyId Id() const override { return signing_.id; }
    PublicKey Public() const override { return claimed_; }
    Result<Ed25519Signature> SignEd25519(ByteView message) override {
        return SecretKeySigner(signing_).SignEd25519(message);
    }

private:
    SecretKey signing_ = GenerateKey();
    PublicKey claimed_;
};

class RefusingSigner final : public Signer {
public:
    KeyId Id() const override { return {}; }
    PublicKey Public() const override { return {}; }
    Result<Ed25519Signature> SignEd25519(ByteView) override {
        return MakeError(ErrorCode::InvalidArgument, "token \"plant\" was removed");
    }
};

TEST(Signer, SecretKeySignerGivesTheSameSignatureAsTheKey) {
    const SecretKey key = GenerateKey();
    const Bytes message = {1, 2, 3};
    SecretKeySigner signer(key);
    auto viaSigner = SignMessage(message, signer, "t", "u");
    auto viaKey = SignMessage(message, key, "t", "u");
    ASSERT_TRUE(viaSigner && viaKey);
    EXPECT_EQ(FormatSignature(*viaSigner), FormatSignature(*viaKey));
}

TEST(Signer, SignatureThatDoesNotCheckAgainstTheSignersPublicKeyIsRefused) {
    MismatchedSigner mismatched;
    auto signature = SignMessage(Bytes{1, 2, 3}, mismatched, "t", "u");
    ASSERT_FALSE(signature);
    EXPECT_NE(signature.error().message.find("do not belong together"), std::string::npos)
        << signature.error().message;
}

TEST(Signer, RefusalOfTheSignerComesBackAsItIs) {
    RefusingSigner refusing;
    auto signature = SignMessage(Bytes{1, 2, 3}, refusing, "t", "u");
    ASSERT_FALSE(signature);
    EXPECT_EQ(signature.error().message, "token \"plant\" was removed");
}

} // namespace
} // namespace kvr::signing
