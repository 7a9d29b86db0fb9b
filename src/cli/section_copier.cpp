#include "section_copier.h"

#include "dlfile/file_io.h"
#include "dlfile/stream_layout.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace kvr::cli {

namespace {

bool SamePlaces(const StreamLayout& a, const StreamLayout& b) {
    for (std::size_t i = 0; i < kStreamSectionCount; ++i)
        if (a.sections[i].start != b.sections[i].start || a.sections[i].end != b.sections[i].end)
            return false;
    return true;
}

} // namespace

SectionCopier::~SectionCopier() {
    Abandon();
}

std::size_t SectionCopier::Copy(std::size_t from, std::size_t to) {
    if (!layout_) {
        // The header places the sections; until it is there, nothing is taken.
        if (to < std::min(length_, layout::kHeaderSizeF))
            return from;
        auto placed = ReadStreamLayout(ByteView(base_, to), length_);
        if (!placed)
            return length_; // the stream will be refused; Finish copies what it must
        layout_ = *placed;
        try {
            for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
                // Filled as the stream comes, so each page is touched once.
                copies_[i].reserve(layout_->sections[i].length());
                AdviseHugePages(copies_[i].data(), copies_[i].capacity());
            }
        } catch (const std::bad_alloc&) {
            layout_.reset();
            return length_; // Finish copies what it can
        }
    }
    for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
        const StreamSection& s = layout_->sections[i];
        const std::size_t a = std::max(from, s.start), b = std::min(to, s.end);
        if (a < b)
            copies_[i].insert(copies_[i].end(), base_ + a, base_ + b);
    }
    return to;
}

void SectionCopier::Follow(ByteView soFar, std::size_t length) {
    if (soFar.data() == nullptr) {
        Abandon(); // the bytes go away: the helper stops before they do
        return;
    }
    if (!follower_) {
        if (base_ != nullptr)
            return; // no helper thread to be had: Finish copies everything
        base_ = soFar.data();
        length_ = length;
        try {
            follower_ = std::make_unique<StreamFollower>(
                [this](std::size_t from, std::size_t to) { return Copy(from, to); });
        } catch (const std::system_error&) {
            return;
        }
    }
    if (soFar.data() != base_)
        return; // moved: cannot happen with a result that is set aside whole
    follower_->Publish(soFar.size(), false);
}

SectionCopies SectionCopier::Finish(ByteView stream, const StreamLayout& layout) {
    const bool followed = follower_ && stream.data() == base_ && stream.size() == length_;
    if (followed) {
        follower_->Publish(stream.size(), true);
        follower_->Join();
    }
    follower_.reset();
    const bool placed = followed && layout_ && SamePlaces(*layout_, layout);
    SectionCopies copies;
    for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
        const StreamSection& s = layout.sections[i];
        if (placed && copies_[i].size() == s.length())
            copies[i] = std::move(copies_[i]);
        else
            copies[i].assign(stream.begin() + static_cast<std::ptrdiff_t>(s.start),
                             stream.begin() + static_cast<std::ptrdiff_t>(s.end));
    }
    return copies;
}

void SectionCopier::Abandon() {
    if (follower_)
        follower_->Stop();
    follower_.reset();
}

} // namespace kvr::cli
