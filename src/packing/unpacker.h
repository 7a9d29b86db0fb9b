#pragma once
// Unpacking containers: the zstd frame of a checked container decompressed into whatever
// buffers the caller hands out, by one function.

#include "base/bytes.h"
#include "base/result.h"
#include "packing/container.h"

#include <cstdint>
#include <span>
#include <string>

namespace kvr {

// Where unpacked bytes go: buffers handed out in order as the output reaches them, each
// filled whole before the next is asked for (the last only as far as the output goes).
class UnpackTarget {
public:
    virtual ~UnpackTarget() = default;
    // The buffer for the output from offset on; an empty one is refused. An error stops the
    // unpacking and is returned as it is.
    virtual Result<std::span<std::uint8_t>> Next(std::uint64_t offset) = 0;
    // The buffer last handed out now holds n bytes of output: all of it, but at the end of the
    // output. An error stops the unpacking and is returned as it is.
    virtual Result<void> Filled(std::size_t n) {
        static_cast<void>(n);
        return {};
    }
    // How much of the output is written, as it grows; false stops the unpacking with
    // ErrorCode::Cancelled.
    virtual bool Progress(std::uint64_t done) {
        static_cast<void>(done);
        return true;
    }
};

// One buffer for all the output asked for.
class IntoBuffer : public UnpackTarget {
public:
    explicit IntoBuffer(std::span<std::uint8_t> buffer) : buffer_(buffer) {}
    Result<std::span<std::uint8_t>> Next(std::uint64_t) override { return buffer_; }

private:
    std::span<std::uint8_t> buffer_;
};

struct UnpackOptions {
    // When not 0, only the first headOnly bytes of output (all of it when fewer): the rest of
    // the frame is neither decompressed nor checked.
    std::size_t headOnly = 0;
    // The target's first buffer holds all of the output: it is filled in one call, the fastest
    // the library offers, and Progress hears only of the end.
    bool inOneCall = false;
};

// Decompresses the frame of a checked container into target: exactly the declared length,
// the frame checked to its end (its checksum included). A damaged frame, or one that gives
// another length, is BadContainer; buffers filled before the damage showed are then of no
// use. Memory is the target's: it grows only as the target hands out buffers.
Result<void> Decompress(const CheckedFrame& frame, UnpackTarget& target,
                        const UnpackOptions& options = {});

// Whether the frame is large enough for the length its header declares: only then may a
// reader set aside room for all of it before it is decompressed.
bool LengthIsPlausible(const CheckedFrame& frame);

// Opens and unpacks packed whole: Decompress into room set aside at once when the frame
// vouches for the length, else grown as the output really arrives, never past the declared
// length. Data packed without a password also unpacks when a password is given.
Result<Bytes> Unpack(ByteView packed, const std::string& password);

} // namespace kvr
