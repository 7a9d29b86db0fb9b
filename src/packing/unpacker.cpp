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

} // namespace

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

} // namespace kvr
