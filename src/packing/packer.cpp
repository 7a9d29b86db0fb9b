// Packing. Layout of the container: docs/format.md, section 1.

#include "packing/packer.h"

#include "base/fresh_bytes.h"
#include "packing/container.h"

#include <zstd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <thread>

namespace kvr {

namespace {

struct ZstdCCtxFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};

// One context per thread, kept between containers: a fresh multi-threaded context starts
// its threads and fills its buffers anew each time. With small jobs the buffers it keeps
// are small. Reset before every use.
ZSTD_CCtx* CompressionContext() {
    thread_local std::unique_ptr<ZSTD_CCtx, ZstdCCtxFree> cctx(ZSTD_createCCtx());
    if (cctx)
        ZSTD_CCtx_reset(cctx.get(), ZSTD_reset_session_and_parameters);
    return cctx.get();
}

Error NoMemoryToPack() {
    return MakeError(ErrorCode::OutOfMemory, "Not enough memory to pack the data.");
}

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

} // namespace

// The container being made: its header's room, then the frame as it comes, in room set
// aside for the worst case.
struct Packer::State {
    std::string password;
    int workers = 1;
    AlignedBuffer room;
    FrameDigest digest;
    ZSTD_CCtx* cctx = nullptr; // the thread's; null when no container is open
    std::uint64_t length = 0;
    std::uint64_t added = 0;
    std::size_t produced = 0; // header room and frame so far
    std::optional<Error> failed;

    bool Sealed() const { return !password.empty(); }

    Result<void> Start(std::uint64_t total) {
        cctx = nullptr;
        failed.reset();
        length = total;
        added = 0;
        if (length > kMaxUnpackedSize)
            return Fail(MakeError(ErrorCode::TooLarge, "The data to pack is larger than " +
                                                           std::to_string(kMaxUnpackedSize >> 20) +
                                                           " MiB."));
        const std::size_t header = ContainerHeaderSize(Sealed());
        const std::size_t worst = header + ZSTD_compressBound(static_cast<std::size_t>(length)) +
                                  ContainerTrailerSize(Sealed());
        if (!room.Reserve(worst))
            return Fail(NoMemoryToPack());
        ZSTD_CCtx* const context = CompressionContext();
        if (context == nullptr)
            return Fail(NoMemoryToPack());
        ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kPackLevel);
        ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
        ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 1);
        // Any worker count of one or more gives the same frame, however the data is handed
        // over: the jobs are cut by size. A library built without threads refuses the
        // setting and packs in this thread: still a valid frame, but not necessarily the
        // same bytes.
        ZSTD_CCtx_setParameter(context, ZSTD_c_nbWorkers, std::max(1, workers));
        ZSTD_CCtx_setParameter(context, ZSTD_c_jobSize, kPackJobSize);
        ZSTD_CCtx_setPledgedSrcSize(context, length);
        if (Sealed())
            digest.Restart();
        cctx = context;
        produced = header;
        return {};
    }

    Error Fail(Error e) {
        failed = e;
        return e;
    }

    // Runs the compressor on piece; with end, until the frame is complete. The frame's
    // digest for sealing is taken as its bytes come out.
    Result<void> Compress(ByteView piece, ZSTD_EndDirective end) {
        ZSTD_inBuffer in{piece.data(), piece.size(), 0};
        for (;;) {
            ZSTD_outBuffer o{room.data(), room.size(), produced};
            const std::size_t r = ZSTD_compressStream2(cctx, &o, &in, end);
            if (ZSTD_isError(r))
                return MakeError(ErrorCode::BadContainer,
                                 std::string("Packing failed: ") + ZSTD_getErrorName(r) + ".");
            if (Sealed() && o.pos > produced)
                digest.Add(ByteView(room.data() + produced, o.pos - produced));
            produced = o.pos;
            if (end == ZSTD_e_end ? r == 0 : in.pos == in.size)
                return {};
        }
    }

    // Why nothing can be added to the container now, if anything.
    std::optional<Error> Closed() const {
        if (failed)
            return failed;
        if (cctx == nullptr)
            return MakeError(ErrorCode::InvalidArgument, "No container was started.");
        return std::nullopt;
    }

    Result<void> Add(ByteView piece) {
        if (auto closed = Closed())
            return *closed;
        if (piece.size() > length - added)
            return Fail(MakeError(ErrorCode::InvalidArgument, "More data to pack than announced."));
        added += piece.size();
        if (auto done = Compress(piece, ZSTD_e_continue); !done)
            return Fail(done.error());
        return {};
    }

    Result<ByteView> Finish() {
        if (auto closed = Closed())
            return *closed;
        if (added != length)
            return Fail(MakeError(ErrorCode::InvalidArgument, "Less data to pack than announced."));
        if (auto done = Compress({}, ZSTD_e_end); !done)
            return Fail(done.error());
        cctx = nullptr;
        const std::size_t header = ContainerHeaderSize(Sealed());
        auto size = CloseContainer(room.data(), length, produced - header, password, digest);
        if (!size)
            return Fail(size.error());
        return ByteView(room.data(), *size);
    }
};

Packer::Packer(std::string password, int workers) : state_(std::make_unique<State>()) {
    state_->password = std::move(password);
    state_->workers = workers;
}

Packer::~Packer() = default;

Result<void> Packer::Start(std::uint64_t length) {
    return state_->Start(length);
}

Result<void> Packer::Add(ByteView piece) {
    return state_->Add(piece);
}

Result<ByteView> Packer::Finish() {
    return state_->Finish();
}

Result<ByteView> Packer::PackPieces(std::span<const ByteView> pieces) {
    std::uint64_t length = 0;
    for (const ByteView piece : pieces)
        length += piece.size();
    if (auto started = Start(length); !started)
        return started.error();
    for (const ByteView piece : pieces)
        if (auto added = Add(piece); !added)
            return added.error();
    return Finish();
}

int PackWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

Result<Bytes> Pack(ByteView data, const std::string& password, int workers) {
    Packer packer(password, workers);
    auto packed = packer.PackPieces(std::span(&data, 1));
    if (!packed)
        return packed.error();
    try {
        return Bytes(packed->begin(), packed->end());
    } catch (const std::bad_alloc&) {
        return NoMemoryToPack();
    }
}

} // namespace kvr
