#pragma once
// SHA-256 as lower-case hex: section hashes and the content ID of an inner stream.

#include "base/bytes.h"

#include <string>

namespace kvr::cli {

std::string Sha256Hex(ByteView bytes);

} // namespace kvr::cli
