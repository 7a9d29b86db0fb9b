#pragma once
// Packing: bytes compressed into a zstd frame on several threads and closed into a
// container, sealed when a password is given. Same bytes and password, same container.

#include "base/bytes.h"
#include "base/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kvr {

// zstd level of every container.
inline constexpr int kPackLevel = 3;
// Size of each multi-threaded compression job: small jobs keep the memory of a make low
// (the default jobs of level 3 hold tens of MiB per worker). Part of what makes the
// packed bytes reproducible.
inline constexpr int kPackJobSize = 2 << 20;

// Compression threads of a packer: the machine's cores, 1 to 8. The packed bytes are the
// same for any count of one or more.
int PackWorkers();

// Packs containers one after another, each from pieces handed over as they are made, so
// that later pieces can be made while earlier ones are compressed. Each container is the
// same whatever the pieces, for the same bytes one after another. The memory a container
// is made in, and the compressor's threads and buffers, stay from one container to the
// next: a batch of many files costs no fresh memory per file. The compressor is the
// calling thread's, so a thread packs one container at a time.
class Packer {
public:
    // An empty password packs without protection.
    explicit Packer(std::string password, int workers = PackWorkers());
    ~Packer();
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;

    // Starts a container of length bytes, the sum of all its pieces; an unfinished one is
    // dropped. TooLarge above kMaxUnpackedSize.
    Result<void> Start(std::uint64_t length);
    // The next piece. More than the length announced is refused.
    Result<void> Add(ByteView piece);
    // The container; fails unless exactly the length announced was added. It lies in
    // memory the packer keeps, from a 2 MiB boundary (as a file written straight to disk
    // needs), and stays valid until the next Start.
    Result<ByteView> Finish();

    // Start, Add of each piece and Finish: the container of the pieces one after another.
    Result<ByteView> PackPieces(std::span<const ByteView> pieces);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The container of data, packed whole by a Packer of its own.
Result<Bytes> Pack(ByteView data, const std::string& password, int workers = PackWorkers());

} // namespace kvr
