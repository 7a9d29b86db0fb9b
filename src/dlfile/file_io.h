#pragma once
// Whole-file reads and the atomic whole-file write.

#include "base/bytes.h"
#include "base/fresh_bytes.h"
#include "base/result.h"

#include <filesystem>
#include <string>

namespace kvr {

// Largest file the core reads whole (inputs and .ZDC files).
inline constexpr std::uint64_t kMaxInputFileSize = 1ull << 30;

// The file's bytes; NotFound when missing, ReadFailed when unreadable or above the cap.
Result<Bytes> ReadWholeFile(const std::filesystem::path& path);

// ReadWholeFile for files that give nothing when empty: EmptyFile (naming the file) when
// it has no byte, so that the caller decides whether that is a fault.
Result<Bytes> ReadNonEmptyFile(const std::filesystem::path& path);

// Packed input files: 16-bit type 0x2011, 16-bit dimension count 1, 32-bit element count,
// 32-bit lower bound 0, then the container bytes. Returns the container bytes, or
// BadInput naming the file when the head or the count does not match the file.
Result<Bytes> ReadFileVariant(const std::filesystem::path& path);
// The serialised form of ReadFileVariant's input, for tools and tests that make them.
Bytes MakeFileVariant(ByteView containerBytes);

// Writes bytes as the content of the new, empty file fd. Bytes that start on a 4096-byte
// boundary go straight to the disk where the file system allows it (a file written once
// is not worth a copy in the page cache), else through the page cache; direct, when
// given, tells which. false with errno set on failure.
bool WriteNewFileContent(int fd, ByteView bytes, bool* direct = nullptr);

// Writes bytes as the whole new content of path: a temporary file in the same folder,
// flushed and renamed over the target. On failure the old file is untouched and no
// temporary file stays behind.
Result<void> WriteFileBytes(const std::filesystem::path& path, ByteView bytes);

} // namespace kvr
