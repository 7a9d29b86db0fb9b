/*
 * Gives the fuzz targets a scratch folder for each process, memory-backed where possible.
 * ScratchFile writes each input there as a whole file, and PackedScratchFile packs the input
 * without a password first. The folder is made on first use and removal is registered at exit.
 */
#include "fuzz_support.h"

#include "packing/packer.h"

#include <array>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kvr::fuzz {

namespace fs = std::filesystem;

namespace {

const fs::path& ScratchFolder() {
    static const fs::path folder = [] {
        // Memory-backed where there is such a folder: every run writes a file.
        std::error_code ec;
        fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        // The process id in the name keeps fuzzing processes that run side by side out of each
        // other's files.
        fs::path f = base / ("kvr-fuzz-" + std::to_string(::getpid()));
        // Errors are ignored here; if the folder is missing, ScratchFile's write fails and aborts.
        fs::create_directories(f, ec);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(ScratchFolder(), ignored);
        });
        return f;
    }();
    return folder;
}

} // namespace

fs::path ScratchFile(const char* name, const std::uint8_t* data, std::size_t size) {
    const fs::path path = ScratchFolder() / name;
    // trunc makes each input replace any earlier file of the same name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Aborts, so a failed write stops the run instead of handing readers a stale or partial file.
    if (!out) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", path.c_str());
        std::abort();
    }
    return path;
}

} // namespace kvr::fuzz

namespace kvr::fuzz {

fs::path PackedScratchFile(const char* name, const std::uint8_t* data, std::size_t size) {
    static Packer packer{std::string(), 1};
    auto packed = packer.PackPieces(std::array<ByteView, 1>{ByteView(data, size)});
    if (!packed)
        std::abort(); // any bytes pack
    return ScratchFile(name, packed->data(), packed->size());
}

} // namespace kvr::fuzz
