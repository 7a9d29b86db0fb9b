// Whole-file reads and the atomic whole-file write.

#include "dlfile/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvr {

namespace {

constexpr std::uint16_t kVariantByteArray = 0x2011;
constexpr std::size_t kVariantHeadSize = 12;

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

std::string SystemReason(int err) {
    return std::strerror(err);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (it can report a late write error).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes all bytes, going on after partial writes; false with errno set on failure.
bool WriteAll(int fd, ByteView bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The mode a new file gets from this process, or the mode of the file being replaced.
mode_t TargetMode(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

Result<Bytes> ReadWholeFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return MakeError(ErrorCode::NotFound, "File not found: " + Quoted(path) + ".");
        return MakeError(ErrorCode::ReadFailed,
                         "Cannot read " + Quoted(path) + ": " + SystemReason(err) + ".");
    }
    FileDescriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return MakeError(ErrorCode::ReadFailed,
                         "Cannot read " + Quoted(path) + ": " + SystemReason(errno) + ".");
    if (!S_ISREG(st.st_mode))
        return MakeError(ErrorCode::ReadFailed, "Cannot read " + Quoted(path) + ": not a file.");
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > kMaxInputFileSize)
        return MakeError(ErrorCode::ReadFailed,
                         "Cannot read " + Quoted(path) + ": the file is larger than " +
                             std::to_string(kMaxInputFileSize >> 20) + " MiB.");
    Bytes bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return MakeError(ErrorCode::ReadFailed,
                             "Cannot read " + Quoted(path) + ": " + SystemReason(errno) + ".");
        }
        if (n == 0)
            break; // shrank while being read: what is there is the file
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

std::size_t ReadFileBytes(const std::filesystem::path& path, Bytes& dest) {
    auto bytes = ReadWholeFile(path);
    if (!bytes || bytes->empty())
        return 0;
    dest = std::move(*bytes);
    return dest.size();
}

std::size_t ReadFileBytesAll(const std::filesystem::path& path, Bytes& dest) {
    auto bytes = ReadWholeFile(path);
    if (!bytes)
        return 0;
    dest = std::move(*bytes);
    return dest.size();
}

Result<Bytes> ReadFileVariant(const std::filesystem::path& path) {
    auto read = ReadWholeFile(path);
    if (!read)
        return read.error();
    Bytes& bytes = *read;
    const auto bad = [&](const std::string& what) {
        return MakeError(ErrorCode::BadInput, "The packed input file " + Quoted(path) +
                                                  " cannot be used: " + what + ".");
    };
    if (bytes.size() < kVariantHeadSize)
        return bad("it is " + std::to_string(bytes.size()) +
                   " bytes long, shorter than its 12-byte head");
    const std::uint16_t type = ReadU16(bytes.data());
    if (type != kVariantByteArray)
        return bad("its head does not mark a byte array (type word " + std::to_string(type) +
                   ", expected 8209)");
    const std::uint16_t dims = ReadU16(bytes.data() + 2);
    if (dims != 1)
        return bad("its head declares " + std::to_string(dims) + " dimensions, expected 1");
    const std::uint32_t count = ReadU32(bytes.data() + 4);
    const std::int32_t lowerBound = ReadI32(bytes.data() + 8);
    if (lowerBound != 0)
        return bad("its head declares lower bound " + std::to_string(lowerBound) + ", expected 0");
    const std::size_t body = bytes.size() - kVariantHeadSize;
    if (count != body)
        return bad("its head declares " + std::to_string(count) + " bytes but " +
                   std::to_string(body) + " follow it");
    bytes.erase(bytes.begin(), bytes.begin() + kVariantHeadSize);
    return read;
}

Bytes MakeFileVariant(ByteView containerBytes) {
    Bytes out(kVariantHeadSize + containerBytes.size());
    WriteU16(out.data(), kVariantByteArray);
    WriteU16(out.data() + 2, 1);
    WriteU32(out.data() + 4, static_cast<std::uint32_t>(containerBytes.size()));
    WriteI32(out.data() + 8, 0);
    std::copy(containerBytes.begin(), containerBytes.end(), out.begin() + kVariantHeadSize);
    return out;
}

Result<void> WriteFileBytes(const std::filesystem::path& path, ByteView bytes) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const auto failed = [&](const std::string& reason) {
        return MakeError(ErrorCode::WriteFailed,
                         "Cannot write " + Quoted(path) + ": " + reason + ".");
    };

    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return failed("the folder " + Quoted(folder) + " does not exist");
        return failed(SystemReason(err));
    }
    FileDescriptor file(fd);
    const mode_t mode = TargetMode(path);
    const auto discard = [&](int err) {
        if (file.get() >= 0)
            file.Close();
        ::unlink(temp.c_str());
        return failed(SystemReason(err));
    };

    if (::fchmod(fd, mode) != 0)
        return discard(errno);
    if (!WriteAll(fd, bytes))
        return discard(errno);
    if (::fsync(fd) != 0)
        return discard(errno);
    if (!file.Close())
        return discard(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return discard(errno);

    // Make the rename itself durable; the file is complete either way.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace kvr
