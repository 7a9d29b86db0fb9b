#pragma once
// A file's new content written whole beside it under a hidden name, put in its place only
// when the caller says so. Several files can be staged first and placed together, so that
// a failure while writing any of them leaves every old file as it was.

#include "base/bytes.h"
#include "base/result.h"

#include <filesystem>
#include <sys/types.h>

namespace kvr {

class StagedFile {
public:
    // Writes bytes, flushed, to a new hidden file in path's folder with mode. path itself
    // is not followed if it is a symbolic link: placing replaces the link.
    static Result<StagedFile> Write(const std::filesystem::path& path, ByteView bytes, mode_t mode);
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile(); // removes the staged content, or the old file kept for Undo

    // Puts the content in place in one step. The old file, if any, is kept aside until
    // this object goes, so that Undo can bring it back.
    Result<void> Place();
    // After Place: the old file back (or no file, when there was none).
    void Undo();

private:
    StagedFile(std::filesystem::path target, std::filesystem::path temp)
        : target_(std::move(target)), temp_(std::move(temp)) {}

    std::filesystem::path target_;
    std::filesystem::path temp_; // the new content; after Place, the old file if there was one
    bool placed_ = false;
    bool hadOld_ = false;
};

} // namespace kvr
