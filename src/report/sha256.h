#pragma once
// SHA-256 as lower-case hex: section hashes and the content ID of an inner stream.

#include "base/bytes.h"
#include "dlfile/content_hasher.h"
#include "dlfile/stream_sections.h"
#include "report/stream_follower.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace kvr {

// The content ID and every section's hash of an inner stream whose bytes pass by in order,
// in pieces of any size.
class StreamDigest {
public:
    // Sections marked in leftOut are not hashed here: their hashes are the caller's.
    explicit StreamDigest(std::array<bool, kStreamSectionCount> leftOut = {});
    ~StreamDigest();
    StreamDigest(const StreamDigest&) = delete;
    StreamDigest& operator=(const StreamDigest&) = delete;

    void AddToContent(ByteView bytes);
    // bytes are those at [at, at + bytes.size()) of the stream that layout describes.
    void AddToSections(const StreamLayout& layout, std::size_t at, ByteView bytes);
    void Add(const StreamLayout& layout, std::size_t at, ByteView bytes) {
        AddToContent(bytes);
        AddToSections(layout, at, bytes);
    }
    // Each ends its hash: call once, when every byte has passed.
    std::string ContentId();
    // Empty for the sections left out.
    std::array<std::string, kStreamSectionCount> SectionHashes();

private:
    struct Contexts;
    std::array<bool, kStreamSectionCount> leftOut_;
    std::unique_ptr<Contexts> contexts_;
};

// The content ID and every section's hash of a stream, taken on helper threads while the
// stream is still being unpacked: Follow is called with the stream so far (its bytes stay
// where they are as it grows; an empty view says they are about to go away), Finish once
// it is whole. The stream's bytes must outlive the hasher or its Finish.
class StreamHasher {
public:
    StreamHasher();
    ~StreamHasher();
    StreamHasher(const StreamHasher&) = delete;
    StreamHasher& operator=(const StreamHasher&) = delete;

    void Follow(ByteView soFar, std::size_t length);
    // Waits for the hashes of the whole stream and its sections as layout places them.
    // Sections are hashed from the layout the header gives; a section the helpers could
    // not place is hashed here.
    void Finish(ByteView stream, const StreamLayout& layout);
    // Stops the helpers without results (the stream did not open).
    void Abandon();

    const std::string& ContentId() const { return contentId_; }
    const std::array<std::string, kStreamSectionCount>& SectionHashes() const {
        return sectionHashes_;
    }

private:
    std::size_t HashContent(std::size_t from, std::size_t to);
    std::size_t HashSections(std::size_t from, std::size_t to);

    struct Contexts;
    const std::uint8_t* base_ = nullptr;
    std::size_t length_ = 0;
    std::unique_ptr<Contexts> contexts_;
    std::unique_ptr<StreamFollower> content_, sections_;
    std::string contentId_;
    std::array<std::string, kStreamSectionCount> sectionHashes_{};
};

} // namespace kvr
