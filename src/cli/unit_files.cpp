/*
 * Writes each batch file once, to a path that must not exist yet, and returns its SHA-256 hex.
 * Durability is left to a later SyncUnitFile, which reopens the file and calls fsync on it.
 */
#include "unit_files.h"

#include "dlfile/content_hasher.h"

#include "base/file_descriptor.h"
#include "dlfile/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kvr::cli {

namespace {

Error WriteError(const std::filesystem::path& path, int err) {
    return MakeError(ErrorCode::WriteFailed,
                     "Cannot write \"" + path.string() + "\": " + std::strerror(err) + ".");
}

} // namespace

Result<std::string> WriteUnitFile(const std::filesystem::path& path, ByteView bytes) {
    // O_EXCL makes an existing path fail with EEXIST instead of being overwritten.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return WriteError(path, errno);
    bool direct = false;
    if (!WriteNewFileContent(file.get(), bytes, &direct))
        return WriteError(path, errno);
    // Offset 0 with length 0 starts write-back of the whole file without waiting; the result is
    // ignored, since durability comes from SyncUnitFile.
    if (!direct) // the disk gets to work while the next unit is packed
        ::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!file.Close())
        return WriteError(path, errno);
    return Sha256Hex(bytes);
}

Result<void> SyncUnitFile(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0 || ::fsync(file.get()) != 0)
        return WriteError(path, errno);
    return {};
}

} // namespace kvr::cli
