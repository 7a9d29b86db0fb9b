#pragma once
// The allowed-ID list as the download file stores it: 4 bytes per ID, least significant
// byte first, in list order.

#include "base/bytes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kvr {

inline constexpr std::int64_t kLargestPlcId = 4294967295;

std::array<std::uint8_t, 4> IdToBytes(std::uint32_t id); // least significant byte first
std::uint32_t BytesToId(ByteView bytes);                 // 0 unless exactly 4 bytes

// Whole groups of 4 bytes only; a list shorter than 2 bytes counts as empty, and a
// trailing partial ID is not read.
std::vector<std::uint32_t> AllowedIdsFromBytes(ByteView bytes);

Bytes AllowedIdsToBytes(const std::vector<std::uint32_t>& ids);

} // namespace kvr
