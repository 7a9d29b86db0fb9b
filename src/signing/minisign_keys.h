#pragma once
// Ed25519 key pairs in minisign's file formats. A secret key file is either protected by a
// passphrase (scrypt-derived stream over the key, as minisign does it) or unprotected.

#include "base/bytes.h"
#include "base/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvr::signing {

using KeyId = std::array<std::uint8_t, 8>;

// The 16 upper-case hex digits minisign prints for a key id.
std::string KeyIdText(const KeyId& id);

struct PublicKey {
    KeyId id{};
    std::array<std::uint8_t, 32> key{};
};

// Wiped when it goes out of scope.
struct SecretKey {
    KeyId id{};
    std::array<std::uint8_t, 64> key{}; // Ed25519 seed followed by the public key

    SecretKey() = default;
    SecretKey(const SecretKey&) = default;
    SecretKey& operator=(const SecretKey&) = default;
    ~SecretKey();
    PublicKey Public() const;
};

// Work of the passphrase derivation. minisign writes the "sensitive" scrypt limits
// (1 GiB of memory); readers accept at most those.
struct KdfLimits {
    std::uint64_t opsLimit = 0;
    std::uint64_t memLimit = 0;
};
KdfLimits MinisignKdfLimits();

// A new key pair with a random key id.
SecretKey GenerateKey();

// "untrusted comment: minisign public key <ID>" and the base64 line.
std::string FormatPublicKey(const PublicKey& key);
// source names the file in messages. BadInput for anything but a minisign public key.
Result<PublicKey> ParsePublicKey(std::string_view text, const std::string& source);

// A secret key file as read, still locked when it is protected.
struct SecretKeyFile {
    bool protectedByPassphrase = false;
    Bytes raw; // the decoded key record
    std::string source;
    ~SecretKeyFile();
};
// BadInput for anything but a minisign secret key (a public key or signature included).
Result<SecretKeyFile> ParseSecretKeyFile(std::string_view text, const std::string& source);
// The key; the passphrase is ignored for an unprotected file. InvalidArgument for a wrong
// passphrase, BadInput for a damaged file or derivation limits above minisign's.
Result<SecretKey> UnlockSecretKey(const SecretKeyFile& file, std::string_view passphrase);

// The secret key file: protected with the passphrase and limits (a random salt), or
// unprotected when passphrase is nullopt.
Result<std::string> FormatSecretKey(const SecretKey& key,
                                    const std::optional<std::string_view>& passphrase,
                                    const KdfLimits& limits = MinisignKdfLimits());

} // namespace kvr::signing
