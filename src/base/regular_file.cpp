/*
 * Opens files for reading in a way that cannot hang on a FIFO or a device. OpenRegularFile opens
 * without blocking and checks the open descriptor with fstat. Only then does it make the
 * descriptor blocking again and hand it over in a ReadableFile, which closes it when it goes.
 * ReadRegularFileText reads through it up to the size recorded at open. FileKindOf names the other
 * kinds of file for messages here and in other files.
 */
#include "base/regular_file.h"

#include "base/visible_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kvr {

namespace {

// A path in a message: shown visibly, and only its start when it is long.
std::string Quoted(const std::filesystem::path& path) {
    return QuotedValue(path.string());
}

Error CannotRead(const std::filesystem::path& path, const std::string& reason) {
    return MakeError(ErrorCode::ReadFailed, "Cannot read " + Quoted(path) + ": " + reason + ".");
}

} // namespace

ReadableFile::~ReadableFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

Result<ReadableFile> OpenRegularFile(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer. A regular file ignores it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return MakeError(ErrorCode::NotFound, "File not found: " + Quoted(path) + ".");
        if (err == ENXIO) // a socket, or a device without its driver
            return CannotRead(path, "it is not a regular file");
        return CannotRead(path, std::strerror(err));
    }
    ReadableFile file(fd, 0); // closes fd on every refusal below
    struct stat st {};
    // fstat on the descriptor checks the very file that was opened, even if the path has changed
    // since.
    if (::fstat(fd, &st) != 0)
        return CannotRead(path, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return CannotRead(path, std::string("it is ") + FileKindOf(st.st_mode) + ", not a file");
    // Reads must block normally from here on. If F_GETFL fails, the descriptor stays non-blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.SetSize(static_cast<std::uint64_t>(st.st_size));
    return file;
}

Result<std::string> ReadRegularFileText(const std::filesystem::path& path, std::uint64_t maxSize) {
    auto file = OpenRegularFile(path);
    if (!file)
        return file.error();
    // This is checked against the size at open, before the buffer is allocated, so an oversized
    // file costs no memory.
    if (file->size() > maxSize)
        return CannotRead(path, "the file is larger than " + std::to_string(maxSize) + " bytes");
    std::string text(static_cast<std::size_t>(file->size()), '\0');
    std::size_t done = 0;
    // The file is read only up to the size seen at open, so bytes added later are not read. A read
    // of 0 ends the loop early, and the text is cut to what arrived.
    while (done < text.size()) {
        const ssize_t got = ::read(file->fd(), text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return CannotRead(path, std::strerror(errno));
        if (got == 0)
            break; // shrank while being read
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return text;
}

const char* FileKindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

} // namespace kvr
