// Reading .ZDC files.

#include "dlfile/file_reader.h"

#include "base/visible_text.h"
#include "dlfile/buffers_ahead.h"
#include "dlfile/file_io.h"
#include "dlfile/stream_follower.h"
#include "dlfile/stream_layout.h"
#include "packing/container.h"
#include "packing/unpacker.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace kvr {

bool KeepFieldSections::KeepsSection(std::size_t index) const {
    return index < kStreamSectionCount && ReadForFields(kStreamSections[index].id);
}

namespace {

Error Refused(const std::string& name, const Error& e) {
    // A shortage of memory says nothing about the file.
    if (e.code == ErrorCode::OutOfMemory)
        return MakeError(e.code, "Cannot open " + QuotedValue(name) + ": " + e.message);
    return MakeError(
        e.code == ErrorCode::BadStream ? ErrorCode::BadStream : ErrorCode::BadContainer,
        "The file " + QuotedValue(name) + " is not a usable download file: " + e.message);
}

// Slices of about a zstd block: the hashing threads still find each in the cache, and enough of
// them that the unpacking seldom waits for a free one.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kSlotSize = 128u << 10;
// Below this length a stream is unpacked, hashed and kept in the calling thread alone: a
// helper thread would cost more than it saves.
constexpr std::size_t kHelpersFrom = 1u << 20;

// Part 0 is everything before the first section, part i + 1 section i.
constexpr std::size_t kPartCount = kStreamSectionCount + 1;

// The stream as the decompressor fills it, in pieces: a kept part whole, in a buffer made
// ahead on another core, when the frame vouches for the length; everything else through a
// ring of slices, a kept part copied out as its slices fill, so that memory only grows with
// what the frame really gives. When the digests are wanted, two helper threads hash behind
// the decompressor, one the content ID and one the sections.
class Unpacking : public UnpackTarget {
public:
    Unpacking(const StreamLayout& layout, const std::array<bool, kPartCount>& keep, bool vouched,
              bool hash, const std::string& name, const ProgressFn& progress)
        : name_(name), progress_(progress), hasher_(layout) {
        std::vector<std::size_t> wholeSizes;
        std::size_t offset = 0;
        for (std::size_t p = 0; p < kPartCount; ++p) {
            const std::size_t end = p == 0 ? layout.sections[0].start : layout.sections[p - 1].end;
            const std::size_t length = end - offset;
            if (keep[p] && vouched) {
                if (length > 0) {
                    pieces_.push_back({offset, length, p, true, wholeSizes.size()});
                    wholeSizes.push_back(length);
                }
            } else {
                for (std::size_t at = 0; at < length; at += kSlotSize)
                    pieces_.push_back({offset + at, std::min(kSlotSize, length - at), p, false, 0});
            }
            keep_[p] = keep[p];
            offset = end;
        }
        length_ = offset;
        // Only what passes through slices needs the ring; it is written before it is read.
        if (std::any_of(pieces_.begin(), pieces_.end(), [](const Slice& p) { return !p.whole; }))
            ring_ = std::make_unique_for_overwrite<std::uint8_t[]>(kSlots * kSlotSize);
        const bool helpers = length_ >= kHelpersFrom;
        if (!wholeSizes.empty())
            ahead_.emplace(std::move(wholeSizes), helpers);
        if (!hash)
            return;
        content_ = std::make_unique<StreamFollower>(
            [this](std::size_t from, std::size_t to) { Hash(contentAt_, from, to, true); },
            helpers);
        sections_ = std::make_unique<StreamFollower>(
            [this](std::size_t from, std::size_t to) { Hash(sectionsAt_, from, to, false); },
            helpers);
    }

    ~Unpacking() override {
        // The helpers read the pieces: they stop before any of them goes away.
        content_.reset();
        sections_.reset();
    }

    // The next piece to fill, once the one before is full.
    Result<std::span<std::uint8_t>> Next(std::uint64_t offset) override {
        const std::size_t i = next_++;
        if (i >= pieces_.size() || pieces_[i].offset != offset)
            return MakeError(ErrorCode::InvalidArgument, "The stream does not fit its parts.");
        if (i > 0)
            if (auto kept = KeepFilled(i - 1); !kept)
                return kept.error();
        Slice& piece = pieces_[i];
        if (piece.whole) {
            auto room = ahead_->Wait(piece.buffer);
            if (!room)
                return MakeError(ErrorCode::OutOfMemory,
                                 "Not enough memory to open " + QuotedValue(name_) + ".");
            piece.data = room->data();
        } else {
            // The slot comes round again once both helpers are past what it held last.
            const std::size_t slot = nextSlot_++ % kSlots;
            if (content_) {
                content_->WaitUntilDone(slotEnds_[slot]);
                sections_->WaitUntilDone(slotEnds_[slot]);
            }
            slotEnds_[slot] = piece.offset + piece.size;
            piece.data = ring_.get() + slot * kSlotSize;
        }
        return std::span<std::uint8_t>(piece.data, piece.size);
    }

    bool Progress(std::uint64_t done) override {
        if (content_) {
            content_->Publish(static_cast<std::size_t>(done));
            sections_->Publish(static_cast<std::size_t>(done));
        }
        return ReportProgress(progress_, ProgressStep::Unpacking,
                              length_ > 0 ? static_cast<double>(done) / static_cast<double>(length_)
                                          : 1.0);
    }

    // Everything is unpacked: the kept parts and the digests.
    Result<void> Finish(StreamParts& parts, StreamDigests& digests) {
        if (!pieces_.empty())
            if (auto kept = KeepFilled(pieces_.size() - 1); !kept)
                return kept;
        if (content_) {
            content_->Publish(length_, true);
            sections_->Publish(length_, true);
            content_->Finish();
            sections_->Finish();
            digests = hasher_.Digests();
        }
        for (const Slice& piece : pieces_)
            if (piece.whole)
                kept_[piece.part] = ahead_->Take(piece.buffer);
        parts.prefix = std::move(kept_[0]);
        for (std::size_t i = 0; i < kStreamSectionCount; ++i)
            parts.sections[i] = std::move(kept_[i + 1]);
        return {};
    }

private:
    struct Slice {
        std::size_t offset = 0; // in the stream
        std::size_t size = 0;
        std::size_t part = 0;
        bool whole = false;     // a kept part in a buffer of its own
        std::size_t buffer = 0; // which of the buffers made ahead, when whole
        std::uint8_t* data = nullptr;
    };

    // A slice of a kept part is copied out once it is full.
    Result<void> KeepFilled(std::size_t i) {
        const Slice& piece = pieces_[i];
        if (piece.whole || !keep_[piece.part])
            return {};
        try {
            kept_[piece.part].insert(kept_[piece.part].end(), piece.data, piece.data + piece.size);
        } catch (const std::bad_alloc&) {
            return MakeError(ErrorCode::OutOfMemory, "Not enough memory to unpack the data.");
        }
        return {};
    }

    // Hashes [from, to) of the stream; at is the helper's own place in the pieces.
    void Hash(std::size_t& at, std::size_t from, std::size_t to, bool content) {
        while (from < to) {
            while (pieces_[at].offset + pieces_[at].size <= from)
                ++at;
            const Slice& piece = pieces_[at];
            const std::size_t n = std::min(to, piece.offset + piece.size) - from;
            const ByteView bytes(piece.data + (from - piece.offset), n);
            if (content)
                hasher_.AddToContent(bytes);
            else
                hasher_.AddToSections(from, bytes);
            from += n;
        }
    }

    const std::string& name_;
    const ProgressFn& progress_;
    std::vector<Slice> pieces_;
    std::size_t next_ = 0;
    std::array<bool, kPartCount> keep_{};
    std::array<Bytes, kPartCount> kept_;
    std::size_t length_ = 0;
    std::unique_ptr<std::uint8_t[]> ring_;
    std::array<std::size_t, kSlots> slotEnds_{};
    std::size_t nextSlot_ = 0;
    std::optional<BuffersAhead> ahead_;
    ContentHasher hasher_;
    std::size_t contentAt_ = 0, sectionsAt_ = 0;
    // Declared last: they stop first.
    std::unique_ptr<StreamFollower> content_, sections_;
};

Result<FileReading> ReadContainer(Bytes packed, const std::string& name, StreamSink& sink,
                                  const ProgressFn& progress) {
    FileReading reading;
    reading.fileSize = packed.size();
    if (auto taken = sink.TakeContainer(packed); !taken)
        return taken.error();
    auto checked = OpenContainer(std::move(packed), DownloadPassword());
    if (!checked)
        return Refused(name, checked.error());
    // A stream whose header cannot be right is refused from its first bytes, before the rest
    // is unpacked.
    Bytes head(
        static_cast<std::size_t>(std::min<std::uint64_t>(checked->length, layout::kHeaderSizeF)));
    IntoBuffer headTarget(head);
    if (auto unpacked = Decompress(*checked, headTarget, {.headOnly = layout::kHeaderSizeF});
        !unpacked)
        return Refused(name, unpacked.error());
    auto layout = ReadStreamLayout(head, checked->length);
    if (!layout)
        return Refused(name, layout.error());
    reading.parts.head = std::move(head);
    reading.parts.layout = *layout;

    std::array<bool, kPartCount> keep{};
    keep[0] = true;
    for (std::size_t i = 0; i < kStreamSectionCount; ++i)
        keep[i + 1] = sink.KeepsSection(i);
    std::optional<Unpacking> unpacking;
    try {
        unpacking.emplace(*layout, keep, LengthIsPlausible(*checked), sink.WantsDigests(), name,
                          progress);
    } catch (const std::bad_alloc&) {
        return MakeError(ErrorCode::OutOfMemory,
                         "Not enough memory to open " + QuotedValue(name) + ".");
    }
    auto unpacked = Decompress(*checked, *unpacking);
    if (unpacked)
        unpacked = unpacking->Finish(reading.parts, reading.digests);
    if (!unpacked) {
        if (unpacked.error().code == ErrorCode::Cancelled)
            return StoppedByTheUser();
        if (unpacked.error().code == ErrorCode::OutOfMemory)
            return unpacked.error();
        return Refused(name, unpacked.error());
    }
    return reading;
}

} // namespace

Result<FileReading> ReadDownloadFile(const std::filesystem::path& path, StreamSink& sink,
                                     const ProgressFn& progress) {
    if (!ReportProgress(progress, ProgressStep::Reading, 0))
        return StoppedByTheUser();
    auto packed = ReadNonEmptyFile(path);
    if (!packed)
        return packed.error();
    return ReadContainer(std::move(packed).value(), path.string(), sink, progress);
}

} // namespace kvr
