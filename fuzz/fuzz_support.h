#pragma once
// Helpers of the fuzz targets: readers that take a path get the input through a file of
// this process.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace kvr::fuzz {

// Writes the bytes as the whole content of this process's scratch file named name and
// returns its path; the files go when the process ends.
std::filesystem::path ScratchFile(const char* name, const std::uint8_t* data, std::size_t size);

// ScratchFile of the bytes packed without a password, as a download file holds its inner
// stream. One packer serves the whole process: a fresh one's room for every input would fill
// the sanitizer's quarantine with gigabytes.
std::filesystem::path PackedScratchFile(const char* name, const std::uint8_t* data,
                                        std::size_t size);

} // namespace kvr::fuzz
