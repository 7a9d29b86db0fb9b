#pragma once
// Hex texts for the raw header bytes a design file carries (prefixes, unwritten bytes).

#include "base/bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvr {

std::string ToHex(ByteView bytes); // lower case, two digits per byte

// "0x" and eight lower-case hex digits, as checksums are shown.
std::string Hex32(std::uint32_t value);

// nullopt unless the text is exactly 2 * byteCount hex digits (either case).
std::optional<Bytes> FromHex(std::string_view text, std::size_t byteCount);

} // namespace kvr
