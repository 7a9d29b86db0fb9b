// Whole-file reads and the atomic whole-file write.

#include "dlfile/file_io.h"

#include "base/file_descriptor.h"
#include "base/output_target.h"
#include "base/regular_file.h"
#include "base/visible_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kvr {

namespace {

constexpr std::uint16_t kVariantByteArray = 0x2011;
constexpr std::size_t kVariantHeadSize = 12;

// A path in a message: shown visibly, and only its start when it is long.
std::string Quoted(const std::filesystem::path& path) {
    return QuotedValue(path.string());
}

std::string SystemReason(int err) {
    return std::strerror(err);
}

// Writes all of size bytes at offset; false with errno set on failure.
bool WriteAllAt(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

enum class Direct { Written, Failed, NotPossible };

// Straight from memory to the disk, without a copy into the page cache, where the file
// system allows it. Whole blocks only: the last, partial one goes from a padded copy and
// the file is cut to its length.
Direct WriteDirect(int fd, ByteView bytes) {
    constexpr std::size_t kBlock = 4096;
    if (reinterpret_cast<std::uintptr_t>(bytes.data()) % kBlock != 0 || bytes.empty())
        return Direct::NotPossible;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0)
        return Direct::NotPossible;
    // Refused after all (alignment the device wants, say): buffered writes from the start
    // replace whatever went out directly.
    const auto back = [&] {
        return ::fcntl(fd, F_SETFL, flags) == 0 ? Direct::NotPossible : Direct::Failed;
    };
    const std::size_t whole = bytes.size() / kBlock * kBlock;
    if (whole > 0 && !WriteAllAt(fd, bytes.data(), whole, 0))
        return errno == EINVAL ? back() : Direct::Failed;
    if (const std::size_t rest = bytes.size() - whole; rest > 0) {
        void* block = nullptr;
        if (::posix_memalign(&block, kBlock, kBlock) != 0) {
            errno = ENOMEM;
            return Direct::Failed;
        }
        std::unique_ptr<void, decltype(&std::free)> owned(block, &std::free);
        std::memset(block, 0, kBlock);
        std::memcpy(block, bytes.data() + whole, rest);
        if (!WriteAllAt(fd, static_cast<const std::uint8_t*>(block), kBlock,
                        static_cast<off_t>(whole)))
            return errno == EINVAL ? back() : Direct::Failed;
        if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
            return Direct::Failed;
    }
    return Direct::Written;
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

// Reads exactly n bytes unless the file ends first; returns how many, or -1 with errno.
ssize_t ReadUpTo(int fd, std::uint8_t* to, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, to + done, n - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break; // shrank while being read: what is there is the file
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// The whole file in one read; with headSize, the first headSize bytes go to head and
// the rest is returned, so that no byte is moved afterwards.
Result<Bytes> ReadFileSplit(const std::filesystem::path& path, std::uint8_t* head,
                            std::size_t headSize, std::size_t& headRead) {
    headRead = 0;
    auto file = OpenRegularFile(path);
    if (!file)
        return file.error();
    const int fd = file->fd();
    const auto failed = [&](const std::string& reason) {
        return MakeError(ErrorCode::ReadFailed,
                         "Cannot read " + Quoted(path) + ": " + reason + ".");
    };
    const std::uint64_t size = file->size();
    if (size > kMaxInputFileSize)
        return failed("the file is larger than " + std::to_string(kMaxInputFileSize >> 20) +
                      " MiB");
    if (headSize > 0) {
        const ssize_t got = ReadUpTo(fd, head, headSize);
        if (got < 0)
            return failed(SystemReason(errno));
        headRead = static_cast<std::size_t>(got);
        if (headRead < headSize)
            return Bytes{};
    }
    Bytes bytes =
        FreshBytes(static_cast<std::size_t>(size - std::min<std::uint64_t>(size, headSize)));
    const ssize_t got = ReadUpTo(fd, bytes.data(), bytes.size());
    if (got < 0)
        return failed(SystemReason(errno));
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

} // namespace

Result<Bytes> ReadWholeFile(const std::filesystem::path& path) {
    std::size_t headRead = 0;
    return ReadFileSplit(path, nullptr, 0, headRead);
}

Result<Bytes> ReadNonEmptyFile(const std::filesystem::path& path) {
    auto bytes = ReadWholeFile(path);
    if (bytes && bytes->empty())
        return MakeError(ErrorCode::EmptyFile, "The file " + Quoted(path) + " is empty.");
    return bytes;
}

Result<Bytes> ReadFileVariant(const std::filesystem::path& path) {
    std::array<std::uint8_t, kVariantHeadSize> head{};
    std::size_t headRead = 0;
    auto read = ReadFileSplit(path, head.data(), head.size(), headRead);
    if (!read)
        return read.error();
    const auto bad = [&](const std::string& what) {
        return MakeError(ErrorCode::BadInput, "The packed input file " + Quoted(path) +
                                                  " cannot be used: " + what + ".");
    };
    if (headRead < kVariantHeadSize)
        return bad("it is " + std::to_string(headRead) +
                   " bytes long, shorter than its 12-byte head");
    const std::uint16_t type = ReadU16(head.data());
    if (type != kVariantByteArray)
        return bad("its head does not mark a byte array (type word " + std::to_string(type) +
                   ", expected 8209)");
    const std::uint16_t dims = ReadU16(head.data() + 2);
    if (dims != 1)
        return bad("its head declares " + std::to_string(dims) + " dimensions, expected 1");
    const std::uint32_t count = ReadU32(head.data() + 4);
    const std::int32_t lowerBound = ReadI32(head.data() + 8);
    if (lowerBound != 0)
        return bad("its head declares lower bound " + std::to_string(lowerBound) + ", expected 0");
    if (count != read->size())
        return bad("its head declares " + std::to_string(count) + " bytes but " +
                   std::to_string(read->size()) + " follow it");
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

namespace {

// A name for the finished file beside the target, not yet taken.
std::string FreshTempName(const std::filesystem::path& folder, const std::filesystem::path& path) {
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                         reinterpret_cast<std::uintptr_t>(&seed);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 6; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            suffix += kDigits[(seed >> 33) % (sizeof kDigits - 1)];
        }
        const std::string name =
            (folder / ("." + path.filename().string() + "." + suffix)).string();
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT)
            return name;
    }
    return {};
}

// Gives the unnamed file a name in the folder; false when the system cannot.
bool LinkUnnamed(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

void SyncFolder(const std::filesystem::path& folder) {
    // Makes the rename itself durable; the file is complete either way.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

enum class Unnamed { Done, Failed, NotPossible };

// The content goes into a file without a name, which gets one only when it is complete
// and is then renamed over the target: a write cut short by a crash leaves nothing in the
// folder.
Unnamed WriteUnnamed(const std::filesystem::path& folder, const std::filesystem::path& path,
                     ByteView bytes, mode_t mode, Error& error) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return Unnamed::NotPossible; // file system or kernel without it: the named way
    FileDescriptor file(fd);
    const auto fail = [&](int err) {
        error = MakeError(ErrorCode::WriteFailed,
                          "Cannot write " + Quoted(path) + ": " + SystemReason(err) + ".");
        return Unnamed::Failed;
    };
    if (::fchmod(fd, mode) != 0 || !WriteNewFileContent(fd, bytes) || ::fsync(fd) != 0)
        return fail(errno);
    const std::string temp = FreshTempName(folder, path);
    if (temp.empty() || !LinkUnnamed(fd, temp))
        return Unnamed::NotPossible;
    if (!file.Close() || ::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(err);
    }
    return Unnamed::Done;
}

} // namespace

bool WriteNewFileContent(int fd, ByteView bytes, bool* direct) {
    const Direct way = WriteDirect(fd, bytes);
    if (direct != nullptr)
        *direct = way == Direct::Written;
    if (way == Direct::NotPossible)
        return WriteAllAt(fd, bytes.data(), bytes.size(), 0);
    return way == Direct::Written;
}

Result<void> WriteFileBytes(const std::filesystem::path& requested, ByteView bytes) {
    // Through a symbolic link to its target, in the target's folder: the link stays a link.
    auto resolved = WriteTarget(requested);
    if (!resolved)
        return MakeError(ErrorCode::WriteFailed, resolved.error().message);
    const std::filesystem::path& path = *resolved;
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const auto failed = [&](const std::string& reason) {
        return MakeError(ErrorCode::WriteFailed,
                         "Cannot write " + Quoted(path) + ": " + reason + ".");
    };
    const mode_t mode = TargetMode(path);

    Error error{ErrorCode::WriteFailed, {}};
    switch (WriteUnnamed(folder, path, bytes, mode, error)) {
    case Unnamed::Done:
        SyncFolder(folder);
        return {};
    case Unnamed::Failed:
        return error;
    case Unnamed::NotPossible:
        break;
    }

    // A named temporary file in the same folder, removed again on failure.
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return failed("the folder " + Quoted(folder) + " does not exist");
        return failed(SystemReason(err));
    }
    FileDescriptor file(fd);
    const auto discard = [&](int err) {
        if (file.get() >= 0)
            file.Close();
        ::unlink(temp.c_str());
        return failed(SystemReason(err));
    };

    if (::fchmod(fd, mode) != 0)
        return discard(errno);
    if (!WriteNewFileContent(fd, bytes))
        return discard(errno);
    if (::fsync(fd) != 0)
        return discard(errno);
    if (!file.Close())
        return discard(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return discard(errno);
    SyncFolder(folder);
    return {};
}

} // namespace kvr
