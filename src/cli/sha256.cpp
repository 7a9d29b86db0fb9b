/*
 * Hashes the bytes with libsodium's SHA-256 and returns the 32-byte digest as hex.
 */
#include "sha256.h"

#include "hex.h"

#include <sodium.h>

namespace kvr::cli {

std::string Sha256Hex(ByteView bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    return ToHex(ByteView(digest, sizeof digest));
}

} // namespace kvr::cli
