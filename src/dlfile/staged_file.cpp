/*
 * Writes a file's new content under a hidden mkstemp name in the target's folder, then swaps it
 * into place on request. Write sets the mode, writes, fsyncs and closes before returning the
 * staged object. Place renames over the target, exchanging both names when a target exists, so the
 * old file lives on under temp_. Undo swaps back or deletes the new file. The destructor unlinks
 * temp_ unless it names the placed content of a target that had no old file.
 */
#include "dlfile/staged_file.h"

#include "base/file_descriptor.h"
#include "base/visible_text.h"
#include "dlfile/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvr {

namespace fs = std::filesystem;

namespace {

Error WriteError(const fs::path& path, int err) {
    return MakeError(ErrorCode::WriteFailed, "Cannot write " + QuotedValue(path.string()) + ": " +
                                                 std::strerror(err) + ".");
}

} // namespace

Result<StagedFile> StagedFile::Write(const fs::path& path, ByteView bytes, mode_t mode) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // Staying in the same folder keeps the later rename on one filesystem; mkstemp replaces the
    // six X's.
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return WriteError(path, errno);
    StagedFile staged(path, temp);
    FileDescriptor file(fd);
    if (::fchmod(fd, mode) != 0 || !WriteNewFileContent(fd, bytes) || ::fsync(fd) != 0 ||
        !file.Close())
        return WriteError(path, errno);
    return staged;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), placed_(other.placed_),
      hadOld_(other.hadOld_) {
    // An empty temp_ keeps the moved-from object's destructor from unlinking the file.
    other.temp_.clear();
}

StagedFile::~StagedFile() {
    if (!temp_.empty() && (!placed_ || hadOld_))
        ::unlink(temp_.c_str());
}

Result<void> StagedFile::Place() {
    struct stat st {};
    // lstat counts a symbolic link as an existing target, so the exchange replaces the link
    // itself.
    hadOld_ = ::lstat(target_.c_str(), &st) == 0;
    // Swapping keeps the old file under the hidden name until the caller is done.
    const int done =
        hadOld_ ? ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE)
                : ::rename(temp_.c_str(), target_.c_str());
    if (done != 0)
        return WriteError(target_, errno);
    placed_ = true;
    return {};
}

void StagedFile::Undo() {
    if (!placed_)
        return;
    if (hadOld_)
        ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE);
    else
        ::unlink(target_.c_str());
    placed_ = false;
}

} // namespace kvr
