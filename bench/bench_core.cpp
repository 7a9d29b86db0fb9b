// Throughput of making and opening a .ZDC file against libzstd alone on the same stream.

#include "bench_data.h"

#include "dlfile/download_file.h"
#include "dlfile/file_io.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_writer.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "packing/unpacker.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using kvr::Bytes;

// The design's inner stream, collected whole from the build.
Bytes BuildWhole(const kvr::bench::BenchDesign& design) {
    // The callbacks capture stream by reference. begin's length is reserved so that the appends of
    // later pieces need not grow the buffer, and the pieces are appended in the order the build
    // delivers them.
    Bytes stream;
    kvr::StreamFeed feed;
    feed.begin = [&](std::uint64_t length) -> kvr::Result<void> {
        stream.reserve(static_cast<std::size_t>(length));
        return {};
    };
    feed.piece = [&](kvr::ByteView piece) -> kvr::Result<void> {
        stream.insert(stream.end(), piece.begin(), piece.end());
        return {};
    };
    auto built = kvr::BuildStream(design.project, design.programDir, feed);
    // A failed build, or one that skipped any input, throws, so no benchmark ever measures a
    // partial stream.
    if (!built || !built->skipped.empty())
        throw std::runtime_error("the benchmark design does not build");
    return stream;
}

// Inputs on disk, the inner stream and its packed form, made once for every benchmark.
struct Fixture {
    // Temporary folder that holds every input and the packed file; the destructor deletes it.
    fs::path root;
    kvr::bench::BenchDesign design;
    Bytes stream;
    Bytes packed;
    fs::path file; // packed, on disk

    // The steps depend on one another: the folder must exist before the inputs are written into
    // it, the stream is built from those inputs, and the packed bytes are both kept in memory and
    // written to disk for BM_Open. Any failure throws.
    Fixture() {
        // mkdtemp rewrites the six X characters in place, so the template must be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/kvr-bench-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        root = tmpl;
        design = kvr::bench::MakeBenchDesign(root);
        stream = BuildWhole(design);
        auto p = kvr::Pack(stream, kvr::DownloadPassword());
        if (!p)
            throw std::runtime_error(p.error().message);
        packed = std::move(*p);
        file = root / "out.ZDC";
        if (!kvr::WriteFileBytes(file, packed))
            throw std::runtime_error("cannot write the benchmark file");
    }
    // Removes the inputs and out.ZDC together when the static fixture is destroyed at exit.
    ~Fixture() { fs::remove_all(root); }
};

Fixture& TheFixture() {
    // Function-local static: it is built on the first call, before any timed loop starts, and is
    // then shared by every benchmark in the process.
    static Fixture fixture;
    return fixture;
}

void Report(benchmark::State& state, const Fixture& f) {
    // Each benchmark reports throughput against the unpacked stream size, including the pack,
    // unpack and zstd ones, so all rates share one denominator; for example a 50 MiB stream over
    // 40 iterations counts 2000 MiB processed.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.stream.size()));
    state.counters["stream_MiB"] = static_cast<double>(f.stream.size()) / (1 << 20);
    state.counters["packed_MiB"] = static_cast<double>(f.packed.size()) / (1 << 20);
}

// BuildStream from the files on disk, packed while it is assembled (what a make does
// before it writes).
void BM_Make(benchmark::State& state) {
    Fixture& f = TheFixture();
    // Fetched once, outside the loop, so it is not part of the timed make.
    const std::string password = kvr::DownloadPassword();
    for (auto _ : state) {
        // As a make does it: the stream is packed while it is assembled.
        kvr::Packer packer(password);
        kvr::StreamFeed feed;
        // The feed forwards to Start and Add, so compression happens while BuildStream produces
        // pieces and no whole unpacked stream is collected first.
        feed.begin = [&](std::uint64_t length) { return packer.Start(length); };
        feed.piece = [&](kvr::ByteView piece) { return packer.Add(piece); };
        auto built = kvr::BuildStream(f.design.project, f.design.programDir, feed);
        auto packed = packer.Finish();
        benchmark::DoNotOptimize(packed->data());
    }
    Report(state, f);
}

// The designer's Open of the file on disk.
void BM_Open(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        // A new project on each pass, so every open loads into an empty design; its construction
        // is timed too.
        kvr::clsProject project;
        auto opened = kvr::OpenDownloadFile(f.file, project);
        benchmark::DoNotOptimize(opened.ok());
    }
    Report(state, f);
}

// The parts of make and open on their own, to see where the time goes.
void BM_BuildStreamOnly(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        // Unlike BM_Make, the whole stream is collected in memory, so this figure includes the
        // cost of growing and copying that buffer.
        const Bytes stream = BuildWhole(f.design);
        benchmark::DoNotOptimize(stream.data());
    }
    Report(state, f);
}

void BM_PackStreamOnly(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        // The password is fetched inside the loop, so its cost is part of this figure.
        auto packed = kvr::Pack(f.stream, kvr::DownloadPassword());
        benchmark::DoNotOptimize(packed->data());
    }
    Report(state, f);
}

// Packing without the password: the compression path without the sealing.
void BM_PackPlainOnly(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        // The gap between this figure and BM_PackStreamOnly is the cost of the sealing step.
        auto packed = kvr::Pack(f.stream, "");
        benchmark::DoNotOptimize(packed->data());
    }
    Report(state, f);
}

void BM_UnpackOnly(benchmark::State& state) {
    Fixture& f = TheFixture();
    const std::string password = kvr::DownloadPassword();
    for (auto _ : state) {
        // Works on the packed bytes already in memory, so unlike BM_Open no file is read.
        auto stream = kvr::Unpack(f.packed, password);
        benchmark::DoNotOptimize(stream->data());
    }
    Report(state, f);
}

// The stream cut into the parts the reader hands over.
kvr::StreamParts CutStream(const kvr::Bytes& stream, const kvr::StreamLayout& layout) {
    kvr::StreamParts parts;
    parts.layout = layout;
    const auto at = [&](std::size_t offset) {
        return stream.begin() + static_cast<std::ptrdiff_t>(offset);
    };
    // head holds the first 1900 bytes, or the whole stream when it is shorter; a 1000-byte stream
    // gives a 1000-byte head.
    parts.head.assign(stream.begin(), at(std::min<std::size_t>(stream.size(), 1900)));
    // prefix covers every byte before the first section; each section is then copied from its
    // start up to its end.
    parts.prefix.assign(stream.begin(), at(layout.sections[0].start));
    for (std::size_t i = 0; i < kvr::kStreamSectionCount; ++i)
        parts.sections[i].assign(at(layout.sections[i].start), at(layout.sections[i].end));
    return parts;
}

void BM_DecodeStreamOnly(benchmark::State& state) {
    Fixture& f = TheFixture();
    // The layout is read once; only decoding sits inside the loop.
    const auto layout = kvr::ReadStreamLayout(f.stream);
    for (auto _ : state) {
        // The parts are cut again on each pass, with the timer paused so that copying the sections
        // is not counted as decode time.
        state.PauseTiming();
        kvr::StreamParts parts = CutStream(f.stream, *layout);
        state.ResumeTiming();
        kvr::clsProject project;
        // Reset before decoding, as the document's other DecodeStream callers do.
        project.Reset();
        auto loaded = kvr::DecodeStream(project, parts, kvr::DecodeScope::Everything);
        benchmark::DoNotOptimize(loaded.ok());
    }
    Report(state, f);
}

// libzstd alone, with the level, checksum and thread settings of the container.
void BM_ZstdCompress(benchmark::State& state) {
    Fixture& f = TheFixture();
    // The unique_ptr frees the context with ZSTD_freeCCtx when the benchmark returns.
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> cctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
    // Sized to ZSTD_compressBound, so compression never fails for lack of room.
    Bytes out(ZSTD_compressBound(f.stream.size()));
    for (auto _ : state) {
        // Every pass resets the context and then sets the same parameters again, so passes cannot
        // differ, and this setup is included in the timing.
        ZSTD_CCtx_reset(cctx.get(), ZSTD_reset_session_and_parameters);
        ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_compressionLevel, kvr::kPackLevel);
        ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_checksumFlag, 1);
        ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_nbWorkers, kvr::PackWorkers());
        ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_jobSize, kvr::kPackJobSize);
        const std::size_t n =
            ZSTD_compress2(cctx.get(), out.data(), out.size(), f.stream.data(), f.stream.size());
        // On error, SkipWithError marks the run failed and its timings are not reported.
        if (ZSTD_isError(n))
            state.SkipWithError(ZSTD_getErrorName(n));
        benchmark::DoNotOptimize(n);
    }
    Report(state, f);
}

void BM_ZstdDecompress(benchmark::State& state) {
    Fixture& f = TheFixture();
    Bytes frame(ZSTD_compressBound(f.stream.size()));
    // Compressed once, outside the loop, at the pack level but without the checksum or worker
    // settings.
    const std::size_t frameSize = ZSTD_compress(frame.data(), frame.size(), f.stream.data(),
                                                f.stream.size(), kvr::kPackLevel);
    // Trimmed to the real frame size, because ZSTD_decompressDCtx needs a source that is exactly
    // whole frames.
    frame.resize(frameSize);
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> dctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    // The output buffer is allocated once and reused, so after the first pass its memory is
    // already touched.
    Bytes out(f.stream.size());
    for (auto _ : state) {
        const std::size_t n =
            ZSTD_decompressDCtx(dctx.get(), out.data(), out.size(), frame.data(), frame.size());
        if (ZSTD_isError(n))
            state.SkipWithError(ZSTD_getErrorName(n));
        benchmark::DoNotOptimize(n);
    }
    Report(state, f);
}

// Not a target reference: decompression alone into a new buffer each time, as any open
// must produce one. Shows how much of the open figure is the cost of fresh memory.
void BM_ZstdDecompressFreshBuffer(benchmark::State& state) {
    Fixture& f = TheFixture();
    Bytes frame(ZSTD_compressBound(f.stream.size()));
    frame.resize(ZSTD_compress(frame.data(), frame.size(), f.stream.data(), f.stream.size(),
                               kvr::kPackLevel));
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> dctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    for (auto _ : state) {
        // A new buffer of the full stream size is allocated on each pass, so allocation is counted
        // in the timing.
        Bytes out(f.stream.size());
        const std::size_t n =
            ZSTD_decompressDCtx(dctx.get(), out.data(), out.size(), frame.data(), frame.size());
        if (ZSTD_isError(n))
            state.SkipWithError(ZSTD_getErrorName(n));
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, f);
}

} // namespace

// Wall-clock time is the measure because compression can run on zstd worker threads. Each
// benchmark runs for at least 2 seconds and is reported in milliseconds.
BENCHMARK(BM_Make)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ZstdCompress)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ZstdDecompress)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK(BM_ZstdDecompressFreshBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BuildStreamOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PackStreamOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PackPlainOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_UnpackOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DecodeStreamOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Defines main, which reads the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
