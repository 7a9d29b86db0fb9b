#pragma once
// The checksum of an inner stream's header.

#include "base/bytes.h"

#include <cstdint>

namespace kvr {

// CRC-32 (IEEE 802.3) of the bytes.
std::uint32_t Checksum(ByteView bytes);
std::uint32_t HeaderChecksum(ByteView header);

} // namespace kvr
