#pragma once
// Unpacking containers: the zstd frame of a checked container decompressed whole, in
// parts, or a slice at a time.

#include "base/bytes.h"
#include "base/result.h"
#include "packing/container.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kvr {

struct DecompressOptions {
    // Sees the first headSize unpacked bytes (all of them when fewer) before the rest is
    // decompressed, with the declared length; an error refuses the data.
    std::size_t headSize = 0;
    std::function<Result<void>(ByteView head, std::uint64_t length)> checkHead;
    // Hears, in the calling thread, how much of the result is ready: the bytes so far,
    // which stay where they are as they grow. When the data turns out damaged after some
    // was reported, it hears an empty view before those bytes go away.
    std::function<void(ByteView soFar)> onProgress;
    // Hands over a buffer of the declared length set aside beforehand, or an empty one;
    // used only when the frame vouches for the length.
    std::function<Bytes()> room;
};

// The unpacked length a container declares, read from its header alone, when it is small
// enough next to the container's size (16 times at most) that room for the result can be
// set aside while the container is still being opened: a forged header then costs no more
// than a real file of that size.
std::optional<std::uint64_t> ReservableUnpackedLength(ByteView packed);

// The unpacked bytes, exactly the declared length. Memory grows only with what the frame
// really gives, never past the declared length.
Result<Bytes> Decompress(const CheckedFrame& frame, const DecompressOptions& options = {});

// Decompresses frame: its first prefix.size() bytes into prefix, then the rest through
// buffer, handing each filled slice to onSlice (which may stop the work with its error),
// so that data of any length passes through a buffer of a fixed size. The slices together
// are exactly the declared length less the prefix. A damaged frame, or one that gives
// another length, is BadContainer; slices handed over before the damage showed are then
// of no use.
using SliceTaker = std::function<Result<void>(ByteView slice)>;
Result<void> DecompressInSlices(const CheckedFrame& frame, std::span<std::uint8_t> prefix,
                                std::span<std::uint8_t> buffer, const SliceTaker& onSlice);
// The same with each slice in a buffer that room hands out just before it is filled, so
// that the receiver can still be working on earlier slices in buffers of their own. room
// is asked only while output is still to come; an error from it stops the work.
using SliceRoom = std::function<Result<std::span<std::uint8_t>>()>;
Result<void> DecompressInSlices(const CheckedFrame& frame, std::span<std::uint8_t> prefix,
                                const SliceRoom& room, const SliceTaker& onSlice);

// The first n unpacked bytes (all of them when fewer), without the rest.
Result<Bytes> DecompressHead(const CheckedFrame& frame, std::size_t n);

// Decompresses into parts, filled in order, which together must be the declared length.
// onProgress hears how much of all of them is written; when it returns false the
// decompression stops with ErrorCode::Cancelled.
Result<void> DecompressInto(const CheckedFrame& frame,
                            std::span<const std::span<std::uint8_t>> parts,
                            const std::function<bool(std::size_t done)>& onProgress = {});

// The same with count parts that source hands out as the decompressor reaches them, so
// that later ones can still be in the making; an error from source stops the unpacking.
using PartSource = std::function<Result<std::span<std::uint8_t>>(std::size_t index)>;
Result<void> DecompressInto(const CheckedFrame& frame, std::size_t count, const PartSource& source,
                            const std::function<bool(std::size_t done)>& onProgress = {});

// Whether the frame is large enough for the length its header declares: only then may a
// reader set aside room for all of it before it is decompressed.
bool LengthIsPlausible(const CheckedFrame& frame);

// Unpacks; data packed without a password also unpacks when a password is given.
Result<Bytes> Unpack(ByteView packed, const std::string& password);
// Unpacks with DownloadPassword(); with split, the first 4 bytes go to prefix and the
// rest is returned (fewer than 4 unpacked bytes with split is BadInput).
Result<Bytes> UnpackFile(ByteView source, std::uint8_t* prefix4, bool split);
// Unpacks without a password.
Result<Bytes> UnpackPlain(ByteView source);

} // namespace kvr
