#pragma once
// Unpacking a checked frame slice by slice, so that data of any length passes through a
// buffer of a fixed size instead of being held whole.

#include "base/bytes.h"
#include "base/result.h"
#include "dlfile/packing.h"

#include <functional>
#include <span>

namespace kvr {

// Decompresses frame: its first prefix.size() bytes into prefix, then the rest through
// buffer, handing each filled slice to onSlice (which may stop the work with its error).
// The slices together are exactly the declared length less the prefix. A damaged frame,
// or one that gives another length, is BadContainer; slices handed over before the damage
// showed are then of no use.
Result<void> DecompressInSlices(const CheckedFrame& frame, std::span<std::uint8_t> prefix,
                                std::span<std::uint8_t> buffer,
                                const std::function<Result<void>(ByteView slice)>& onSlice);

} // namespace kvr
