#pragma once
// One design, many controllers: the stream of each unit is the design's stream with its
// allowed-ID section replaced. The design is built (inputs read and unpacked) once; the
// units share everything of its stream before that section, which comes last.

#include "base/bytes.h"
#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvr {

// The allowed-ID section for the IDs: 4 bytes each, least significant first.
Bytes AllowedIdSection(std::span<const std::uint32_t> ids);

// Where the allowed-ID section starts in a stream the writer made ('f' header whose
// checksum holds): everything before it is the same for any IDs, and the stream for other
// IDs is that part followed by their section. BadStream for any other stream.
Result<std::size_t> AllowedIdsStart(ByteView stream);
// TooLarge when the shared part with section would pass what a download file carries.
Result<void> FitsWithIds(std::size_t shared, ByteView section);

// Keeps, from a stream handed over as it is made (its length, then its pieces in order),
// the part the units share: what comes before its allowed-ID section.
class SharedPartKeeper {
public:
    // OutOfMemory when the stream cannot be kept.
    Result<void> Begin(std::uint64_t length);
    Result<void> Add(ByteView piece);
    // Once the whole stream was handed over: the shared part; errors as AllowedIdsStart's.
    Result<Bytes> Take();

private:
    Bytes kept_;
    std::uint64_t length_ = 0;
};

} // namespace kvr
