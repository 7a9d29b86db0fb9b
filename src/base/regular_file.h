#pragma once
// Opening a file for reading without ever waiting on what is not a regular file: a FIFO
// with no writer or a device would block an open or a read forever, so they are refused
// at once. Every reader of the core opens its files here.

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace kvr {

// A descriptor open for reading, closed when the object goes.
class ReadableFile {
public:
    ReadableFile() = default;
    ReadableFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~ReadableFile();
    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; } // as the file was when opened
    void SetSize(std::uint64_t size) { size_ = size; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// NotFound when path does not exist; ReadFailed naming the path and what it is for
// anything that is not a regular file (FIFO, device, socket, folder), and for a refused
// open. Symbolic links are followed.
Result<ReadableFile> OpenRegularFile(const std::filesystem::path& path);

// The file's bytes up to maxSize, through OpenRegularFile; ReadFailed above maxSize.
// What a file of this mode is, for messages: "a folder", "a FIFO", "a device", "a socket".
const char* FileKindOf(mode_t mode);

Result<std::string> ReadRegularFileText(const std::filesystem::path& path, std::uint64_t maxSize);

} // namespace kvr
