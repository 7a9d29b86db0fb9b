#pragma once
// Text rules minisign's files share: base64 lines and comments it accepts.

#include "base/bytes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvr::signing {

std::string ToBase64(ByteView bytes);
// Exactly size bytes from standard base64 (with padding); nullopt otherwise.
std::optional<Bytes> FromBase64(std::string_view text, std::size_t size);

// True when minisign accepts the text as a comment: valid UTF-8 without control
// characters (tab allowed).
bool IsPrintableComment(std::string_view text);

// The file's lines without their line ends ("\n" or "\r\n").
std::vector<std::string_view> SplitLines(std::string_view text);

// Starts sodium once; false when the library cannot start.
bool SodiumReady();

} // namespace kvr::signing
