#pragma once
// The benchmark design: an enhanced-family design whose inputs hold about 64 MiB of
// firmware-like bytes, made the same on every run.

#include "base/bytes.h"
#include "project/project.h"

#include <cstdint>
#include <filesystem>

namespace kvr::bench {

// Firmware-like bytes: instruction words, tables, text and some incompressible blocks,
// mixed so that zstd at level 3 packs them to roughly half.
Bytes FirmwareLikeBytes(std::size_t size, std::uint64_t seed);

struct BenchDesign {
    clsProject project;               // names every input; nothing embedded
    std::filesystem::path programDir; // holds MISC_Q870
    std::uint64_t inputBytes = 0;     // unpacked size of every input together
};

// Writes the inputs under root (application, packed O/S, boot and QCF files, the MISC
// folder) and returns the design that names them.
BenchDesign MakeBenchDesign(const std::filesystem::path& root);

} // namespace kvr::bench
