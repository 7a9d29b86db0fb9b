/*
 * Builds the allowed-ID section for a unit and finds the shared part of a design's stream, meaning
 * the bytes before that section. That section must come last, in a version 'f' stream whose
 * checksum holds. SharedPartKeeper takes a stream in pieces: Begin with its length, then Add for
 * each piece in order, then Take, which cuts it to the shared part.
 */
#include "stream_units.h"

#include "dlfile/stream_layout.h"
#include "dlfile/stream_sections.h"
#include "packing/container.h"

#include <new>
#include <string>

namespace kvr {

using namespace layout;

Bytes AllowedIdSection(std::span<const std::uint32_t> ids) {
    // Three IDs give 12 bytes, with the second ID at bytes 4 to 7.
    Bytes section(ids.size() * 4);
    for (std::size_t i = 0; i < ids.size(); ++i)
        WriteU32(section.data() + 4 * i, ids[i]);
    return section;
}

Result<std::size_t> AllowedIdsStart(ByteView stream) {
    // Require, so positions from a damaged header are never used.
    auto laid = ReadStreamLayout(stream, ChecksumRule::Require);
    if (!laid)
        return laid.error();
    if (laid->version != kVersionF)
        return MakeError(ErrorCode::BadStream,
                         "Only streams with a version 'f' header can take new allowed IDs.");
    const StreamSection& ids = laid->Section(StreamSectionId::AllowedPlcIds);
    // Only a section ending exactly at the stream's end can be replaced by cutting the stream
    // there and appending new IDs.
    if (ids.end != stream.size())
        return MakeError(ErrorCode::BadStream,
                         "The allowed-ID section is not the last part of the stream.");
    return std::size_t{ids.start};
}

Result<void> FitsWithIds(std::size_t shared, ByteView section) {
    // Widened to 64 bits so the sum cannot wrap.
    if (std::uint64_t{shared} + section.size() > kMaxUnpackedSize)
        return MakeError(ErrorCode::TooLarge, "The stream with these allowed IDs would be larger "
                                              "than a download file can carry.");
    return {};
}

Result<void> SharedPartKeeper::Begin(std::uint64_t length) {
    kept_.clear();
    length_ = length;
    try {
        // Reserving the whole length up front is what lets Add append without reallocating.
        kept_.reserve(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return MakeError(ErrorCode::OutOfMemory, "Not enough memory to keep a stream of " +
                                                     std::to_string(length) + " bytes.");
    }
    return {};
}

Result<void> SharedPartKeeper::Add(ByteView piece) {
    // Within the room Begin set aside: the stream is never copied as it grows.
    if (kept_.size() + piece.size() > length_)
        return MakeError(ErrorCode::InvalidArgument, "More of the stream than its length.");
    kept_.insert(kept_.end(), piece.begin(), piece.end());
    return {};
}

Result<Bytes> SharedPartKeeper::Take() {
    auto start = AllowedIdsStart(kept_);
    if (!start)
        return start.error();
    // Truncates to the shared part; Begin clears the moved-from buffer before any reuse.
    kept_.resize(*start);
    return std::move(kept_);
}

} // namespace kvr
