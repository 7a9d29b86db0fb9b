// The packed container. Layout, algorithms and parameters: docs/format.md, section 1.

#include "dlfile/packing.h"

#include "dlfile/file_io.h"

#include <sodium.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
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
// Cost accepted from a container: close to what is written, so that a forged header costs
// a few milliseconds and a few MiB to refuse. Anything above is damage, not a real file.
constexpr std::uint32_t kMaxOpsLimit = 4;
constexpr std::uint32_t kMaxMemLimitKiB = 4096;

constexpr std::size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kDigestSize = 32;

// Above this unpacked size, and for ratios no real data reaches, the output grows as the
// frame really decompresses instead of trusting the declared size up front.
constexpr std::uint64_t kTrustedSize = 32ull << 20;
constexpr std::uint64_t kTrustedRatio = 1024;
// Room is set aside before a container is opened only for lengths within this ratio of its
// size, so that a forged header costs no more than reading a real file of that size.
constexpr std::uint64_t kVouchedRatio = 16;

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

Error NoMemory() {
    return MakeError(ErrorCode::OutOfMemory, "Not enough memory to unpack the data.");
}

Error Damaged(std::size_t zstdCode) {
    return Bad("The packed data is damaged: " + ZstdMessage(zstdCode) + ".");
}

// Whether the frame's length can vouch for the declared size: real data never packs
// tighter than this, so only then is the whole result set aside before it is unpacked.
bool Plausible(std::size_t frameSize, std::uint64_t declared) {
    return declared <= kTrustedSize || declared / kTrustedRatio <= frameSize;
}

// Input is handed to the decompressor in slices, so that a caller hears of progress and
// the output of a slice is still in the cache when the caller looks at it.
constexpr std::size_t kInputSlice = 256u << 10;

// The first headSize bytes (fewer when the data is shorter), decompressed on their own.
Result<Bytes> DecompressHead(ZSTD_DCtx* dctx, ByteView frame, std::size_t headSize) {
    Bytes head(headSize);
    ZSTD_outBuffer o{head.data(), head.size(), 0};
    ZSTD_inBuffer in{frame.data(), frame.size(), 0};
    while (o.pos < o.size) {
        const std::size_t r = ZSTD_decompressStream(dctx, &o, &in);
        if (ZSTD_isError(r))
            return Damaged(r);
        if (r == 0 || in.pos == in.size)
            break;
    }
    head.resize(o.pos);
    return head;
}

// Tells the listener that reported bytes go away, unless they are handed over. Declared
// after the result, so that it speaks before the result is freed.
class ReportedBytes {
public:
    explicit ReportedBytes(const DecompressOptions& options) : options_(options) {}
    ~ReportedBytes() {
        if (reported_ && !handedOver_)
            options_.onProgress(ByteView());
    }
    void Report(ByteView soFar) {
        reported_ = true;
        options_.onProgress(soFar);
    }
    void HandOver() { handedOver_ = true; }

private:
    const DecompressOptions& options_;
    bool reported_ = false;
    bool handedOver_ = false;
};

// Straight into a result of the declared size, which never moves.
Result<Bytes> DecompressWhole(ZSTD_DCtx* dctx, ByteView frame, std::size_t declared,
                              const DecompressOptions& options) {
    Bytes out = options.room ? options.room() : Bytes();
    if (out.size() != declared) {
        try {
            out = FreshBytes(declared);
        } catch (const std::bad_alloc&) {
            return NoMemory();
        }
    }
    ReportedBytes reported(options);
    const bool stable = !ZSTD_isError(ZSTD_DCtx_setParameter(dctx, ZSTD_d_experimentalParam2, 1));
    if (!stable || !options.onProgress) {
        const std::size_t n =
            ZSTD_decompressDCtx(dctx, out.data(), out.size(), frame.data(), frame.size());
        if (ZSTD_isError(n))
            return Damaged(n);
        if (n != declared)
            return Bad("The packed data is damaged: it unpacks to a size other than declared.");
        if (options.onProgress)
            reported.Report(out);
        reported.HandOver();
        return out;
    }
    ZSTD_outBuffer o{out.data(), out.size(), 0};
    std::size_t r = 1;
    for (std::size_t fed = 0; r != 0 && fed < frame.size();) {
        const std::size_t slice = std::min(kInputSlice, frame.size() - fed);
        ZSTD_inBuffer in{frame.data() + fed, slice, 0};
        while (in.pos < in.size) {
            r = ZSTD_decompressStream(dctx, &o, &in);
            if (ZSTD_isError(r))
                return Damaged(r);
            if (r == 0 || (o.pos == o.size && in.pos < in.size))
                break;
        }
        fed += in.pos;
        reported.Report(ByteView(out.data(), o.pos));
        if (in.pos < in.size)
            break;
    }
    if (r != 0 || o.pos != declared)
        return Bad("The packed data is damaged: it unpacks to a size other than declared.");
    reported.HandOver();
    return out;
}

// For sizes the frame cannot vouch for: the result grows by fixed steps as output really
// arrives, within room set aside once, so it is never copied and never passes the
// declared size.
Result<Bytes> DecompressGrowing(ZSTD_DCtx* dctx, ByteView frame, std::size_t declared,
                                const DecompressOptions& options) {
    constexpr std::size_t kStep = 8u << 20;
    Bytes out;
    try {
        out.reserve(declared);
    } catch (const std::bad_alloc&) {
        return NoMemory();
    }
    ReportedBytes reported(options);
    ZSTD_inBuffer in{frame.data(), frame.size(), 0};
    std::size_t produced = 0;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() == declared) {
                // Room is full: the frame must be at its end, or it holds more than declared.
                std::uint8_t extra = 0;
                ZSTD_outBuffer probe{&extra, 1, 0};
                const std::size_t r = ZSTD_decompressStream(dctx, &probe, &in);
                if (ZSTD_isError(r))
                    return Damaged(r);
                if (r != 0 || probe.pos != 0)
                    return Bad("The packed data is damaged: it unpacks to more than declared.");
                break;
            }
            out.resize(std::min(declared, out.size() + kStep));
        }
        ZSTD_outBuffer o{out.data(), out.size(), produced};
        const std::size_t r = ZSTD_decompressStream(dctx, &o, &in);
        if (ZSTD_isError(r))
            return Damaged(r);
        const bool progressed = o.pos != produced;
        produced = o.pos;
        if (options.onProgress && progressed)
            reported.Report(ByteView(out.data(), produced));
        if (r == 0)
            break;
        if (produced < out.size() && in.pos == in.size)
            return Bad("The packed data is damaged: it ends early.");
    }
    if (produced != declared || in.pos != in.size)
        return Bad("The packed data is damaged: it unpacks to a size other than declared.");
    reported.HandOver();
    return out;
}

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
    WriteU32(h + kOffOpsLimit, kOpsLimit);
    WriteU32(h + kOffMemLimitKiB, kMemLimitKiB);

    std::array<std::uint8_t, kDigestSize> passwordKey{};
    Blake2b(passwordKey.data(), passwordKey.size(),
            reinterpret_cast<const std::uint8_t*>(password.data()), password.size(), nullptr, 0,
            kPersonalPassword);
    Blake2b(h + kOffSalt, kSaltSize, digest.data(), digest.size(), passwordKey.data(),
            passwordKey.size(), kPersonalSalt);
    sodium_memzero(passwordKey.data(), passwordKey.size());

    Keys keys;
    if (!DeriveKeys(password, h + kOffSalt, kOpsLimit, kMemLimitKiB, keys))
        return MakeError(ErrorCode::OutOfMemory, "Not enough memory to derive the packing key.");

    crypto_generichash_blake2b_state state;
    crypto_generichash_blake2b_init_salt_personal(&state, keys.nonce.data(), keys.nonce.size(),
                                                  kNonceSize, nullptr, kPersonalNonce.data());
    crypto_generichash_blake2b_update(&state, h, kOffNonce);
    crypto_generichash_blake2b_update(&state, digest.data(), digest.size());
    crypto_generichash_blake2b_final(&state, h + kOffNonce, kNonceSize);

    unsigned long long sealedSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        h + kSealedHeaderSize, &sealedSize, h + kSealedHeaderSize, frameSize, h, kSealedHeaderSize,
        nullptr, h + kOffNonce, keys.cipher.data());
    return {};
}

// Room for the worst case of a container of length bytes.
std::size_t ContainerRoom(std::uint64_t length, bool sealed) {
    return (sealed ? kSealedHeaderSize : kPlainHeaderSize) +
           ZSTD_compressBound(static_cast<std::size_t>(length)) + kTagSize;
}

} // namespace

// Room for containers: on a huge-page boundary, which also suits writes straight to disk,
// and not zero-filled: only what the frame writes is ever read, and only touched pages
// cost anything.
class AlignedBuffer {
public:
    std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

    // At least size bytes; what was there before is not kept.
    bool Reserve(std::size_t size) {
        if (size_ >= size)
            return true;
        bytes_.reset();
        size_ = 0;
        constexpr std::size_t kAlign = 2u << 20;
        void* memory = nullptr;
        if (::posix_memalign(&memory, kAlign, size) != 0)
            return false;
        bytes_.reset(static_cast<std::uint8_t*>(memory));
        size_ = size;
        AdviseHugePages(memory, size);
        return true;
    }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> bytes_;
    std::size_t size_ = 0;
};

// One container being made: the header, then the frame as it comes, in room set aside
// for the worst case.
struct StreamPacker::State {
    std::uint64_t length = 0;
    std::uint64_t added = 0;
    std::string password;
    ZSTD_CCtx* cctx = nullptr;
    std::uint8_t* room = nullptr; // start of the container
    std::size_t usable = 0;       // bytes of room
    std::size_t produced = 0;     // header and frame so far
    crypto_generichash_blake2b_state digest{};
    std::optional<Error> failed;
    AlignedBuffer owned; // the room of a StreamPacker

    bool Sealed() const { return !password.empty(); }
    std::size_t HeaderSize() const { return Sealed() ? kSealedHeaderSize : kPlainHeaderSize; }

    // Checks the length and sets the compressor up. The room comes after.
    void Start(std::uint64_t total, std::string pass, int workers) {
        length = total;
        password = std::move(pass);
        if (length > kMaxUnpackedSize) {
            failed = MakeError(ErrorCode::TooLarge, "The data to pack is larger than " +
                                                        std::to_string(kMaxUnpackedSize >> 20) +
                                                        " MiB.");
            return;
        }
        if (!SodiumReady()) {
            failed =
                MakeError(ErrorCode::BadContainer, "The cryptography library failed to start.");
            return;
        }
        cctx = CompressionContext();
        if (cctx == nullptr) {
            failed = MakeError(ErrorCode::OutOfMemory, "Not enough memory to pack the data.");
            return;
        }
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, kPackLevel);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1);
        // Any worker count of one or more gives the same frame, however the data is handed
        // over: the jobs are cut by size. A library built without threads refuses the
        // setting and packs in this thread: still a valid frame, but not necessarily the
        // same bytes.
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_nbWorkers, std::max(1, workers));
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_jobSize, kPackJobSize);
        ZSTD_CCtx_setPledgedSrcSize(cctx, length);
        if (Sealed())
            crypto_generichash_blake2b_init(&digest, nullptr, 0, kDigestSize);
    }

    // The room is the worst case set aside whole, at least ContainerRoom bytes.
    void UseRoom(AlignedBuffer& aligned) {
        if (failed)
            return;
        if (!aligned.Reserve(ContainerRoom(length, Sealed()))) {
            failed = MakeError(ErrorCode::OutOfMemory, "Not enough memory to pack the data.");
            return;
        }
        room = aligned.data();
        usable = aligned.size();
        produced = HeaderSize();
    }

    // Runs the compressor on piece; with end, until the frame is complete. The frame's
    // digest for the nonce is taken as its bytes come out.
    Result<void> Compress(ByteView piece, ZSTD_EndDirective end) {
        ZSTD_inBuffer in{piece.data(), piece.size(), 0};
        for (;;) {
            ZSTD_outBuffer o{room, usable, produced};
            const std::size_t r = ZSTD_compressStream2(cctx, &o, &in, end);
            if (ZSTD_isError(r))
                return MakeError(ErrorCode::BadContainer,
                                 "Packing failed: " + ZstdMessage(r) + ".");
            if (Sealed() && o.pos > produced)
                crypto_generichash_blake2b_update(&digest, room + produced, o.pos - produced);
            produced = o.pos;
            if (end == ZSTD_e_end ? r == 0 : in.pos == in.size)
                return {};
        }
    }

    Result<void> Add(ByteView piece) {
        if (failed)
            return *failed;
        if (piece.size() > length - added) {
            failed = MakeError(ErrorCode::InvalidArgument, "More data to pack than announced.");
            return *failed;
        }
        added += piece.size();
        if (auto done = Compress(piece, ZSTD_e_continue); !done)
            failed = done.error();
        return failed ? Result<void>(*failed) : Result<void>();
    }

    // Ends the frame, writes the header and seals; the container is the first produced
    // bytes of the room.
    Result<void> Finish() {
        if (failed)
            return *failed;
        if (added != length)
            return MakeError(ErrorCode::InvalidArgument, "Less data to pack than announced.");
        if (auto done = Compress({}, ZSTD_e_end); !done)
            return done.error();
        WriteHeaderStart(room, Sealed() ? kFlagSealed : 0, length);
        if (!Sealed())
            return {};
        std::array<std::uint8_t, kDigestSize> digest32{};
        crypto_generichash_blake2b_final(&digest, digest32.data(), digest32.size());
        if (auto sealing = Seal(room, produced - kSealedHeaderSize, digest32, password); !sealing)
            return sealing.error();
        produced += kTagSize;
        return {};
    }
};

StreamPacker::StreamPacker(std::uint64_t length, std::string password, int workers)
    : state_(std::make_unique<State>()) {
    state_->Start(length, std::move(password), workers);
    state_->UseRoom(state_->owned);
}

StreamPacker::~StreamPacker() = default;

Result<void> StreamPacker::Add(ByteView piece) {
    return state_->Add(piece);
}

Result<ByteView> StreamPacker::FinishInPlace() {
    State& s = *state_;
    if (auto done = s.Finish(); !done)
        return done.error();
    return ByteView(s.room, s.produced);
}

Result<Bytes> StreamPacker::Finish() {
    auto packed = FinishInPlace();
    if (!packed)
        return packed.error();
    try {
        return Bytes(packed->begin(), packed->end());
    } catch (const std::bad_alloc&) {
        return MakeError(ErrorCode::OutOfMemory, "Not enough memory to pack the data.");
    }
}

struct RepeatedPacker::ContainerBuffer : AlignedBuffer {};

RepeatedPacker::RepeatedPacker(std::string password, int workers)
    : password_(std::move(password)), workers_(workers),
      room_(std::make_unique<ContainerBuffer>()) {}

RepeatedPacker::~RepeatedPacker() = default;

Result<ByteView> RepeatedPacker::Pack(std::span<const ByteView> pieces) {
    std::uint64_t length = 0;
    for (const ByteView piece : pieces)
        length += piece.size();
    StreamPacker::State s;
    s.Start(length, password_, workers_);
    if (s.failed)
        return *s.failed;
    s.UseRoom(*room_);
    if (s.failed)
        return *s.failed;
    for (const ByteView piece : pieces)
        if (auto added = s.Add(piece); !added)
            return added.error();
    if (auto done = s.Finish(); !done)
        return done.error();
    return ByteView(room_->data(), s.produced);
}

std::string DownloadPassword() {
    if (DownloadPasswordFromEnvironment())
        return std::getenv(kPasswordVariable);
    return std::string(kDefaultDownloadPassword);
}

bool DownloadPasswordFromEnvironment() {
    const char* value = std::getenv(kPasswordVariable);
    return value != nullptr && *value != '\0';
}

int PackWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

Result<Bytes> Pack(ByteView data, const std::string& password) {
    return Pack(data, password, PackWorkers());
}

Result<Bytes> Pack(ByteView data, const std::string& password, int workers) {
    StreamPacker packer(data.size(), password, workers);
    if (auto added = packer.Add(data); !added)
        return added.error();
    return packer.Finish();
}

Result<CheckedFrame> OpenContainer(Bytes packed, const std::string& password) {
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
    CheckedFrame result;
    result.length = declared;
    if ((flags & kFlagSealed) == 0) {
        result.offset = kPlainHeaderSize;
        result.size = packed.size() - kPlainHeaderSize;
        result.storage = std::move(packed);
        return result;
    }

    if (password.empty())
        return Bad(std::string(kNoPasswordGivenText));
    if (packed.size() < kSealedHeaderSize + kTagSize)
        return Bad("The packed data is damaged: it ends early.");
    if (!SodiumReady())
        return Bad("The cryptography library failed to start.");
    std::uint8_t* h = packed.data();
    const std::uint32_t opsLimit = ReadU32(h + kOffOpsLimit);
    const std::uint32_t memLimitKiB = ReadU32(h + kOffMemLimitKiB);
    if (opsLimit < crypto_pwhash_argon2id_OPSLIMIT_MIN || opsLimit > kMaxOpsLimit ||
        memLimitKiB < crypto_pwhash_argon2id_MEMLIMIT_MIN / 1024 || memLimitKiB > kMaxMemLimitKiB)
        return Bad("The packed data is damaged: its key parameters (" + std::to_string(opsLimit) +
                   " passes, " + std::to_string(memLimitKiB) +
                   " KiB) are outside what this program accepts (1 to " +
                   std::to_string(kMaxOpsLimit) + " passes, 8 to " +
                   std::to_string(kMaxMemLimitKiB) + " KiB).");

    Keys keys;
    if (!DeriveKeys(password, h + kOffSalt, opsLimit, memLimitKiB, keys))
        return MakeError(ErrorCode::OutOfMemory, "Not enough memory to derive the unpacking key.");
    // The whole file is authenticated before a byte of it is decompressed; the frame is
    // decrypted where it lies.
    std::uint8_t* sealed = h + kSealedHeaderSize;
    const std::size_t sealedSize = packed.size() - kSealedHeaderSize;
    unsigned long long frameSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(sealed, &frameSize, nullptr, sealed, sealedSize,
                                                   h, kSealedHeaderSize, h + kOffNonce,
                                                   keys.cipher.data()) != 0)
        return Bad(std::string(kWrongPasswordText));
    result.offset = kSealedHeaderSize;
    result.size = static_cast<std::size_t>(frameSize);
    result.storage = std::move(packed);
    return result;
}

Result<Bytes> Decompress(const CheckedFrame& checked, const DecompressOptions& options) {
    const ByteView frame = checked.Frame();
    if (auto ok = CheckFrame(frame, checked.length); !ok)
        return ok.error();
    ZSTD_DCtx* const dctx = DecompressionContext();
    if (dctx == nullptr)
        return NoMemory();
    const auto declared = static_cast<std::size_t>(checked.length);
    if (options.checkHead) {
        auto head = DecompressHead(dctx, frame, std::min(declared, options.headSize));
        if (!head)
            return head.error();
        if (auto plausible = options.checkHead(*head, checked.length); !plausible)
            return plausible.error();
        ZSTD_DCtx_reset(dctx, ZSTD_reset_session_only);
    }
    if (Plausible(frame.size(), checked.length))
        return DecompressWhole(dctx, frame, declared, options);
    return DecompressGrowing(dctx, frame, declared, options);
}

Result<void> DecompressInto(const CheckedFrame& checked,
                            std::span<const std::span<std::uint8_t>> parts,
                            const std::function<bool(std::size_t done)>& onProgress) {
    std::uint64_t total = 0;
    for (const auto& part : parts)
        total += part.size();
    if (total != checked.length)
        return Bad("The packed data does not have the expected size.");
    return DecompressInto(
        checked, parts.size(),
        [&](std::size_t i) -> Result<std::span<std::uint8_t>> { return parts[i]; }, onProgress);
}

Result<void> DecompressInto(const CheckedFrame& checked, std::size_t count, const PartSource& part,
                            const std::function<bool(std::size_t done)>& onProgress) {
    const ByteView frame = checked.Frame();
    if (auto ok = CheckFrame(frame, checked.length); !ok)
        return ok.error();
    ZSTD_DCtx* const dctx = DecompressionContext();
    if (dctx == nullptr)
        return NoMemory();
    ZSTD_inBuffer in{frame.data(), 0, 0};
    std::size_t r = 1;
    std::size_t before = 0; // bytes in the parts already filled
    for (std::size_t i = 0; i < count; ++i) {
        auto into = part(i);
        if (!into)
            return into.error();
        ZSTD_outBuffer o{into->data(), into->size(), 0};
        while (o.pos < o.size) {
            if (in.pos == in.size) {
                if (in.size == frame.size())
                    return Bad("The packed data is damaged: it ends early.");
                in.size = std::min(frame.size(), in.size + kInputSlice);
            }
            r = ZSTD_decompressStream(dctx, &o, &in);
            if (ZSTD_isError(r))
                return Damaged(r);
            if (onProgress && !onProgress(before + o.pos))
                return MakeError(ErrorCode::Cancelled, "Unpacking was stopped.");
            if (r == 0)
                break;
        }
        if (o.pos < o.size)
            return Bad("The packed data is damaged: it ends early.");
        before += o.size;
    }
    if (r != 0) {
        // All output is there; the frame's end (and its checksum) must follow.
        in.size = frame.size();
        std::uint8_t extra = 0;
        ZSTD_outBuffer probe{&extra, 1, 0};
        r = ZSTD_decompressStream(dctx, &probe, &in);
        if (ZSTD_isError(r))
            return Damaged(r);
        if (r != 0 || probe.pos != 0)
            return Bad("The packed data is damaged: it unpacks to more than declared.");
    }
    return {};
}

std::optional<std::uint64_t> ReservableUnpackedLength(ByteView packed) {
    if (packed.size() < kPlainHeaderSize ||
        !std::equal(kMagic.begin(), kMagic.end(), packed.begin() + kOffMagic) ||
        ReadU16(packed.data() + kOffVersion) != kFormatVersion)
        return std::nullopt;
    const bool sealed = (ReadU16(packed.data() + kOffFlags) & kFlagSealed) != 0;
    const std::size_t overhead = sealed ? kSealedHeaderSize + kTagSize : kPlainHeaderSize;
    const std::uint64_t declared = ReadU64(packed.data() + kOffLength);
    if (packed.size() < overhead || declared > kMaxUnpackedSize ||
        declared / kVouchedRatio > packed.size())
        return std::nullopt;
    return declared;
}

bool LengthIsPlausible(const CheckedFrame& checked) {
    return Plausible(checked.size, checked.length);
}

Result<void> DecompressInSlices(const CheckedFrame& checked, std::span<std::uint8_t> prefix,
                                std::span<std::uint8_t> buffer, const SliceTaker& onSlice) {
    if (buffer.empty() && prefix.size() < checked.length)
        return MakeError(ErrorCode::InvalidArgument, "No room to unpack into.");
    return DecompressInSlices(
        checked, prefix, [buffer]() -> Result<std::span<std::uint8_t>> { return buffer; }, onSlice);
}

Result<void> DecompressInSlices(const CheckedFrame& checked, std::span<std::uint8_t> prefix,
                                const SliceRoom& room, const SliceTaker& onSlice) {
    const ByteView frame = checked.Frame();
    if (prefix.size() > checked.length)
        return Bad("The packed data is damaged: it holds fewer bytes than its prefix.");
    const std::uint64_t restLength = checked.length - prefix.size();
    if (auto ok = CheckFrame(frame, checked.length); !ok)
        return ok.error();
    ZSTD_DCtx* const dctx = DecompressionContext();
    if (dctx == nullptr)
        return NoMemory();
    ZSTD_inBuffer in{frame.data(), frame.size(), 0};
    std::size_t r = 1;
    // One step of the decompressor; false when the frame is over.
    auto step = [&](ZSTD_outBuffer& o) -> Result<bool> {
        const std::size_t inBefore = in.pos;
        const std::size_t outBefore = o.pos;
        r = ZSTD_decompressStream(dctx, &o, &in);
        if (ZSTD_isError(r))
            return Damaged(r);
        if (r != 0 && in.pos == inBefore && o.pos == outBefore)
            return Bad("The packed data is damaged: it ends early.");
        return r != 0;
    };

    ZSTD_outBuffer head{prefix.data(), prefix.size(), 0};
    while (head.pos < head.size) {
        auto more = step(head);
        if (!more)
            return more.error();
        if (!*more)
            break;
    }
    if (head.pos < head.size)
        return Bad("The packed data is damaged: it ends early.");

    std::uint64_t given = 0;
    while (r != 0) {
        if (given == restLength) {
            // All the output is there: only the frame's end (and its checksum) is left.
            std::uint8_t extra = 0;
            ZSTD_outBuffer probe{&extra, 1, 0};
            auto more = step(probe);
            if (!more)
                return more.error();
            if (probe.pos != 0)
                return Bad("The packed data is damaged: it unpacks to more than declared.");
            continue;
        }
        auto into = room();
        if (!into)
            return into.error();
        if (into->empty())
            return MakeError(ErrorCode::InvalidArgument, "No room to unpack into.");
        ZSTD_outBuffer o{into->data(), into->size(), 0};
        do {
            auto more = step(o);
            if (!more)
                return more.error();
        } while (o.pos < o.size && r != 0);
        if (o.pos > restLength - given)
            return Bad("The packed data is damaged: it unpacks to more than declared.");
        given += o.pos;
        if (o.pos > 0)
            if (auto taken = onSlice(ByteView(into->data(), o.pos)); !taken)
                return taken;
    }
    if (given != restLength)
        return Bad("The packed data is damaged: it unpacks to a size other than declared.");
    return {};
}

Result<Bytes> DecompressHead(const CheckedFrame& checked, std::size_t n) {
    ZSTD_DCtx* const dctx = DecompressionContext();
    if (dctx == nullptr)
        return NoMemory();
    return DecompressHead(dctx, checked.Frame(),
                          static_cast<std::size_t>(std::min<std::uint64_t>(n, checked.length)));
}

Result<Bytes> Unpack(ByteView packed, const std::string& password) {
    auto checked = OpenContainer(Bytes(packed.begin(), packed.end()), password);
    if (!checked)
        return checked.error();
    return Decompress(*checked);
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
