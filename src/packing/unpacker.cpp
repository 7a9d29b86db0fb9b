// Unpacking containers. Layout of the container: docs/format.md, section 1.

#include "packing/unpacker.h"

#include "base/fresh_bytes.h"

#include <zstd.h>

#include <algorithm>
#include <memory>
#include <new>

namespace kvr {

namespace {

// Above this unpacked size, and for ratios no real data reaches, the output grows as the
// frame really decompresses instead of trusting the declared size up front.
constexpr std::uint64_t kTrustedSize = 32ull << 20;
constexpr std::uint64_t kTrustedRatio = 1024;

Error Bad(std::string message) {
    return MakeError(ErrorCode::BadContainer, std::move(message));
}

struct ZstdDCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

std::string ZstdMessage(std::size_t code) {
    return ZSTD_getErrorName(code);
}

// One context per thread, kept between calls, reset before every use.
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

Error EndsEarly() {
    return Bad("The packed data is damaged: it ends early.");
}

Error OtherSize() {
    return Bad("The packed data is damaged: it unpacks to a size other than declared.");
}

Result<void> InOneCall(ZSTD_DCtx* dctx, ByteView frame, std::uint64_t declared,
                       UnpackTarget& target) {
    auto into = target.Next(0);
    if (!into)
        return into.error();
    if (into->size() < declared)
        return MakeError(ErrorCode::InvalidArgument, "No room to unpack into.");
    const std::size_t n = ZSTD_decompressDCtx(
        dctx, into->data(), static_cast<std::size_t>(declared), frame.data(), frame.size());
    if (ZSTD_isError(n))
        return Damaged(n);
    if (n != declared)
        return OtherSize();
    if (auto filled = target.Filled(n); !filled)
        return filled;
    if (!target.Progress(n))
        return MakeError(ErrorCode::Cancelled, "Unpacking was stopped.");
    return {};
}

// Room that grows by fixed steps as output really arrives, inside a result whose capacity
// is set aside once: never copied, never past the declared length.
class GrowingResult : public UnpackTarget {
public:
    explicit GrowingResult(std::size_t declared) : declared_(declared) { bytes.reserve(declared); }
    Result<std::span<std::uint8_t>> Next(std::uint64_t offset) override {
        constexpr std::size_t kStep = 8u << 20;
        const auto at = static_cast<std::size_t>(offset);
        bytes.resize(std::min(declared_, at + kStep));
        return std::span<std::uint8_t>(bytes).subspan(at);
    }
    Result<void> Filled(std::size_t n) override {
        filled += n;
        return {};
    }

    Bytes bytes;
    std::size_t filled = 0;

private:
    std::size_t declared_;
};

} // namespace

Result<void> Decompress(const CheckedFrame& checked, UnpackTarget& target,
                        const UnpackOptions& options) {
    const ByteView frame = checked.Frame();
    const bool headOnly = options.headOnly > 0;
    const std::uint64_t declared = checked.length;
    const std::uint64_t wanted =
        headOnly ? std::min<std::uint64_t>(options.headOnly, declared) : declared;
    if (!headOnly)
        if (auto ok = CheckFrame(frame, declared); !ok)
            return ok.error();
    ZSTD_DCtx* const dctx = DecompressionContext();
    if (dctx == nullptr)
        return NoMemory();
    if (options.inOneCall && !headOnly && declared > 0)
        return InOneCall(dctx, frame, declared, target);

    ZSTD_inBuffer in{frame.data(), 0, 0};
    std::size_t r = 1;
    std::uint64_t written = 0;
    while (written < wanted) {
        if (r == 0)
            return EndsEarly(); // the frame is over before the output is
        auto into = target.Next(written);
        if (!into)
            return into.error();
        if (into->empty())
            return MakeError(ErrorCode::InvalidArgument, "No room to unpack into.");
        const std::size_t room =
            static_cast<std::size_t>(std::min<std::uint64_t>(into->size(), wanted - written));
        ZSTD_outBuffer o{into->data(), room, 0};
        while (o.pos < o.size) {
            if (in.pos == in.size) {
                if (in.size == frame.size())
                    return EndsEarly();
                in.size = std::min(frame.size(), in.size + kInputSlice);
            }
            r = ZSTD_decompressStream(dctx, &o, &in);
            if (ZSTD_isError(r))
                return Damaged(r);
            if (!target.Progress(written + o.pos))
                return MakeError(ErrorCode::Cancelled, "Unpacking was stopped.");
            if (r == 0)
                break;
        }
        written += o.pos;
        if (auto filled = target.Filled(o.pos); !filled)
            return filled;
    }
    if (headOnly || r == 0)
        return {};
    // All the output is there: only the frame's end (and its checksum) is left.
    in.size = frame.size();
    std::uint8_t extra = 0;
    ZSTD_outBuffer probe{&extra, 1, 0};
    r = ZSTD_decompressStream(dctx, &probe, &in);
    if (ZSTD_isError(r))
        return Damaged(r);
    if (r != 0 || probe.pos != 0)
        return Bad("The packed data is damaged: it unpacks to more than declared.");
    return {};
}

bool LengthIsPlausible(const CheckedFrame& checked) {
    return Plausible(checked.size, checked.length);
}

Result<Bytes> Unpack(ByteView packed, const std::string& password) {
    auto checked = OpenContainer(Bytes(packed.begin(), packed.end()), password);
    if (!checked)
        return checked.error();
    const auto declared = static_cast<std::size_t>(checked->length);
    try {
        if (LengthIsPlausible(*checked)) {
            Bytes out = FreshBytes(declared);
            IntoBuffer target(out);
            if (auto done = Decompress(*checked, target, {.headOnly = 0, .inOneCall = true}); !done)
                return done.error();
            return out;
        }
        GrowingResult target(declared);
        if (auto done = Decompress(*checked, target); !done)
            return done.error();
        if (target.filled != declared)
            return OtherSize();
        return std::move(target.bytes);
    } catch (const std::bad_alloc&) {
        return NoMemory();
    }
}

} // namespace kvr
