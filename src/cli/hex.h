#pragma once
// Hex texts for the raw header bytes a design file carries (prefixes, unwritten bytes).

#include "base/bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace kvr::cli {

std::string ToHex(ByteView bytes); // lower case, two digits per byte

// nullopt unless the text is exactly 2 * byteCount hex digits (either case).
std::optional<Bytes> FromHex(std::string_view text, std::size_t byteCount);

} // namespace kvr::cli
