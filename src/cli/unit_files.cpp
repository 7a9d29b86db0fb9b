#include "unit_files.h"

#include "sha256.h"

#include "base/file_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <unistd.h>

namespace kvr::cli {

namespace {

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

// A batch writes gigabytes that nobody reads back soon: straight from memory to the disk,
// without a copy into the page cache, where the file system allows it. Whole blocks only:
// the last, partial one goes from a padded copy and the file is cut to its length.
enum class Direct { Written, Failed, NotPossible };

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
        if (::posix_memalign(&block, kBlock, kBlock) != 0)
            throw std::bad_alloc();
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

Error WriteError(const std::filesystem::path& path, int err) {
    return MakeError(ErrorCode::WriteFailed,
                     "Cannot write \"" + path.string() + "\": " + std::strerror(err) + ".");
}

} // namespace

Result<std::string> WriteUnitFile(const std::filesystem::path& path, ByteView bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return WriteError(path, errno);
    switch (WriteDirect(file.get(), bytes)) {
    case Direct::Written:
        break;
    case Direct::Failed:
        return WriteError(path, errno);
    case Direct::NotPossible:
        if (!WriteAllAt(file.get(), bytes.data(), bytes.size(), 0))
            return WriteError(path, errno);
        // The disk gets to work while the next unit is packed.
        ::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        break;
    }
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
