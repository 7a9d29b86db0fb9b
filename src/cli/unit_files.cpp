#include "unit_files.h"

#include "hex.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <unistd.h>

namespace kvr::cli {

namespace {

// Small enough to stay in the cache between the hash and the copy into the file.
constexpr std::size_t kChunk = 256u << 10;

struct MdFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // A close can report a late write error.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

Error WriteError(const std::filesystem::path& path, int err) {
    return MakeError(ErrorCode::WriteFailed,
                     "Cannot write \"" + path.string() + "\": " + std::strerror(err) + ".");
}

} // namespace

Result<std::string> WriteUnitFile(const std::filesystem::path& path, ByteView bytes) {
    std::unique_ptr<EVP_MD_CTX, MdFree> sha(EVP_MD_CTX_new());
    if (!sha || EVP_DigestInit_ex(sha.get(), EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return WriteError(path, errno);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = std::min(kChunk, bytes.size() - at);
        EVP_DigestUpdate(sha.get(), bytes.data() + at, n);
        if (!WriteAll(file.get(), bytes.data() + at, n))
            return WriteError(path, errno);
        at += n;
    }
    // The disk gets to work while the next unit is packed.
    ::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!file.Close())
        return WriteError(path, errno);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(sha.get(), digest, &size);
    return ToHex(ByteView(digest, size));
}

Result<void> SyncUnitFile(const std::filesystem::path& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0 || ::fsync(file.get()) != 0)
        return WriteError(path, errno);
    return {};
}

} // namespace kvr::cli
