// The packed container. Layout, algorithms and parameters: docs/format.md, section 1.

#include "packing/container.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace kvr {

namespace {

// The built-in download password; $ZDC_PASSWORD replaces it.
constexpr std::string_view kDefaultDownloadPassword = "TopazLeverKit";
// Read by both DownloadPassword and DownloadPasswordFromEnvironment. An empty value counts as
// unset.
constexpr const char* kPasswordVariable = "ZDC_PASSWORD";

// Every container starts with these four bytes, and OpenContainer refuses data without them.
constexpr std::array<std::uint8_t, 4> kMagic = {'Z', 'D', 'C', 'P'};
// OpenContainer reads only this version and refuses any other.
constexpr std::uint16_t kFormatVersion = 1;
// The only defined flag. Any other bit makes OpenContainer refuse the data.
constexpr std::uint16_t kFlagSealed = 0x0001;

// Offsets of the header fields.
constexpr std::size_t kOffMagic = 0;
constexpr std::size_t kOffVersion = 4;
constexpr std::size_t kOffFlags = 6;
// The unpacked length, a 64-bit field at bytes 8 to 15, checked against kMaxUnpackedSize on
// opening.
constexpr std::size_t kOffLength = 8;
// A plain container's frame starts right after these 16 bytes. A sealed header goes on with cost,
// salt and nonce.
constexpr std::size_t kPlainHeaderSize = 16;
// Sealed header only: the Argon2id pass count, then the memory in KiB, each 32 bits.
constexpr std::size_t kOffOpsLimit = 16;
constexpr std::size_t kOffMemLimitKiB = 20;
constexpr std::size_t kOffSalt = 24;
constexpr std::size_t kSaltSize = crypto_pwhash_argon2id_SALTBYTES;
// The nonce follows the salt at 24 + 16 = 40, so the sealed header ends at 40 + 24 = 64, as the
// static_assert checks.
constexpr std::size_t kOffNonce = kOffSalt + kSaltSize;
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kSealedHeaderSize = kOffNonce + kNonceSize;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Ties the layout to libsodium's sizes, so a different build of the library cannot move fields
// without failing to compile.
static_assert(kSaltSize == 16 && kNonceSize == 24 && kSealedHeaderSize == 64 && kTagSize == 16);

// Argon2id cost written into new containers. The password is a fixed setting shared by
// every copy of the program, so a costly key derivation would protect nothing.
constexpr std::uint32_t kOpsLimit = 2;
// Both written values lie inside the range OpenContainer accepts.
constexpr std::uint32_t kMemLimitKiB = 256;
// Cost accepted from a container: close to what is written, so that a forged header costs
// a few milliseconds and a few MiB to refuse. Anything above is damage, not a real file.
constexpr std::uint32_t kMaxOpsLimit = 4;
// Caps the Argon2id work a header can demand before its tag can be checked.
constexpr std::uint32_t kMaxMemLimitKiB = 4096;

constexpr std::size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
// Size of the frame digest and of the password hash: 32 bytes of BLAKE2b.
constexpr std::size_t kDigestSize = 32;

// BLAKE2b personalisation strings (16 bytes, zero padded) keep the derivations apart.
using Personal = std::array<std::uint8_t, crypto_generichash_blake2b_PERSONALBYTES>;
// Copies at most 16 bytes and leaves the rest zero. For example, "ZDC password" fills 12 bytes
// followed by 4 zero bytes.
constexpr Personal MakePersonal(std::string_view text) {
    Personal p{};
    for (std::size_t i = 0; i < text.size() && i < p.size(); ++i)
        p[i] = static_cast<std::uint8_t>(text[i]);
    return p;
}
constexpr Personal kPersonalPassword = MakePersonal("ZDC password");
constexpr Personal kPersonalSalt = MakePersonal("ZDC salt");
constexpr Personal kPersonalNonce = MakePersonal("ZDC nonce");

// Every format complaint becomes a BadContainer error carrying the message.
Error Bad(std::string message) {
    return MakeError(ErrorCode::BadContainer, std::move(message));
}

bool SodiumReady() {
    // sodium_init runs once through the function-local static, and later calls return that first
    // result.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void Blake2b(std::uint8_t* out, std::size_t outLen, const std::uint8_t* in, std::size_t inLen,
             const std::uint8_t* key, std::size_t keyLen, const Personal& personal) {
    // No salt, only the personalisation. A null key of length 0 makes it an unkeyed hash.
    crypto_generichash_blake2b_salt_personal(out, outLen, in, inLen, key, keyLen, nullptr,
                                             personal.data());
}

// Both keys are wiped when Keys leaves scope, early error returns included.
struct Keys {
    std::array<std::uint8_t, kKeySize> cipher{};
    std::array<std::uint8_t, kKeySize> nonce{};
    ~Keys() {
        sodium_memzero(cipher.data(), cipher.size());
        sodium_memzero(nonce.data(), nonce.size());
    }
};

// Argon2id, 64 bytes out: the cipher key, then the key of the nonce derivation.
bool DeriveKeys(const std::string& password, const std::uint8_t* salt, std::uint32_t opsLimit,
                std::uint32_t memLimitKiB, Keys& keys) {
    std::array<std::uint8_t, 2 * kKeySize> out{};
    // memLimitKiB is widened before multiplying by 1024, e.g. 256 KiB becomes 262144 bytes,
    // without 32-bit overflow.
    const bool ok = crypto_pwhash(out.data(), out.size(), password.data(), password.size(), salt,
                                  opsLimit, static_cast<std::size_t>(memLimitKiB) * 1024,
                                  crypto_pwhash_ALG_ARGON2ID13) == 0;
    // The halves are copied even when derivation failed. The callers then return an error, and the
    // destructor wipes the keys.
    std::copy_n(out.begin(), kKeySize, keys.cipher.begin());
    std::copy_n(out.begin() + kKeySize, kKeySize, keys.nonce.begin());
    sodium_memzero(out.data(), out.size());
    return ok;
}

// Fills the first 16 bytes, which plain and sealed containers share.
void WriteHeaderStart(std::uint8_t* h, std::uint16_t flags, std::uint64_t length) {
    std::copy(kMagic.begin(), kMagic.end(), h + kOffMagic);
    WriteU16(h + kOffVersion, kFormatVersion);
    WriteU16(h + kOffFlags, flags);
    WriteU64(h + kOffLength, length);
}

// Salt and nonce come from the packed bytes and the password, never from chance, so the
// same input always gives the same file and different inputs get different nonces.
// h holds the header, then frameSize bytes of frame, whose BLAKE2b-256 is digest, then
// room for the tag; the frame is encrypted in place and the tag written after it.
Result<void> Seal(std::uint8_t* h, std::size_t frameSize,
                  const std::array<std::uint8_t, kDigestSize>& digest,
                  const std::string& password) {
    // The cost fields are written before the salt and nonce, since both the nonce hash and the
    // cipher's associated data cover them.
    WriteU32(h + kOffOpsLimit, kOpsLimit);
    WriteU32(h + kOffMemLimitKiB, kMemLimitKiB);

    std::array<std::uint8_t, kDigestSize> passwordKey{};
    // The salt is a 16-byte BLAKE2b of the frame digest, keyed with the BLAKE2b-256 of the
    // password, so it depends on both the frame and the password.
    Blake2b(passwordKey.data(), passwordKey.size(),
            reinterpret_cast<const std::uint8_t*>(password.data()), password.size(), nullptr, 0,
            kPersonalPassword);
    Blake2b(h + kOffSalt, kSaltSize, digest.data(), digest.size(), passwordKey.data(),
            passwordKey.size(), kPersonalSalt);
    sodium_memzero(passwordKey.data(), passwordKey.size());

    Keys keys;
    // A derivation failure is reported as lack of memory.
    if (!DeriveKeys(password, h + kOffSalt, kOpsLimit, kMemLimitKiB, keys))
        return MakeError(ErrorCode::OutOfMemory, "Not enough memory to derive the packing key.");

    crypto_generichash_blake2b_state state;
    // The 24-byte nonce is BLAKE2b keyed with the second Argon2id half, over header bytes 0 to 39
    // (magic through salt) and the frame digest. Any change in length, flags, cost or frame gives
    // another nonce.
    crypto_generichash_blake2b_init_salt_personal(&state, keys.nonce.data(), keys.nonce.size(),
                                                  kNonceSize, nullptr, kPersonalNonce.data());
    crypto_generichash_blake2b_update(&state, h, kOffNonce);
    crypto_generichash_blake2b_update(&state, digest.data(), digest.size());
    crypto_generichash_blake2b_final(&state, h + kOffNonce, kNonceSize);

    unsigned long long sealedSize = 0;
    // Encrypts in place: the ciphertext overwrites the frame from byte 64, and the 16-byte tag
    // follows it. The whole 64-byte header is associated data, so changing any header byte makes
    // decryption fail.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        h + kSealedHeaderSize, &sealedSize, h + kSealedHeaderSize, frameSize, h, kSealedHeaderSize,
        nullptr, h + kOffNonce, keys.cipher.data());
    return {};
}

} // namespace

std::string DownloadPassword() {
    // A non-empty variable wins over the built-in default. The variable is read again here.
    if (DownloadPasswordFromEnvironment())
        return std::getenv(kPasswordVariable);
    return std::string(kDefaultDownloadPassword);
}

bool DownloadPasswordFromEnvironment() {
    const char* value = std::getenv(kPasswordVariable);
    return value != nullptr && *value != '\0';
}

std::size_t ContainerHeaderSize(bool sealed) {
    // 64 bytes when sealed, 16 when plain.
    return sealed ? kSealedHeaderSize : kPlainHeaderSize;
}

std::size_t ContainerTrailerSize(bool sealed) {
    // A sealed container ends with the 16-byte tag, a plain one with nothing.
    return sealed ? kTagSize : 0;
}

// BLAKE2b-256 of the frame.
struct FrameDigest::State {
    crypto_generichash_blake2b_state blake{};
};

FrameDigest::FrameDigest() : state_(std::make_unique<State>()) {
    // Restart both starts the hash and makes sure libsodium has been initialised before the first
    // use.
    Restart();
}

FrameDigest::~FrameDigest() = default;

void FrameDigest::Restart() {
    SodiumReady();
    // Unkeyed BLAKE2b with a 32-byte output. Bytes added before are forgotten.
    crypto_generichash_blake2b_init(&state_->blake, nullptr, 0, kDigestSize);
}

void FrameDigest::Add(ByteView frameBytes) {
    crypto_generichash_blake2b_update(&state_->blake, frameBytes.data(), frameBytes.size());
}

Result<std::size_t> CloseContainer(std::uint8_t* container, std::uint64_t length,
                                   std::size_t frameSize, const std::string& password,
                                   FrameDigest& digest) {
    // An empty password gives a plain container: flag clear, frame untouched, and size 16 +
    // frameSize.
    const bool sealed = !password.empty();
    WriteHeaderStart(container, sealed ? kFlagSealed : 0, length);
    if (!sealed)
        return kPlainHeaderSize + frameSize;
    if (!SodiumReady())
        return Bad("The cryptography library failed to start.");
    std::array<std::uint8_t, kDigestSize> digest32{};
    // Finishes the digest state, so Restart is needed before the next frame.
    crypto_generichash_blake2b_final(&digest.state_->blake, digest32.data(), digest32.size());
    if (auto sealing = Seal(container, frameSize, digest32, password); !sealing)
        return sealing.error();
    // Example: a 1000-byte frame gives 64 + 1000 + 16 = 1080 bytes.
    return kSealedHeaderSize + frameSize + kTagSize;
}

Result<CheckedFrame> OpenContainer(Bytes packed, const std::string& password) {
    if (packed.empty())
        return Bad("The packed data is empty.");
    // Fewer than 16 bytes or a wrong magic means this is not a container at all.
    if (packed.size() < kPlainHeaderSize ||
        !std::equal(kMagic.begin(), kMagic.end(), packed.begin() + kOffMagic))
        return Bad("The data is not a packed download file (unknown signature).");
    const std::uint16_t version = ReadU16(packed.data() + kOffVersion);
    if (version != kFormatVersion)
        return Bad("The packed data has format version " + std::to_string(version) +
                   ", which this program does not read.");
    const std::uint16_t flags = ReadU16(packed.data() + kOffFlags);
    if ((flags & ~kFlagSealed) != 0)
        return Bad("The packed data carries unknown flags; it is damaged or newer than this "
                   "program.");
    const std::uint64_t declared = ReadU64(packed.data() + kOffLength);
    // Refused before any key work. The message states the limit in MiB: 1 << 31 shifted right by
    // 20 is 2048.
    if (declared > kMaxUnpackedSize)
        return MakeError(ErrorCode::TooLarge,
                         "The packed data declares " + std::to_string(declared) +
                             " bytes, more than the " + std::to_string(kMaxUnpackedSize >> 20) +
                             " MiB this program unpacks.");
    CheckedFrame result;
    result.length = declared;
    // A plain container needs no password. Everything after the 16-byte header is the frame, and a
    // given password is ignored.
    if ((flags & kFlagSealed) == 0) {
        result.offset = kPlainHeaderSize;
        result.size = packed.size() - kPlainHeaderSize;
        result.storage = std::move(packed);
        return result;
    }

    // A sealed container without a password is refused with the shared text callers recognise.
    if (password.empty())
        return Bad(std::string(kNoPasswordGivenText));
    // At least 64 header bytes plus a 16-byte tag, so 80 bytes, are needed before any key work.
    if (packed.size() < kSealedHeaderSize + kTagSize)
        return Bad("The packed data is damaged: it ends early.");
    if (!SodiumReady())
        return Bad("The cryptography library failed to start.");
    std::uint8_t* h = packed.data();
    const std::uint32_t opsLimit = ReadU32(h + kOffOpsLimit);
    const std::uint32_t memLimitKiB = ReadU32(h + kOffMemLimitKiB);
    // Checked before Argon2id runs, so a damaged header cannot demand heavy work before its tag is
    // checked.
    if (opsLimit < crypto_pwhash_argon2id_OPSLIMIT_MIN || opsLimit > kMaxOpsLimit ||
        memLimitKiB < crypto_pwhash_argon2id_MEMLIMIT_MIN / 1024 || memLimitKiB > kMaxMemLimitKiB)
        return Bad("The packed data is damaged: its key parameters (" + std::to_string(opsLimit) +
                   " passes, " + std::to_string(memLimitKiB) +
                   " KiB) are outside what this program accepts (1 to " +
                   std::to_string(kMaxOpsLimit) + " passes, 8 to " +
                   std::to_string(kMaxMemLimitKiB) + " KiB).");

    Keys keys;
    // Uses the salt and cost from the header, the same values Seal derived its keys from.
    if (!DeriveKeys(password, h + kOffSalt, opsLimit, memLimitKiB, keys))
        return MakeError(ErrorCode::OutOfMemory, "Not enough memory to derive the unpacking key.");
    // The whole file is authenticated before a byte of it is decompressed; the frame is
    // decrypted where it lies.
    std::uint8_t* sealed = h + kSealedHeaderSize;
    const std::size_t sealedSize = packed.size() - kSealedHeaderSize;
    unsigned long long frameSize = 0;
    // Decrypts over the ciphertext in place. A failed tag check cannot tell a wrong password from
    // damage, hence one message.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(sealed, &frameSize, nullptr, sealed, sealedSize,
                                                   h, kSealedHeaderSize, h + kOffNonce,
                                                   keys.cipher.data()) != 0)
        return Bad(std::string(kWrongPasswordText));
    // The frame starts at offset 64 of the moved buffer. Example: 1080 packed bytes give a
    // 1000-byte frame, the size minus 64 and the 16-byte tag.
    result.offset = kSealedHeaderSize;
    result.size = static_cast<std::size_t>(frameSize);
    result.storage = std::move(packed);
    return result;
}

} // namespace kvr
