#pragma once
// What makes the Ed25519 signatures of a signature file: a secret key in memory, or a key
// that never leaves a token. minisign's signature is two plain Ed25519 signatures, so any
// signer holding the same key gives the same bytes.

#include "base/bytes.h"
#include "base/result.h"
#include "signing/minisign_keys.h"

#include <array>

namespace kvr::signing {

using Ed25519Signature = std::array<std::uint8_t, 64>;

class Signer {
public:
    virtual ~Signer() = default;
    // The key id the signature carries.
    virtual KeyId Id() const = 0;
    virtual PublicKey Public() const = 0;
    // The plain Ed25519 signature of message. Errors say why the key could not sign.
    virtual Result<Ed25519Signature> SignEd25519(ByteView message) = 0;
};

// A secret key read from a key file; it keeps a copy that is wiped with it.
class SecretKeySigner final : public Signer {
public:
    explicit SecretKeySigner(const SecretKey& key) : key_(key) {}
    KeyId Id() const override { return key_.id; }
    PublicKey Public() const override { return key_.Public(); }
    Result<Ed25519Signature> SignEd25519(ByteView message) override;

private:
    SecretKey key_;
};

// The key id of a key that has none of its own (a token's): the first 8 bytes of the
// BLAKE2b-512 hash of the 32-byte public key, in the hash's order. minisign stores a key
// id as these 8 bytes and prints them as a little-endian number.
KeyId KeyIdOfPublicKey(const std::array<std::uint8_t, 32>& publicKey);

} // namespace kvr::signing
