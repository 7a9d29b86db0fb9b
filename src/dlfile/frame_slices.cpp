/*
 * Decompresses a checked zstd frame first into the caller's prefix span, then through one fixed
 * buffer, again and again, handing each filled slice to onSlice so that output of any length needs
 * only that buffer. One context and one input buffer spanning the whole frame are shared by both
 * phases through the step lambda.
 */
#include "dlfile/frame_slices.h"

#include <zstd.h>

#include <memory>
#include <string>

namespace kvr {

namespace {

struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

Error Damaged(const std::string& why) {
    return MakeError(ErrorCode::BadContainer, "The packed data is damaged: " + why + ".");
}

} // namespace

Result<void> DecompressInSlices(const CheckedFrame& checked, std::span<std::uint8_t> prefix,
                                std::span<std::uint8_t> buffer,
                                const std::function<Result<void>(ByteView slice)>& onSlice) {
    const ByteView frame = checked.Frame();
    if (prefix.size() > checked.length)
        return Damaged("it holds fewer bytes than its prefix");
    const std::uint64_t restLength = checked.length - prefix.size();
    if (buffer.empty() && restLength > 0)
        return MakeError(ErrorCode::InvalidArgument, "No room to unpack into.");
    // Exactly one frame that declares the expected size.
    const std::size_t frameSize = ZSTD_findFrameCompressedSize(frame.data(), frame.size());
    if (ZSTD_isError(frameSize))
        return Damaged(ZSTD_getErrorName(frameSize));
    if (frameSize != frame.size())
        return Damaged("bytes follow the end of the data");
    if (ZSTD_getFrameContentSize(frame.data(), frame.size()) != checked.length)
        return Damaged("its size does not match the header");

    const std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
    if (!dctx)
        return MakeError(ErrorCode::TooLarge, "Not enough memory to unpack the data.");
    ZSTD_inBuffer in{frame.data(), frame.size(), 0};
    // Starts non-zero so the slice loop runs after an empty prefix; the prefix phase leaves it
    // zero only when the frame has ended.
    std::size_t r = 1;
    // One step of the decompressor; false when the frame is over or cannot go on.
    auto step = [&](ZSTD_outBuffer& o) -> Result<bool> {
        const std::size_t inBefore = in.pos;
        const std::size_t outBefore = o.pos;
        r = ZSTD_decompressStream(dctx.get(), &o, &in);
        if (ZSTD_isError(r))
            return Damaged(ZSTD_getErrorName(r));
        // All input is already in view, so a step that neither reads nor writes while the frame is
        // unfinished can only mean the frame is cut short.
        if (r != 0 && in.pos == inBefore && o.pos == outBefore)
            return Damaged("it ends early");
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
        return Damaged("it ends early");

    std::uint64_t given = 0;
    while (r != 0) {
        ZSTD_outBuffer o{buffer.data(), buffer.size(), 0};
        do {
            auto more = step(o);
            if (!more)
                return more.error();
        } while (o.pos < o.size && r != 0);
        // given never passes restLength, so the subtraction cannot wrap. With restLength 100 KiB
        // and a 64 KiB buffer, slices of 64 and 36 KiB are handed on, and any further byte fails
        // here.
        if (o.pos > restLength - given)
            return Damaged("it unpacks to more than declared");
        given += o.pos;
        if (o.pos > 0)
            if (auto taken = onSlice(ByteView(buffer.data(), o.pos)); !taken)
                return taken;
    }
    // Catches a frame that ends short of the declared length, since the loop stops as soon as r is
    // zero.
    if (given != restLength)
        return Damaged("it unpacks to a size other than declared");
    return {};
}

} // namespace kvr
