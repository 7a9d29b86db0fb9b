/*
 * Signs with an in-memory secret key through libsodium, and derives minisign-style key ids for
 * keys that have none.
 */
#include "signer.h"

#include "encoding.h"

#include <algorithm>
#include <sodium.h>

namespace kvr::signing {

Result<Ed25519Signature> SecretKeySigner::SignEd25519(ByteView message) {
    if (!SodiumReady())
        return MakeError(ErrorCode::InvalidArgument, "the cryptography library failed to start");
    Ed25519Signature signature{};
    // key_.key is the 64-byte seed followed by the public key, which libsodium expects. The length
    // out-parameter is skipped, since the signature fills its fixed 64 bytes.
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(),
                         key_.key.data());
    return signature;
}

KeyId KeyIdOfPublicKey(const std::array<std::uint8_t, 32>& publicKey) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    static_assert(crypto_generichash_BYTES_MAX == 64);
    // An unkeyed hash with the full 64-byte output; only its first 8 bytes become the id.
    crypto_generichash(hash.data(), hash.size(), publicKey.data(), publicKey.size(), nullptr, 0);
    KeyId id{};
    std::copy_n(hash.begin(), id.size(), id.begin());
    return id;
}

} // namespace kvr::signing
