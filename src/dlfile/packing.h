#pragma once
// The packed container: zstd, optionally sealed with a password (XChaCha20-Poly1305,
// Argon2id key), deterministic for the same bytes and password. Format in docs/format.md.

#include "base/bytes.h"
#include "base/result.h"

#include <cstdint>
#include <string>

namespace kvr {

// Unpacked size above which a container is refused.
inline constexpr std::uint64_t kMaxUnpackedSize = 1ull << 31;

// The download password: $ZDC_PASSWORD, else the built-in default. Never print it.
std::string DownloadPassword();

// zstd level of every container.
inline constexpr int kPackLevel = 3;
// Size of each multi-threaded compression job: small jobs keep the memory of a make low
// (the default jobs of level 3 hold tens of MiB per worker). Part of what makes the
// packed bytes reproducible.
inline constexpr int kPackJobSize = 2 << 20;

// Compression threads used by Pack: the machine's cores, 1 to 8. The packed bytes are the
// same for any count of one or more.
int PackWorkers();

// Packs with the password; an empty password packs without protection.
Result<Bytes> Pack(ByteView data, const std::string& password);
Result<Bytes> Pack(ByteView data, const std::string& password, int workers);
// Unpacks; data packed without a password also unpacks when a password is given.
Result<Bytes> Unpack(ByteView packed, const std::string& password);

// The wrappers the design commands and the writer use.
Result<Bytes> PackStream(ByteView stream); // with DownloadPassword()
// Unpacks with DownloadPassword(); with split, the first 4 bytes go to prefix and the
// rest is returned (fewer than 4 unpacked bytes with split is BadInput).
Result<Bytes> UnpackFile(ByteView source, std::uint8_t* prefix4, bool split);
// Unpacks without a password.
Result<Bytes> UnpackPlain(ByteView source);

// CRC-32 (IEEE 802.3) of the bytes.
std::uint32_t Checksum(ByteView bytes);
std::uint32_t HeaderChecksum(ByteView header);

} // namespace kvr
