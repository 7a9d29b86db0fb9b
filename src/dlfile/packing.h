#pragma once
// The packed container: zstd, optionally sealed with a password (XChaCha20-Poly1305,
// Argon2id key), deterministic for the same bytes and password. Format in docs/format.md.

#include "base/bytes.h"
#include "base/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kvr {

// Unpacked size above which a container is refused.
inline constexpr std::uint64_t kMaxUnpackedSize = 1ull << 31;

// The download password: $ZDC_PASSWORD, else the built-in default. Never print it.
std::string DownloadPassword();
// True when $ZDC_PASSWORD gives the download password.
bool DownloadPasswordFromEnvironment();

// Why packed bytes do not open when the password does not fit, for callers that say what to
// do about it.
inline constexpr std::string_view kNoPasswordGivenText =
    "The packed data is protected by a password and none was given.";
inline constexpr std::string_view kWrongPasswordText =
    "The packed data cannot be opened: wrong password, or the data is damaged.";

// zstd level of every container.
inline constexpr int kPackLevel = 3;
// Size of each multi-threaded compression job: small jobs keep the memory of a make low
// (the default jobs of level 3 hold tens of MiB per worker). Part of what makes the
// packed bytes reproducible.
inline constexpr int kPackJobSize = 2 << 20;

// Compression threads used by Pack: the machine's cores, 1 to 8. The packed bytes are the
// same for any count of one or more.
int PackWorkers();

// Packs with the password; an empty password packs without protection.
Result<Bytes> Pack(ByteView data, const std::string& password);
Result<Bytes> Pack(ByteView data, const std::string& password, int workers);
// Unpacks; data packed without a password also unpacks when a password is given.
Result<Bytes> Unpack(ByteView packed, const std::string& password);

// Packs bytes handed over piece by piece, so that the pieces can be made while earlier
// ones are compressed. Gives exactly the bytes Pack gives for their concatenation.
class StreamPacker {
public:
    // length: the sum of all pieces, known before the first.
    StreamPacker(std::uint64_t length, std::string password, int workers = PackWorkers());
    ~StreamPacker();
    StreamPacker(const StreamPacker&) = delete;
    StreamPacker& operator=(const StreamPacker&) = delete;

    Result<void> Add(ByteView piece);
    // The container; fails unless exactly length bytes were added.
    Result<Bytes> Finish();
    // The same without a copy: in memory the packer keeps, on a 4096-byte boundary (as a
    // file written straight to disk needs), valid while the packer lives.
    Result<ByteView> FinishInPlace();

private:
    friend class RepeatedPacker;
    struct State;
    std::unique_ptr<State> state_;
};

// Packs one container after another into memory it keeps, as a batch of many files
// does: no fresh memory per container, and the compressor's threads and buffers stay.
// Each container is exactly what Pack gives for the concatenation of its pieces.
class RepeatedPacker {
public:
    RepeatedPacker(std::string password, int workers);
    ~RepeatedPacker();
    RepeatedPacker(const RepeatedPacker&) = delete;
    RepeatedPacker& operator=(const RepeatedPacker&) = delete;

    // The container of the pieces one after another; valid until the next call. It
    // starts on a 2 MiB boundary.
    Result<ByteView> Pack(std::span<const ByteView> pieces);

private:
    struct ContainerBuffer;
    std::string password_;
    int workers_;
    std::unique_ptr<ContainerBuffer> room_;
};

// A container whose header holds and, when sealed, whose tag has been checked and whose
// frame has been decrypted: nothing of it is decompressed yet.
struct CheckedFrame {
    Bytes storage;            // holds the frame
    std::size_t offset = 0;   // where the frame starts in storage
    std::size_t size = 0;     // the frame's length
    std::uint64_t length = 0; // the unpacked length the header declares
    ByteView Frame() const { return ByteView(storage).subspan(offset, size); }
};

// Checks the header, the key parameters and the tag, and decrypts in place. Data packed
// without a password also opens when a password is given.
Result<CheckedFrame> OpenContainer(Bytes packed, const std::string& password);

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

// The wrappers the design commands and the writer use.
Result<Bytes> PackStream(ByteView stream); // with DownloadPassword()
// Unpacks with DownloadPassword(); with split, the first 4 bytes go to prefix and the
// rest is returned (fewer than 4 unpacked bytes with split is BadInput).
Result<Bytes> UnpackFile(ByteView source, std::uint8_t* prefix4, bool split);
// Unpacks without a password.
Result<Bytes> UnpackPlain(ByteView source);

// CRC-32 (IEEE 802.3) of the bytes.
std::uint32_t Checksum(ByteView bytes);
std::uint32_t HeaderChecksum(ByteView header);

} // namespace kvr
