#pragma once
// Copies of every section of a stream, made on a helper thread while the stream is still
// being unpacked, for checks that need each section as a buffer of its own.

#include "base/bytes.h"
#include "dlfile/stream_sections.h"
#include "stream_follower.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

namespace kvr::cli {

using SectionCopies = std::array<Bytes, kStreamSectionCount>;

// Follow as StreamHasher's. The stream's bytes must outlive the copier or its Finish.
class SectionCopier {
public:
    SectionCopier() = default;
    ~SectionCopier();
    SectionCopier(const SectionCopier&) = delete;
    SectionCopier& operator=(const SectionCopier&) = delete;

    void Follow(ByteView soFar, std::size_t length);
    // The copies of the sections as layout places them; a section the helper could not
    // place is copied here.
    SectionCopies Finish(ByteView stream, const StreamLayout& layout);
    // Stops the helper without results (the stream did not open).
    void Abandon();

private:
    std::size_t Copy(std::size_t from, std::size_t to);

    const std::uint8_t* base_ = nullptr;
    std::size_t length_ = 0;
    std::optional<StreamLayout> layout_; // as the helper found it
    SectionCopies copies_;
    std::unique_ptr<StreamFollower> follower_;
};

} // namespace kvr::cli
