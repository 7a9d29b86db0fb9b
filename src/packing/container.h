#pragma once
// The packed container: a small header, then a zstd frame, sealed with a password
// (XChaCha20-Poly1305, Argon2id key) or left plain. Deterministic for the same bytes and
// password. Format in docs/format.md.

#include "base/bytes.h"
#include "base/result.h"

#include <cstdint>
#include <memory>
#include <optional>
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

// What a new container adds around its frame: the header before it, and after it the tag
// of a sealed one.
std::size_t ContainerHeaderSize(bool sealed);
std::size_t ContainerTrailerSize(bool sealed);

// A sealed container's salt and nonce come from its frame: this takes the frame's digest
// as the frame's bytes are written, in order.
class FrameDigest {
public:
    FrameDigest();
    ~FrameDigest();
    FrameDigest(const FrameDigest&) = delete;
    FrameDigest& operator=(const FrameDigest&) = delete;

    // Forgets what was added, for the next frame.
    void Restart();
    void Add(ByteView frameBytes);

private:
    friend Result<std::size_t> CloseContainer(std::uint8_t*, std::uint64_t, std::size_t,
                                              const std::string&, FrameDigest&);
    struct State;
    std::unique_ptr<State> state_;
};

// Completes a container whose frame of frameSize bytes, for length unpacked bytes, follows
// room left for its header at container: writes the header and, with a password, encrypts
// the frame in place and writes the tag after it (room for ContainerTrailerSize bytes must
// be there). digest must have seen the whole frame when sealing. Returns the container's
// size.
Result<std::size_t> CloseContainer(std::uint8_t* container, std::uint64_t length,
                                   std::size_t frameSize, const std::string& password,
                                   FrameDigest& digest);

} // namespace kvr
