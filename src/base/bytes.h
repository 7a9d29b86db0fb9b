/*
 * The readers and writers work on raw pointers with byte 0 as the least significant byte, and they
 * check no bounds: the caller must make sure 2, 4 or 8 bytes are there. The signed forms
 * reinterpret the unsigned value, so the bytes FF FF read by ReadI16 give -1.
 */
#pragma once
// Byte sequences and the little-endian field helpers every file layout uses.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kvr {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline std::uint16_t ReadU16(const std::uint8_t* p) {
    // The bytes are promoted to int before the shift, so {0x34, 0x12} gives 0x1234.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t ReadU32(const std::uint8_t* p) {
    // Each byte is widened to 32 bits before shifting, so p[3] << 24 cannot overflow a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t ReadU64(const std::uint8_t* p) {
    // The value is read as two 32-bit halves, the low half first.
    return static_cast<std::uint64_t>(ReadU32(p)) |
           (static_cast<std::uint64_t>(ReadU32(p + 4)) << 32);
}
inline std::int16_t ReadI16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(ReadU16(p));
}
inline std::int32_t ReadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(ReadU32(p));
}

inline void WriteU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void WriteU32(std::uint8_t* p, std::uint32_t v) {
    // The shifts are 0, 8, 16 and 24 bits, so 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void WriteU64(std::uint8_t* p, std::uint64_t v) {
    WriteU32(p, static_cast<std::uint32_t>(v));
    WriteU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void WriteI16(std::uint8_t* p, std::int16_t v) {
    WriteU16(p, static_cast<std::uint16_t>(v));
}
inline void WriteI32(std::uint8_t* p, std::int32_t v) {
    WriteU32(p, static_cast<std::uint32_t>(v));
}

} // namespace kvr
