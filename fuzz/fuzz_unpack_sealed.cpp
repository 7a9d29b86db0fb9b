// The sealed container. A tag cannot be forged, so besides hostile sealed files as they
// are (first byte even), the target seals the rest of the input as a frame with a valid
// tag (first byte odd): what the opener does with any frame behind a header that holds.
#include "packing/container.h"
#include "packing/unpacker.h"

#include <sodium.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t kOps = 2; // what the program writes
constexpr std::uint32_t kMemKiB = 256;

const std::array<std::uint8_t, 32>& CipherKey() {
    static const std::array<std::uint8_t, 32> key = [] {
        if (sodium_init() < 0)
            std::abort();
        const std::string password = kvr::DownloadPassword();
        std::array<std::uint8_t, 16> salt{};
        std::array<std::uint8_t, 64> out{};
        if (crypto_pwhash(out.data(), out.size(), password.data(), password.size(), salt.data(),
                          kOps, kMemKiB * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
            std::abort();
        std::array<std::uint8_t, 32> k{};
        std::memcpy(k.data(), out.data(), k.size());
        return k;
    }();
    return key;
}

kvr::Bytes SealFrame(const std::uint8_t* frame, std::size_t size, std::uint64_t declared) {
    kvr::Bytes out(64 + size + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    std::memcpy(out.data(), "ZDCP", 4);
    kvr::WriteU16(out.data() + 4, 1);
    kvr::WriteU16(out.data() + 6, 1);
    kvr::WriteU64(out.data() + 8, declared);
    kvr::WriteU32(out.data() + 16, kOps);
    kvr::WriteU32(out.data() + 20, kMemKiB); // salt and nonce stay zero
    unsigned long long n = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out.data() + 64, &n, frame, size, out.data(), 64,
                                               nullptr, out.data() + 40, CipherKey().data());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string password = kvr::DownloadPassword();
    if ((data[0] & 1) == 0) {
        // Any answer is fine for hostile bytes; only a crash or a hang is a finding.
        (void)kvr::Unpack(kvr::ByteView(data + 1, size - 1), password);
        return 0;
    }
    if (size < 5)
        return 0;
    // A declared size up to 16 MiB, so that runs stay fast.
    const std::uint64_t declared = kvr::ReadU32(data + 1) & 0xFFFFFF;
    const kvr::Bytes sealed = SealFrame(data + 5, size - 5, declared);
    auto unpacked = kvr::Unpack(sealed, password);
    if (unpacked && unpacked->size() != declared)
        std::abort();
    return 0;
}
