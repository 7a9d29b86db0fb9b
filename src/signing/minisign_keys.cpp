/*
 * Reads and writes minisign's Ed25519 key files with libsodium. A public key file is a comment
 * line plus the base64 of a 42-byte record. A secret key file holds a 158-byte record whose last
 * 104 bytes (key id, 64-byte key, BLAKE2b checksum) are XORed with a scrypt stream when a
 * passphrase protects it. ParseSecretKeyFile only decodes the record and checks its tags;
 * UnlockSecretKey removes the passphrase and checks the checksum and the key's halves.
 * FormatSecretKey builds the record the other way round, checksum first and then the XOR.
 */
#include "minisign_keys.h"

#include "encoding.h"

#include <algorithm>
#include <cstdio>
#include <sodium.h>

namespace kvr::signing {

namespace {

constexpr std::string_view kCommentPrefix = "untrusted comment: ";
constexpr std::string_view kProtectedComment = "minisign encrypted secret key";
constexpr std::string_view kUnprotectedComment = "minisign unencrypted secret key";
constexpr std::uint8_t kSigAlg[2] = {'E', 'd'};
constexpr std::uint8_t kKdfScrypt[2] = {'S', 'c'};
constexpr std::uint8_t kKdfNone[2] = {0, 0};
constexpr std::uint8_t kChkAlg[2] = {'B', '2'};

// The public key record: algorithm, key id, key.
constexpr std::size_t kPublicRecordSize = 2 + 8 + 32;

// The secret key record, in file order.
constexpr std::size_t kOffSigAlg = 0;
// The three 2-byte tags sit at 0, 2 and 4, then the 32-byte salt at 6, the 8-byte limits at 38 and
// 46, the key id at 54, the key at 62 and the checksum at 126.
constexpr std::size_t kOffKdfAlg = 2;
constexpr std::size_t kOffChkAlg = 4;
constexpr std::size_t kOffSalt = 6;
constexpr std::size_t kSaltSize = crypto_pwhash_scryptsalsa208sha256_SALTBYTES;
constexpr std::size_t kOffOpsLimit = kOffSalt + kSaltSize;
constexpr std::size_t kOffMemLimit = kOffOpsLimit + 8;
constexpr std::size_t kOffKeyId = kOffMemLimit + 8; // start of the protected part
constexpr std::size_t kOffKey = kOffKeyId + 8;
constexpr std::size_t kOffChk = kOffKey + 64;
constexpr std::size_t kChkSize = crypto_generichash_BYTES;
constexpr std::size_t kSecretRecordSize = kOffChk + kChkSize;
constexpr std::size_t kProtectedSize = kSecretRecordSize - kOffKeyId;
// This pins the sizes to minisign's format; libsodium constants that gave other sizes would stop
// the build.
static_assert(kSecretRecordSize == 158 && kProtectedSize == 104);

bool Is(const std::uint8_t* p, const std::uint8_t (&tag)[2]) {
    return p[0] == tag[0] && p[1] == tag[1];
}

Error Bad(const std::string& source, const std::string& why) {
    return MakeError(ErrorCode::BadInput, source + ": " + why);
}

// The key checksum minisign stores: BLAKE2b-256 of algorithm, key id and key.
std::array<std::uint8_t, kChkSize> KeyChecksum(const std::uint8_t* record) {
    std::array<std::uint8_t, kChkSize> chk{};
    crypto_generichash_state state;
    // Hashes the 2-byte algorithm tag and then 72 bytes from the key id on, because the id and the
    // 64-byte key are adjacent; the KDF fields are left out.
    crypto_generichash_init(&state, nullptr, 0, chk.size());
    crypto_generichash_update(&state, record + kOffSigAlg, 2);
    crypto_generichash_update(&state, record + kOffKeyId, 8 + 64);
    crypto_generichash_final(&state, chk.data(), chk.size());
    return chk;
}

// XORs the protected part with the stream scrypt derives from the passphrase.
bool ApplyPassphrase(std::uint8_t* record, std::string_view passphrase) {
    std::array<std::uint8_t, kProtectedSize> stream{};
    // The salt and limits come from the record itself; UnlockSecretKey bounds the limits before
    // calling.
    const bool ok = crypto_pwhash_scryptsalsa208sha256(
                        stream.data(), stream.size(), passphrase.data(), passphrase.size(),
                        record + kOffSalt, ReadU64(record + kOffOpsLimit),
                        static_cast<std::size_t>(ReadU64(record + kOffMemLimit))) == 0;
    // XOR is its own inverse, so the same call locks the record in FormatSecretKey and unlocks it
    // in UnlockSecretKey.
    if (ok)
        for (std::size_t i = 0; i < kProtectedSize; ++i)
            record[kOffKeyId + i] ^= stream[i];
    // The stream is wiped whether or not the derivation worked.
    sodium_memzero(stream.data(), stream.size());
    return ok;
}

// What a minisign file holds, for messages about files of the wrong kind: told by the
// size of its base64 record, else by its comment.
std::string KindOf(const std::vector<std::string_view>& lines) {
    if (lines.size() >= 2) {
        // Each try decodes to one exact size: 42 bytes for a public key, 158 for a secret key and
        // 74 for a signature.
        if (FromBase64(lines[1], kPublicRecordSize))
            return "a public key";
        if (FromBase64(lines[1], kSecretRecordSize))
            return "a secret key";
        if (FromBase64(lines[1], 2 + 8 + 64))
            return "a signature";
    }
    // When no record size fits, the first line's wording decides.
    const std::string_view first = lines.empty() ? std::string_view() : lines[0];
    if (first.find("public key") != std::string_view::npos)
        return "a damaged public key";
    if (first.find("secret key") != std::string_view::npos)
        return "a damaged secret key";
    return "something else";
}

// The base64 line of a two-line key file. nullopt when the file has no such shape.
std::optional<std::string_view> KeyLine(const std::vector<std::string_view>& lines) {
    // Only the first two lines count; anything after the key line is ignored.
    if (lines.size() < 2 || !lines[0].starts_with(kCommentPrefix))
        return std::nullopt;
    return lines[1];
}

} // namespace

// Upper-case hex without leading zeros, exactly as minisign prints it in its key comments.
std::string KeyIdText(const KeyId& id) {
    char text[17];
    // %llX drops leading zeros, so an id whose value is 0xA1B prints "A1B"; 16 hex digits plus the
    // terminator fit in text.
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(ReadU64(id.data())));
    return text;
}

SecretKey::~SecretKey() {
    sodium_memzero(key.data(), key.size());
}

PublicKey SecretKey::Public() const {
    PublicKey pk;
    pk.id = id;
    // libsodium's 64-byte Ed25519 secret key is the seed followed by the public key, so the last
    // 32 bytes are the public half.
    std::copy(key.begin() + 32, key.end(), pk.key.begin());
    return pk;
}

SecretKeyFile::~SecretKeyFile() {
    sodium_memzero(raw.data(), raw.size());
}

// These are libsodium's sensitive scrypt limits, which UnlockSecretKey also treats as the most a
// key may ask for.
KdfLimits MinisignKdfLimits() {
    return {crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_SENSITIVE,
            crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_SENSITIVE};
}

SecretKey GenerateKey() {
    SodiumReady();
    SecretKey sk;
    std::array<std::uint8_t, 32> pk{};
    // The key id is 8 random bytes; pk is only scratch output, because the public half also sits
    // in sk.key.
    randombytes_buf(sk.id.data(), sk.id.size());
    crypto_sign_keypair(pk.data(), sk.key.data());
    return sk;
}

std::string FormatPublicKey(const PublicKey& key) {
    Bytes record(kPublicRecordSize);
    // The record holds the tag at 0, the id at 2 and the key at 10.
    std::copy(std::begin(kSigAlg), std::end(kSigAlg), record.begin());
    std::copy(key.id.begin(), key.id.end(), record.begin() + 2);
    std::copy(key.key.begin(), key.key.end(), record.begin() + 10);
    return std::string(kCommentPrefix) + "minisign public key " + KeyIdText(key.id) + "\n" +
           ToBase64(record) + "\n";
}

Result<PublicKey> ParsePublicKey(std::string_view text, const std::string& source) {
    const auto lines = SplitLines(text);
    const auto line = KeyLine(lines);
    if (!line)
        return Bad(source, "not a minisign public key (it has no \"untrusted comment:\" line "
                           "followed by the key)");
    const auto record = FromBase64(*line, kPublicRecordSize);
    if (!record) {
        return Bad(source, "not a minisign public key (it holds " + KindOf(lines) + ")");
    }
    // Only the Ed tag is accepted after decoding.
    if (!Is(record->data(), kSigAlg))
        return Bad(source, "not an Ed25519 minisign public key");
    PublicKey key;
    std::copy_n(record->begin() + 2, key.id.size(), key.id.begin());
    std::copy_n(record->begin() + 10, key.key.size(), key.key.begin());
    return key;
}

Result<SecretKeyFile> ParseSecretKeyFile(std::string_view text, const std::string& source) {
    const auto lines = SplitLines(text);
    const auto line = KeyLine(lines);
    if (!line)
        return Bad(source, "not a minisign secret key (it has no \"untrusted comment:\" line "
                           "followed by the key)");
    auto record = FromBase64(*line, kSecretRecordSize);
    if (!record) {
        return Bad(source, "not a minisign secret key (it holds " + KindOf(lines) + ")");
    }
    SecretKeyFile file;
    file.source = source;
    // raw takes the decoded bytes, and SecretKeyFile's destructor wipes them even when a check
    // below returns an error.
    file.raw = std::move(*record);
    const std::uint8_t* r = file.raw.data();
    // The tags are checked in this order: algorithm, then checksum kind, then KDF; a KDF of two
    // zero bytes means the key is unprotected.
    if (!Is(r + kOffSigAlg, kSigAlg))
        return Bad(source, "not an Ed25519 minisign secret key");
    if (!Is(r + kOffChkAlg, kChkAlg))
        return Bad(source, "unknown key checksum kind");
    if (Is(r + kOffKdfAlg, kKdfScrypt))
        file.protectedByPassphrase = true;
    else if (!Is(r + kOffKdfAlg, kKdfNone))
        return Bad(source, "unknown passphrase protection");
    return file;
}

Result<SecretKey> UnlockSecretKey(const SecretKeyFile& file, std::string_view passphrase) {
    if (!SodiumReady())
        return MakeError(ErrorCode::BadInput, "the cryptography library failed to start");
    // The work is done on a copy, so file.raw stays locked and can be tried again with another
    // passphrase.
    Bytes record = file.raw;
    std::uint8_t* r = record.data();
    const auto wipe = [&] { sodium_memzero(record.data(), record.size()); };
    if (file.protectedByPassphrase) {
        const KdfLimits most = MinisignKdfLimits();
        // Limits above the sensitive ones are refused before scrypt runs, so a key file cannot
        // make unlocking take more time or memory than minisign writes.
        if (ReadU64(r + kOffOpsLimit) > most.opsLimit || ReadU64(r + kOffMemLimit) > most.memLimit)
            return Bad(file.source, "the key asks for more passphrase work than minisign writes");
        if (!ApplyPassphrase(r, passphrase)) {
            wipe();
            return Bad(file.source, "the passphrase derivation failed (out of memory, or "
                                    "limits no key has)");
        }
    }
    // For a protected key, a checksum mismatch is how a wrong passphrase shows.
    const auto chk = KeyChecksum(r);
    const bool chkHolds = sodium_memcmp(chk.data(), r + kOffChk, kChkSize) == 0;
    // minisign leaves the checksum of an unprotected key zero.
    const bool chkZero = sodium_is_zero(r + kOffChk, kChkSize) == 1;
    // Protected with a mismatch gives "wrong passphrase"; unprotected with a mismatch passes only
    // when the stored checksum is zero, otherwise the key is reported damaged.
    if (!chkHolds && (file.protectedByPassphrase || !chkZero)) {
        wipe();
        if (file.protectedByPassphrase)
            return MakeError(ErrorCode::InvalidArgument,
                             file.source + ": wrong passphrase for this key");
        return Bad(file.source, "the key's checksum does not hold (damaged key)");
    }
    SecretKey key;
    std::copy_n(r + kOffKeyId, key.id.size(), key.id.begin());
    std::copy_n(r + kOffKey, key.key.size(), key.key.begin());
    wipe();
    // The public half inside the key must belong to the seed, or signatures would not verify.
    std::array<std::uint8_t, 32> pk{};
    std::array<std::uint8_t, 64> again{};
    // Regenerating from the first 32 bytes, the seed, must reproduce all 64 bytes, including the
    // stored public half.
    crypto_sign_seed_keypair(pk.data(), again.data(), key.key.data());
    const bool consistent = sodium_memcmp(again.data(), key.key.data(), again.size()) == 0;
    sodium_memzero(again.data(), again.size());
    if (!consistent)
        return Bad(file.source, "the key's public half does not match its seed (damaged key)");
    return key;
}

Result<std::string> FormatSecretKey(const SecretKey& key,
                                    const std::optional<std::string_view>& passphrase,
                                    const KdfLimits& limits) {
    if (!SodiumReady())
        return MakeError(ErrorCode::BadInput, "the cryptography library failed to start");
    // The salt and limits stay zero for an unprotected key.
    Bytes record(kSecretRecordSize, 0);
    std::uint8_t* r = record.data();
    std::copy(std::begin(kSigAlg), std::end(kSigAlg), r + kOffSigAlg);
    std::copy(std::begin(passphrase ? kKdfScrypt : kKdfNone),
              std::end(passphrase ? kKdfScrypt : kKdfNone), r + kOffKdfAlg);
    std::copy(std::begin(kChkAlg), std::end(kChkAlg), r + kOffChkAlg);
    std::copy(key.id.begin(), key.id.end(), r + kOffKeyId);
    std::copy(key.key.begin(), key.key.end(), r + kOffKey);
    // The checksum covers the plain key before the XOR, matching UnlockSecretKey, which checks it
    // after removing the passphrase.
    const auto chk = KeyChecksum(r);
    std::copy(chk.begin(), chk.end(), r + kOffChk);
    if (passphrase) {
        randombytes_buf(r + kOffSalt, kSaltSize);
        WriteU64(r + kOffOpsLimit, limits.opsLimit);
        WriteU64(r + kOffMemLimit, limits.memLimit);
        if (!ApplyPassphrase(r, *passphrase)) {
            sodium_memzero(record.data(), record.size());
            // Example: a memLimit of 1073741824 is reported as 1024 MiB.
            return MakeError(ErrorCode::OutOfMemory,
                             "the passphrase derivation failed: not enough memory (it needs " +
                                 std::to_string(limits.memLimit >> 20) + " MiB)");
        }
    }
    // The comment line only tells readers whether the key is protected; ParseSecretKeyFile goes by
    // the KDF tag.
    std::string text = std::string(kCommentPrefix) +
                       std::string(passphrase ? kProtectedComment : kUnprotectedComment) + "\n" +
                       ToBase64(record) + "\n";
    // The record is wiped, so only the returned text holds the key.
    sodium_memzero(record.data(), record.size());
    return text;
}

} // namespace kvr::signing
