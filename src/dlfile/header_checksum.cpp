#include "dlfile/header_checksum.h"

#include <zlib.h>

#include <algorithm>

namespace kvr {

std::uint32_t Checksum(ByteView bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GiB minus one per call.
    constexpr std::size_t kChunk = 1u << 30;
    for (std::size_t pos = 0; pos < bytes.size(); pos += kChunk) {
        const std::size_t n = std::min(kChunk, bytes.size() - pos);
        crc = crc32(crc, bytes.data() + pos, static_cast<uInt>(n));
    }
    return static_cast<std::uint32_t>(crc);
}

std::uint32_t HeaderChecksum(ByteView header) {
    return Checksum(header);
}

} // namespace kvr
