/*
 * Builds, writes, reads and checks minisign signature files. SignMessage validates both comments,
 * hashes the message with BLAKE2b-512, asks the Signer for two Ed25519 signatures (first over the
 * hash, then over that signature followed by the trusted comment), and checks the result with
 * CheckSignature against the signer's own public key before returning it. FormatSignature writes
 * four lines, and ParseSignature reads them back in the same order, stopping at the first problem.
 * CheckSignature picks the key by id and verifies the file signature before the global one.
 */
#include "minisign_signature.h"

#include "encoding.h"

#include <algorithm>
#include <sodium.h>

namespace kvr::signing {

namespace {

constexpr std::string_view kCommentPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// 74 bytes: the algorithm letters at offsets 0 and 1, the key id at 2 to 9 and the signature at 10
// to 73. FormatSignature and ParseSignature both use these offsets.
constexpr std::size_t kRecordSize = 2 + 8 + 64; // algorithm, key id, signature
// 1004 bytes. Only SignMessage applies this limit; ParseSignature keeps the untrusted comment as
// read.
constexpr std::size_t kMaxUntrustedComment = 1024 - 20;

// Every parse failure is BadInput, prefixed with the source, so the message names the file.
Error Bad(const std::string& source, const std::string& why) {
    return MakeError(ErrorCode::BadInput, source + ": " + why);
}

// What the Ed25519 signature covers: the BLAKE2b-512 hash, or the whole message.
std::array<std::uint8_t, 64> Prehash(ByteView message) {
    // Unkeyed BLAKE2b with a 64-byte output. SignMessage signs this digest and CheckSignature
    // verifies it for prehashed signatures, so both depend on the same size.
    std::array<std::uint8_t, 64> hash{};
    crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
    return hash;
}

// The global signature covers the file's signature followed by the trusted comment.
Bytes GlobalMessage(const Signature& s) {
    // Signature bytes come first, then the comment, with no separator. A 64-byte signature and the
    // comment "t" give a 65-byte message. SignMessage and CheckSignature must build it
    // identically.
    Bytes m(s.signature.begin(), s.signature.end());
    m.insert(m.end(), s.trustedComment.begin(), s.trustedComment.end());
    return m;
}

// Length is counted in bytes and is checked before printability, so an overlong comment reports
// its length even if it is also unprintable. nullopt means the comment is accepted.
std::optional<std::string> CommentProblem(const std::string& text, std::size_t maxLength,
                                          const char* which) {
    if (text.size() > maxLength)
        return std::string(which) + " is too long (" + std::to_string(text.size()) +
               " bytes, at most " + std::to_string(maxLength) + ")";
    if (!IsPrintableComment(text))
        return std::string(which) + " must be one line of printable UTF-8 text";
    return std::nullopt;
}

} // namespace

Result<Signature> SignMessage(ByteView message, const SecretKey& key,
                              const std::string& trustedComment,
                              const std::string& untrustedComment) {
    // The signer holds a copy of the key only for this call.
    SecretKeySigner signer(key);
    return SignMessage(message, signer, trustedComment, untrustedComment);
}

Result<Signature> SignMessage(ByteView message, Signer& signer, const std::string& trustedComment,
                              const std::string& untrustedComment) {
    // Checked first, so no libsodium call is made when the library could not initialise.
    if (!SodiumReady())
        return MakeError(ErrorCode::InvalidArgument, "the cryptography library failed to start");
    // Both comments are checked before anything is signed, so a bad comment never costs a token
    // operation.
    if (auto why = CommentProblem(trustedComment, kMaxTrustedComment, "the trusted comment"))
        return MakeError(ErrorCode::InvalidArgument, *why);
    if (auto why = CommentProblem(untrustedComment, kMaxUntrustedComment, "the comment"))
        return MakeError(ErrorCode::InvalidArgument, *why);
    Signature s;
    // Signing always makes the prehashed "ED" form; the legacy form is only read and checked.
    s.prehashed = true;
    s.keyId = signer.Id();
    s.trustedComment = trustedComment;
    s.untrustedComment = untrustedComment;
    const auto hash = Prehash(message);
    // The file signature must be in s before GlobalMessage runs, since the global signature covers
    // it.
    auto fileSignature = signer.SignEd25519(hash);
    if (!fileSignature)
        return fileSignature.error();
    s.signature = *fileSignature;
    auto globalSignature = signer.SignEd25519(GlobalMessage(s));
    if (!globalSignature)
        return globalSignature.error();
    s.globalSignature = *globalSignature;
    const PublicKey publicKey = signer.Public();
    // A signer whose Public() does not match the key that signs fails here. If Public().id differs
    // from Id(), the check returns UnknownKey, which also leads to this error.
    if (CheckSignature(message, s, std::span(&publicKey, 1)).outcome != SignatureOutcome::Good)
        return MakeError(ErrorCode::InvalidArgument,
                         "the signature made with key " + KeyIdText(s.keyId) +
                             " does not check against its public key (the key's two halves "
                             "do not belong together)");
    return s;
}

std::string FormatSignature(const Signature& s) {
    // Starts as kRecordSize zero bytes, then the fields are written at their offsets.
    Bytes record(kRecordSize);
    record[0] = 'E';
    // 'D' marks the prehashed form and 'd' the legacy one; ParseSignature maps them back the same
    // way.
    record[1] = s.prehashed ? 'D' : 'd';
    std::copy(s.keyId.begin(), s.keyId.end(), record.begin() + 2);
    std::copy(s.signature.begin(), s.signature.end(), record.begin() + 10);
    // Four newline-terminated lines in the order ParseSignature expects. The global signature line
    // is the base64 of its 64 bytes alone.
    return std::string(kCommentPrefix) + s.untrustedComment + "\n" + ToBase64(record) + "\n" +
           std::string(kTrustedPrefix) + s.trustedComment + "\n" + ToBase64(s.globalSignature) +
           "\n";
}

Result<Signature> ParseSignature(std::string_view text, const std::string& source) {
    const auto lines = SplitLines(text);
    const auto missing = [&](const char* what) {
        return Bad(source,
                   std::string("not a complete minisign signature: ") + what + " is missing");
    };
    // Lines are checked in file order, so the error names the first missing or damaged line.
    if (lines.empty() || !lines[0].starts_with(kCommentPrefix))
        return Bad(source, "not a minisign signature (the first line must start with "
                           "\"untrusted comment: \")");
    if (lines.size() < 2 || lines[1].empty())
        return missing("the signature line");
    const auto record = FromBase64(lines[1], kRecordSize);
    if (!record)
        return Bad(source, "the signature line (line 2) is damaged");
    Signature s;
    if ((*record)[0] == 'E' && (*record)[1] == 'D')
        s.prehashed = true;
    else if ((*record)[0] == 'E' && (*record)[1] == 'd')
        s.prehashed = false;
    else
        return Bad(source, "unknown signature algorithm");
    std::copy_n(record->begin() + 2, s.keyId.size(), s.keyId.begin());
    std::copy_n(record->begin() + 10, s.signature.size(), s.signature.begin());
    // The untrusted comment is taken after the prefix without any length or printability check.
    s.untrustedComment = std::string(lines[0].substr(kCommentPrefix.size()));

    if (lines.size() < 3)
        return missing("the trusted comment");
    if (!lines[2].starts_with(kTrustedPrefix))
        return Bad(source, "line 3 must start with \"trusted comment: \"");
    s.trustedComment = std::string(lines[2].substr(kTrustedPrefix.size()));
    // The same rule as in SignMessage applies, so an overlong trusted comment is refused even if
    // its signature would verify.
    if (auto why = CommentProblem(s.trustedComment, kMaxTrustedComment, "the trusted comment"))
        return Bad(source, *why);
    if (lines.size() < 4 || lines[3].empty())
        return missing("the global signature");
    const auto global = FromBase64(lines[3], s.globalSignature.size());
    if (!global)
        return Bad(source, "the global signature (line 4) is damaged");
    std::copy(global->begin(), global->end(), s.globalSignature.begin());
    for (std::size_t i = 4; i < lines.size(); ++i)
        if (!lines[i].empty())
            return Bad(source, "unexpected text after the global signature (line " +
                                   std::to_string(i + 1) + ")");
    return s;
}

SignatureCheck CheckSignature(ByteView message, const Signature& s,
                              std::span<const PublicKey> keys) {
    SignatureCheck check;
    // The first key with a matching id wins; a later key with the same id is never tried.
    const auto match =
        std::find_if(keys.begin(), keys.end(), [&](const PublicKey& k) { return k.id == s.keyId; });
    if (match == keys.end()) {
        check.outcome = SignatureOutcome::UnknownKey;
        check.reason = "signed by key " + KeyIdText(s.keyId) + ", which is none of the keys given";
        return check;
    }
    // keyIndex is set before any verification, so it names the key for Bad as well as Good.
    check.keyIndex = static_cast<std::size_t>(match - keys.begin());
    // From here the outcome stays Bad unless both signatures verify.
    check.outcome = SignatureOutcome::Bad;
    if (!SodiumReady()) {
        check.reason = "the cryptography library failed to start";
        return check;
    }
    // Prehashed signatures are checked over the 64-byte BLAKE2b digest; legacy ones over the whole
    // message.
    const bool fileOk =
        s.prehashed
            ? [&] {
                  const auto hash = Prehash(message);
                  return crypto_sign_verify_detached(s.signature.data(), hash.data(), hash.size(),
                                                     match->key.data()) == 0;
              }()
            : crypto_sign_verify_detached(s.signature.data(), message.data(), message.size(),
                                          match->key.data()) == 0;
    // The file signature is checked first, so a changed file is reported as such rather than as a
    // changed comment.
    if (!fileOk) {
        check.reason = "the signature does not match the file (the file or the signature changed)";
        return check;
    }
    // Rebuilt from the parsed fields exactly as SignMessage built it for signing.
    const Bytes global = GlobalMessage(s);
    if (crypto_sign_verify_detached(s.globalSignature.data(), global.data(), global.size(),
                                    match->key.data()) != 0) {
        check.reason = "the trusted comment was changed after signing";
        return check;
    }
    check.outcome = SignatureOutcome::Good;
    return check;
}

} // namespace kvr::signing
