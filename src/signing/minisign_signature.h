#pragma once
// Signature files in minisign's format: the Ed25519 signature of the file (pre-hashed
// with BLAKE2b-512, "ED"; legacy "Ed" signatures of the whole file are still checked), a
// trusted comment and the global signature over both. Ed25519 is deterministic, so the
// same bytes, comments and key always give the same file.

#include "base/bytes.h"
#include "base/result.h"
#include "signing/minisign_keys.h"
#include "signing/signer.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace kvr::signing {

// Longest trusted comment minisign reads back.
inline constexpr std::size_t kMaxTrustedComment = 8192 - 18;

struct Signature {
    bool prehashed = true;
    KeyId keyId{};
    std::array<std::uint8_t, 64> signature{};
    std::string untrustedComment;
    std::string trustedComment;
    std::array<std::uint8_t, 64> globalSignature{};
};

// Signs the message (pre-hashed). InvalidArgument when a comment is not one printable line.
Result<Signature> SignMessage(ByteView message, const SecretKey& key,
                              const std::string& trustedComment,
                              const std::string& untrustedComment);
// The same with any signer. Both signatures are checked against the signer's public key
// before they are returned: a key whose public half is not its own gives an error, never a
// signature file that fails later.
Result<Signature> SignMessage(ByteView message, Signer& signer, const std::string& trustedComment,
                              const std::string& untrustedComment);

std::string FormatSignature(const Signature& signature);
// BadInput naming the source and what is wrong: a missing line, a damaged base64 line, an
// unknown algorithm, a comment minisign would refuse.
Result<Signature> ParseSignature(std::string_view text, const std::string& source);

enum class SignatureOutcome {
    Good,       // by one of the keys, the trusted comment included
    UnknownKey, // made by a key none of the given ones is
    Bad,        // a key matches, but the file or the trusted comment changed
};

struct SignatureCheck {
    SignatureOutcome outcome = SignatureOutcome::Bad;
    std::size_t keyIndex = 0; // the key that matched (Good and Bad)
    std::string reason;       // for UnknownKey and Bad
};

SignatureCheck CheckSignature(ByteView message, const Signature& signature,
                              std::span<const PublicKey> keys);

} // namespace kvr::signing
