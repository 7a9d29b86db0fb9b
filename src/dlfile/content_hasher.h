#pragma once
// SHA-256 of an inner stream: its content ID and each section's hash, the one place both
// are taken.

#include "base/bytes.h"
#include "dlfile/stream_sections.h"

#include <array>
#include <memory>
#include <string>

namespace kvr {

// SHA-256 taken piece by piece. A copy goes on from where the original stands, so a part
// many hashes share is hashed once.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256& other);
    Sha256& operator=(const Sha256&) = delete;

    void Add(ByteView bytes);
    // Lower-case hex of what was added so far; adding may go on.
    std::string HexDigest() const;

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

std::string Sha256Hex(ByteView bytes);

// What a download file's inner stream is known by.
struct StreamDigests {
    std::string contentId;                                 // SHA-256 of the whole stream
    std::array<std::string, kStreamSectionCount> sections; // in layout order
};

// The digests of a stream whose bytes are added in order, in pieces of any size. Sections
// are placed by the layout, the last running to the stream's end: a copy taken before the
// last section can go on with another one, as the units of a batch do.
class ContentHasher {
public:
    explicit ContentHasher(const StreamLayout& layout);

    void Add(ByteView bytes);
    std::size_t Added() const { return at_; }
    // Add in two halves, for a caller that hashes the content and the sections on two
    // threads: bytes are those at [at, at + bytes.size()) of the stream, each half in order.
    void AddToContent(ByteView bytes) { content_.Add(bytes); }
    void AddToSections(std::size_t at, ByteView bytes);
    // The digests of what was added so far; adding may go on.
    StreamDigests Digests() const;

private:
    StreamLayout layout_;
    std::size_t at_ = 0;
    Sha256 content_;
    std::array<Sha256, kStreamSectionCount> sections_;
};

} // namespace kvr
