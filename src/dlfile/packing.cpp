// The packed container. Layout, algorithms and parameters: docs/format.md, section 1.

#include "dlfile/packing.h"

#include "dlfile/file_io.h"

#include <sodium.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <thread>

namespace kvr {

namespace {

// The built-in download password; $ZDC_PASSWORD replaces it.
constexpr std::string_view kDefaultDownloadPassword = "TopazLeverKit";
constexpr const char* kPasswordVariable = "ZDC_PASSWORD";

constexpr std::array<std::uint8_t, 4> kMagic = {'Z', 'D', 'C', 'P'};
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::uint16_t kFlagSealed = 0x0001;

// Offsets of the header fields.
constexpr std::size_t kOffMagic = 0;
constexpr std::size_t kOffVersion = 4;
constexpr std::size_t kOffFlags = 6;
constexpr std::size_t kOffLength = 8;
constexpr std::size_t kPlainHeaderSize = 16;
constexpr std::size_t kOffOpsLimit = 16;
constexpr std::size_t kOffMemLimitKiB = 20;
constexpr std::size_t kOffSalt = 24;
constexpr std::size_t kSaltSize = crypto_pwhash_argon2id_SALTBYTES;
constexpr std::size_t kOffNonce = kOffSalt + kSaltSize;
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kSealedHeaderSize = kOffNonce + kNonceSize;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
static_assert(kSaltSize == 16 && kNonceSize == 24 && kSealedHeaderSize == 64 && kTagSize == 16);

// Argon2id cost written into new containers. The password is a fixed setting shared by
// every copy of the program, so a costly key derivation would protect nothing.
constexpr std::uint32_t kOpsLimit = 2;
constexpr std::uint32_t kMemLimitKiB = 256;
// Cost accepted from a container; anything above is damage, not a real file.
constexpr std::uint32_t kMaxOpsLimit = 64;
constexpr std::uint32_t kMaxMemLimitKiB = 256 * 1024;

constexpr std::size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kDigestSize = 32;

// Above this unpacked size, and for ratios no real data reaches, the output grows as the
// frame really decompresses instead of trusting the declared size up front.
constexpr std::uint64_t kTrustedSize = 32ull << 20;
constexpr std::uint64_t kTrustedRatio = 1024;

// BLAKE2b personalisation strings (16 bytes, zero padded) keep the derivations apart.
using Personal = std::array<std::uint8_t, crypto_generichash_blake2b_PERSONALBYTES>;
constexpr Personal MakePersonal(std::string_view text) {
    Personal p{};
    for (std::size_t i = 0; i < text.size() && i < p.size(); ++i)
        p[i] = static_cast<std::uint8_t>(text[i]);
    return p;
}
constexpr Personal kPersonalPassword = MakePersonal("ZDC password");
constexpr Personal kPersonalSalt = MakePersonal("ZDC salt");
constexpr Personal kPersonalNonce = MakePersonal("ZDC nonce");

Error Bad(std::string message) {
    return MakeError(ErrorCode::BadContainer, std::move(message));
}

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void Blake2b(std::uint8_t* out, std::size_t outLen, const std::uint8_t* in, std::size_t inLen,
             const std::uint8_t* key, std::size_t keyLen, const Personal& personal) {
    crypto_generichash_blake2b_salt_personal(out, outLen, in, inLen, key, keyLen, nullptr,
                                             personal.data());
}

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
    const bool ok = crypto_pwhash(out.data(), out.size(), password.data(), password.size(), salt,
                                  opsLimit, static_cast<std::size_t>(memLimitKiB) * 1024,
                                  crypto_pwhash_ALG_ARGON2ID13) == 0;
    std::copy_n(out.begin(), kKeySize, keys.cipher.begin());
    std::copy_n(out.begin() + kKeySize, kKeySize, keys.nonce.begin());
    sodium_memzero(out.data(), out.size());
    return ok;
}

struct ZstdCCtxFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct ZstdDCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

std::string ZstdMessage(std::size_t code) {
    return ZSTD_getErrorName(code);
}

// One context of each kind per thread, kept between calls: a fresh multi-threaded
// context starts its threads and fills its buffers anew each time. With small jobs the
// buffers it keeps are small. Reset before every use.
ZSTD_CCtx* CompressionContext() {
    thread_local std::unique_ptr<ZSTD_CCtx, ZstdCCtxFree> cctx(ZSTD_createCCtx());
    if (cctx)
        ZSTD_CCtx_reset(cctx.get(), ZSTD_reset_session_and_parameters);
    return cctx.get();
}

ZSTD_DCtx* DecompressionContext() {
    thread_local std::unique_ptr<ZSTD_DCtx, ZstdDCtxFree> dctx(ZSTD_createDCtx());
    if (dctx)
        ZSTD_DCtx_reset(dctx.get(), ZSTD_reset_session_and_parameters);
    return dctx.get();
}

// One zstd frame with content size and checksum, written to out (of ZSTD_compressBound
// bytes); returns its size.
Result<std::size_t> CompressInto(ByteView data, std::uint8_t* out, std::size_t capacity,
                                 int workers) {
    ZSTD_CCtx* const cctx = CompressionContext();
    if (cctx == nullptr)
        return MakeError(ErrorCode::TooLarge, "Not enough memory to pack the data.");
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, kPackLevel);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1);
    // Any worker count of one or more gives the same frame. A library built without
    // threads refuses the setting and packs in this thread: still a valid frame, but
    // not necessarily the same bytes.
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_nbWorkers, std::max(1, workers));
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_jobSize, kPackJobSize);
    const std::size_t n = ZSTD_compress2(cctx, out, capacity, data.data(), data.size());
    if (ZSTD_isError(n))
        return MakeError(ErrorCode::BadContainer, "Packing failed: " + ZstdMessage(n) + ".");
    return n;
}

// The frame must be exactly one frame that declares the expected size.
Result<void> CheckFrame(ByteView frame, std::uint64_t declared) {
    const std::size_t frameSize = ZSTD_findFrameCompressedSize(frame.data(), frame.size());
    if (ZSTD_isError(frameSize))
        return Bad("The packed data is damaged: " + ZstdMessage(frameSize) + ".");
    if (frameSize != frame.size())
        return Bad("The packed data is damaged: bytes follow the end of the data.");
    const unsigned long long content = ZSTD_getFrameContentSize(frame.data(), frame.size());
    if (content != declared)
        return Bad("The packed data is damaged: its size does not match the header.");
    return {};
}

Result<Bytes> DecompressTrusted(ZSTD_DCtx* dctx, ByteView frame, std::size_t declared) {
    Bytes out = FreshBytes(declared);
    const std::size_t n =
        ZSTD_decompressDCtx(dctx, out.data(), out.size(), frame.data(), frame.size());
    if (ZSTD_isError(n))
        return Bad("The packed data is damaged: " + ZstdMessage(n) + ".");
    if (n != declared)
        return Bad("The packed data is damaged: it unpacks to a size other than declared.");
    return out;
}

// For sizes the frame length cannot vouch for: the buffer grows only as output arrives.
Result<Bytes> DecompressGrowing(ZSTD_DCtx* dctx, ByteView frame, std::size_t declared) {
    Bytes out(std::min<std::size_t>(declared, std::max<std::size_t>(frame.size() * 4, 1 << 20)));
    ZSTD_inBuffer in{frame.data(), frame.size(), 0};
    std::size_t produced = 0;
    for (;;) {
        ZSTD_outBuffer o{out.data(), out.size(), produced};
        const std::size_t r = ZSTD_decompressStream(dctx, &o, &in);
        if (ZSTD_isError(r))
            return Bad("The packed data is damaged: " + ZstdMessage(r) + ".");
        produced = o.pos;
        if (r == 0)
            break;
        if (produced < out.size()) {
            if (in.pos == in.size)
                return Bad("The packed data is damaged: it ends early.");
            continue;
        }
        if (out.size() >= declared)
            return Bad("The packed data is damaged: it unpacks to more than declared.");
        out.resize(std::min<std::size_t>(declared, out.size() * 2));
    }
    if (produced != declared || in.pos != in.size)
        return Bad("The packed data is damaged: it unpacks to a size other than declared.");
    return out;
}

Result<Bytes> Decompress(ByteView frame, std::uint64_t declared) {
    if (auto checked = CheckFrame(frame, declared); !checked)
        return checked.error();
    ZSTD_DCtx* const dctx = DecompressionContext();
    if (dctx == nullptr)
        return MakeError(ErrorCode::TooLarge, "Not enough memory to unpack the data.");
    const auto size = static_cast<std::size_t>(declared);
    if (declared <= kTrustedSize || declared / kTrustedRatio <= frame.size())
        return DecompressTrusted(dctx, frame, size);
    return DecompressGrowing(dctx, frame, size);
}

// Opening a sealed container: a helper thread decrypts 1 MiB chunks into the frame buffer
// and feeds the tag computation, while this thread decompresses what is already
// decrypted straight into the result. The tag is checked before any byte is returned.
// The steps are those of libsodium's XChaCha20-Poly1305 (IETF), done chunk by chunk.
class SealedOpener {
public:
    SealedOpener(ByteView sealedPart, const std::uint8_t* header, const Keys& keys)
        : ct_(sealedPart.first(sealedPart.size() - kTagSize)), tag_(sealedPart.last(kTagSize)),
          header_(header), keys_(keys), frame_(new std::uint8_t[ct_.size() == 0 ? 1 : ct_.size()]) {
    }

    Result<Bytes> Run(std::uint64_t declared) {
        std::thread decryptor([this] { Decrypt(); });
        auto out = DecompressAsDecrypted(static_cast<std::size_t>(declared));
        decryptor.join();
        if (!tagOk_)
            return Bad("The packed data cannot be opened: wrong password, or the data is "
                       "damaged.");
        return out;
    }

private:
    static constexpr std::size_t kChunk = 1u << 20; // a multiple of the 64-byte block

    void Decrypt() {
        std::array<std::uint8_t, crypto_stream_chacha20_ietf_KEYBYTES> subkey{};
        crypto_core_hchacha20(subkey.data(), header_ + kOffNonce, keys_.cipher.data(), nullptr);
        std::array<std::uint8_t, crypto_stream_chacha20_ietf_NONCEBYTES> nonce{};
        std::copy_n(header_ + kOffNonce + 16, 8, nonce.begin() + 4);

        std::array<std::uint8_t, 64> block0{};
        crypto_stream_chacha20_ietf(block0.data(), block0.size(), nonce.data(), subkey.data());
        crypto_onetimeauth_poly1305_state mac;
        crypto_onetimeauth_poly1305_init(&mac, block0.data());
        sodium_memzero(block0.data(), block0.size());

        static constexpr std::array<std::uint8_t, 16> kZeros{};
        crypto_onetimeauth_poly1305_update(&mac, header_, kSealedHeaderSize); // 64: no pad
        for (std::size_t pos = 0; pos < ct_.size(); pos += kChunk) {
            const std::size_t n = std::min(kChunk, ct_.size() - pos);
            crypto_onetimeauth_poly1305_update(&mac, ct_.data() + pos, n);
            crypto_stream_chacha20_ietf_xor_ic(
                frame_.get() + pos, ct_.data() + pos, n, nonce.data(),
                static_cast<std::uint32_t>(1 + pos / 64), subkey.data());
            done_.store(pos + n, std::memory_order_release);
            done_.notify_one();
        }
        crypto_onetimeauth_poly1305_update(&mac, kZeros.data(), (16 - ct_.size() % 16) % 16);
        std::array<std::uint8_t, 16> lengths{};
        WriteU64(lengths.data(), kSealedHeaderSize);
        WriteU64(lengths.data() + 8, ct_.size());
        crypto_onetimeauth_poly1305_update(&mac, lengths.data(), lengths.size());
        std::array<std::uint8_t, 16> tag{};
        crypto_onetimeauth_poly1305_final(&mac, tag.data());
        tagOk_ = crypto_verify_16(tag.data(), tag_.data()) == 0;
        sodium_memzero(subkey.data(), subkey.size());
    }

    std::size_t WaitFor(std::size_t have) {
        std::size_t done = done_.load(std::memory_order_acquire);
        while (done == have) {
            done_.wait(have, std::memory_order_acquire);
            done = done_.load(std::memory_order_acquire);
        }
        return done;
    }

    Result<Bytes> DecompressAsDecrypted(std::size_t declared) {
        ZSTD_DCtx* const dctx = DecompressionContext();
        if (dctx == nullptr)
            return MakeError(ErrorCode::TooLarge, "Not enough memory to unpack the data.");
        // Decompress straight into the result: the output buffer never moves.
        const bool stable =
            !ZSTD_isError(ZSTD_DCtx_setParameter(dctx, ZSTD_d_experimentalParam2, 1));
        if (stable)
            ZSTD_DCtx_setParameter(dctx, ZSTD_d_windowLogMax, 31);
        Bytes out = FreshBytes(declared);
        ZSTD_outBuffer o{out.data(), out.size(), 0};
        ZSTD_inBuffer in{frame_.get(), 0, 0};
        std::size_t r = 1;
        while (in.size < ct_.size() || in.pos < in.size) {
            if (in.pos == in.size)
                in.size = WaitFor(in.size);
            const std::size_t inBefore = in.pos;
            const std::size_t outBefore = o.pos;
            r = ZSTD_decompressStream(dctx, &o, &in);
            if (ZSTD_isError(r))
                return Bad("The packed data is damaged: " + ZstdMessage(r) + ".");
            if (r == 0)
                break;
            // No progress with input at hand: the output is full, more is wanted.
            if (in.pos == inBefore && o.pos == outBefore && in.pos < in.size)
                break;
            if (o.pos == o.size && in.pos == in.size && in.size == ct_.size())
                break;
        }
        if (r != 0)
            return Bad("The packed data is damaged: it ends early or unpacks to more than "
                       "declared.");
        if (in.pos != ct_.size())
            return Bad("The packed data is damaged: bytes follow the end of the data.");
        if (o.pos != declared)
            return Bad("The packed data is damaged: it unpacks to a size other than declared.");
        return out;
    }

    ByteView ct_;
    ByteView tag_;
    const std::uint8_t* header_;
    const Keys& keys_;
    std::unique_ptr<std::uint8_t[]> frame_;
    std::atomic<std::size_t> done_{0};
    bool tagOk_ = false;
};

void WriteHeaderStart(std::uint8_t* h, std::uint16_t flags, std::uint64_t length) {
    std::copy(kMagic.begin(), kMagic.end(), h + kOffMagic);
    WriteU16(h + kOffVersion, kFormatVersion);
    WriteU16(h + kOffFlags, flags);
    WriteU64(h + kOffLength, length);
}

// Salt and nonce come from the packed bytes and the password, never from chance, so the
// same input always gives the same file and different inputs get different nonces.
// Writes the sealed form of frame behind the header at out (out holds the header, the
// frame's room and the tag's room).
Result<void> Seal(Bytes& out, ByteView frame, const std::string& password) {
    std::uint8_t* h = out.data();
    WriteU32(h + kOffOpsLimit, kOpsLimit);
    WriteU32(h + kOffMemLimitKiB, kMemLimitKiB);

    std::array<std::uint8_t, kDigestSize> digest{};
    Blake2b(digest.data(), digest.size(), frame.data(), frame.size(), nullptr, 0, Personal{});
    std::array<std::uint8_t, kDigestSize> passwordKey{};
    Blake2b(passwordKey.data(), passwordKey.size(),
            reinterpret_cast<const std::uint8_t*>(password.data()), password.size(), nullptr, 0,
            kPersonalPassword);
    Blake2b(h + kOffSalt, kSaltSize, digest.data(), digest.size(), passwordKey.data(),
            passwordKey.size(), kPersonalSalt);
    sodium_memzero(passwordKey.data(), passwordKey.size());

    Keys keys;
    if (!DeriveKeys(password, h + kOffSalt, kOpsLimit, kMemLimitKiB, keys))
        return MakeError(ErrorCode::TooLarge, "Not enough memory to derive the packing key.");

    crypto_generichash_blake2b_state state;
    crypto_generichash_blake2b_init_salt_personal(&state, keys.nonce.data(), keys.nonce.size(),
                                                  kNonceSize, nullptr, kPersonalNonce.data());
    crypto_generichash_blake2b_update(&state, h, kOffNonce);
    crypto_generichash_blake2b_update(&state, digest.data(), digest.size());
    crypto_generichash_blake2b_final(&state, h + kOffNonce, kNonceSize);

    unsigned long long sealedSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(h + kSealedHeaderSize, &sealedSize, frame.data(),
                                               frame.size(), h, kSealedHeaderSize, nullptr,
                                               h + kOffNonce, keys.cipher.data());
    return {};
}

} // namespace

std::string DownloadPassword() {
    const char* value = std::getenv(kPasswordVariable);
    if (value != nullptr && *value != '\0')
        return value;
    return std::string(kDefaultDownloadPassword);
}

int PackWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

Result<Bytes> Pack(ByteView data, const std::string& password) {
    return Pack(data, password, PackWorkers());
}

Result<Bytes> Pack(ByteView data, const std::string& password, int workers) {
    if (data.size() > kMaxUnpackedSize)
        return MakeError(ErrorCode::TooLarge, "The data to pack is larger than " +
                                                  std::to_string(kMaxUnpackedSize >> 20) + " MiB.");
    if (!SodiumReady())
        return MakeError(ErrorCode::BadContainer, "The cryptography library failed to start.");
    const bool sealed = !password.empty();
    const std::size_t headerSize = sealed ? kSealedHeaderSize : kPlainHeaderSize;
    const std::size_t tagSize = sealed ? kTagSize : 0;

    // The frame goes to scratch room whose unused pages are never touched; sealing (or a
    // copy) then writes it behind the header in the buffer of the exact size.
    const std::size_t bound = ZSTD_compressBound(data.size());
    std::unique_ptr<std::uint8_t[]> scratch(new (std::nothrow) std::uint8_t[bound]);
    if (!scratch)
        return MakeError(ErrorCode::TooLarge, "Not enough memory to pack the data.");
    AdviseHugePages(scratch.get(), bound);
    auto frameSize = CompressInto(data, scratch.get(), bound, workers);
    if (!frameSize)
        return frameSize.error();
    const ByteView frame(scratch.get(), *frameSize);

    Bytes out = FreshBytes(headerSize + frame.size() + tagSize);
    WriteHeaderStart(out.data(), sealed ? kFlagSealed : 0, data.size());
    if (!sealed) {
        std::copy(frame.begin(), frame.end(), out.begin() + kPlainHeaderSize);
        return out;
    }
    if (auto sealing = Seal(out, frame, password); !sealing)
        return sealing.error();
    return out;
}

Result<Bytes> Unpack(ByteView packed, const std::string& password) {
    if (packed.empty())
        return Bad("The packed data is empty.");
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
    if (declared > kMaxUnpackedSize)
        return MakeError(ErrorCode::TooLarge,
                         "The packed data declares " + std::to_string(declared) +
                             " bytes, more than the " + std::to_string(kMaxUnpackedSize >> 20) +
                             " MiB this program unpacks.");
    if ((flags & kFlagSealed) == 0)
        return Decompress(packed.subspan(kPlainHeaderSize), declared);

    if (password.empty())
        return Bad("The packed data is protected by a password and none was given.");
    if (packed.size() < kSealedHeaderSize + kTagSize)
        return Bad("The packed data is damaged: it ends early.");
    if (!SodiumReady())
        return Bad("The cryptography library failed to start.");
    const std::uint8_t* h = packed.data();
    const std::uint32_t opsLimit = ReadU32(h + kOffOpsLimit);
    const std::uint32_t memLimitKiB = ReadU32(h + kOffMemLimitKiB);
    if (opsLimit < crypto_pwhash_argon2id_OPSLIMIT_MIN || opsLimit > kMaxOpsLimit ||
        memLimitKiB < crypto_pwhash_argon2id_MEMLIMIT_MIN / 1024 || memLimitKiB > kMaxMemLimitKiB)
        return Bad("The packed data is damaged: its key parameters are out of range.");

    Keys keys;
    if (!DeriveKeys(password, h + kOffSalt, opsLimit, memLimitKiB, keys))
        return Bad("Not enough memory to derive the unpacking key.");
    const ByteView sealedPart = packed.subspan(kSealedHeaderSize);
    if (declared <= kTrustedSize || declared / kTrustedRatio <= sealedPart.size())
        return SealedOpener(sealedPart, h, keys).Run(declared);

    // A size the file length cannot vouch for: check everything first, then let the
    // output grow as the frame really decompresses.
    Bytes frame(sealedPart.size() - kTagSize);
    unsigned long long frameSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            frame.data(), &frameSize, nullptr, sealedPart.data(), sealedPart.size(), h,
            kSealedHeaderSize, h + kOffNonce, keys.cipher.data()) != 0)
        return Bad("The packed data cannot be opened: wrong password, or the data is damaged.");
    return Decompress(frame, declared);
}

Result<Bytes> PackStream(ByteView stream) {
    return Pack(stream, DownloadPassword());
}

Result<Bytes> UnpackFile(ByteView source, std::uint8_t* prefix4, bool split) {
    auto unpacked = Unpack(source, DownloadPassword());
    if (!unpacked || !split)
        return unpacked;
    Bytes& bytes = *unpacked;
    if (bytes.size() < 4)
        return MakeError(ErrorCode::BadInput,
                         "The unpacked data holds " + std::to_string(bytes.size()) +
                             " bytes, fewer than the 4-byte prefix it must start with.");
    if (prefix4 != nullptr)
        std::copy_n(bytes.begin(), 4, prefix4);
    bytes.erase(bytes.begin(), bytes.begin() + 4);
    return unpacked;
}

Result<Bytes> UnpackPlain(ByteView source) {
    return Unpack(source, std::string());
}

std::uint32_t Checksum(ByteView bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GiB minus one per call.
    constexpr std::size_t kChunk = 1u << 30;
    for (std::size_t pos = 0; pos < bytes.size(); pos += kChunk) {
        const std::size_t n = std::min(kChunk, bytes.size() - pos);
        crc = crc32(crc, bytes.data() + pos, static_cast<uInt>(n));
    }
    return static_cast<std::uint32_t>(crc);
}

std::uint32_t HeaderChecksum(ByteView header) {
    return Checksum(header);
}

} // namespace kvr
