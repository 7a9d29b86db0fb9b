// Opening .ZDC files.

#include "dlfile/download_file.h"

#include "base/visible_text.h"
#include "dlfile/buffers_ahead.h"
#include "dlfile/file_io.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_sections.h"
#include "packing/container.h"
#include "packing/unpacker.h"
#include "project/design_rules.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kvr {

namespace {

// A path in a message: shown visibly, and only its start when it is long.
std::string Quoted(const std::filesystem::path& path) {
    return QuotedValue(path.string());
}

Error Cancelled() {
    return MakeError(ErrorCode::Cancelled, "Stopped at the user's request; nothing was written.");
}

Error Refused(const std::filesystem::path& path, const Error& e) {
    // A shortage of memory says nothing about the file.
    if (e.code == ErrorCode::OutOfMemory)
        return MakeError(e.code, "Cannot open " + Quoted(path) + ": " + e.message);
    return MakeError(e.code == ErrorCode::BadStream ? ErrorCode::BadStream
                                                    : ErrorCode::BadContainer,
                     "The file " + Quoted(path) + " is not a usable download file: " + e.message);
}

// The file's container, the whole of it authenticated; nothing is decompressed yet.
// onRead hears the container's bytes before they are opened.
Result<CheckedFrame> OpenFileContainer(const std::filesystem::path& path,
                                       const std::function<void(ByteView)>& onRead = {}) {
    auto bytes = ReadNonEmptyFile(path);
    if (!bytes)
        return bytes.error();
    if (onRead)
        onRead(*bytes);
    auto checked = OpenContainer(std::move(bytes).value(), DownloadPassword());
    if (!checked)
        return Refused(path, checked.error());
    return checked;
}

// A stream whose header cannot be right is refused from its first bytes, before the rest
// is unpacked.
Result<void> CheckStreamHead(ByteView head, std::uint64_t length) {
    auto layout = ReadStreamLayout(head, length);
    if (!layout)
        return layout.error();
    return {};
}

Result<Bytes> Unpack(const std::filesystem::path& path, const CheckedFrame& checked,
                     const UnpackedSoFar& onUnpacked, std::optional<BuffersAhead>* room = nullptr) {
    DecompressOptions options;
    if (room != nullptr && *room)
        options.room = [room] {
            BuffersAhead& buffers = **room;
            return buffers.Wait(0) ? buffers.Take(0) : Bytes();
        };
    options.headSize = layout::kHeaderSizeF;
    options.checkHead = CheckStreamHead;
    if (onUnpacked) {
        const auto length = static_cast<std::size_t>(checked.length);
        options.onProgress = [&onUnpacked, length](ByteView soFar) { onUnpacked(soFar, length); };
    }
    auto unpacked = Decompress(checked, options);
    if (!unpacked)
        return Refused(path, unpacked.error());
    return unpacked;
}

Result<StreamParts> UnpackParts(const std::filesystem::path& path, const CheckedFrame& checked,
                                const StreamLayout& layout, const ProgressFn& progress) {
    // Later sections are set aside on another core while earlier ones are unpacked, from
    // the moment the frame has shown that it is one whole frame of the declared length.
    std::vector<std::size_t> sizes{layout.commSettingsPos + kCommSettingsSize};
    for (const StreamSection& s : layout.sections)
        sizes.push_back(s.length());
    std::optional<BuffersAhead> ahead;
    const double length = static_cast<double>(checked.length);
    auto unpacked = DecompressInto(
        checked, kStreamSectionCount + 1,
        [&](std::size_t i) -> Result<std::span<std::uint8_t>> {
            if (!ahead)
                ahead.emplace(std::move(sizes));
            if (auto room = ahead->Wait(i))
                return *room;
            return MakeError(ErrorCode::OutOfMemory,
                             "Not enough memory to open " + Quoted(path) + ".");
        },
        [&](std::size_t done) {
            return ReportProgress(progress, ProgressStep::Unpacking,
                                  length > 0 ? static_cast<double>(done) / length : 1.0);
        });
    if (!unpacked) {
        if (unpacked.error().code == ErrorCode::Cancelled)
            return Cancelled();
        if (unpacked.error().code == ErrorCode::OutOfMemory)
            return unpacked.error();
        return Refused(path, unpacked.error());
    }
    StreamParts parts;
    parts.layout = layout;
    parts.prefix = ahead->Take(0);
    for (std::size_t i = 0; i < kStreamSectionCount; ++i)
        parts.contents[i] = ahead->Take(i + 1);
    return parts;
}

// A stream unpacked whole, cut as UnpackParts cuts it.
StreamParts CutIntoParts(const Bytes& stream, const StreamLayout& layout) {
    StreamParts parts;
    parts.layout = layout;
    const auto at = [&](std::size_t offset) {
        return stream.begin() + static_cast<std::ptrdiff_t>(offset);
    };
    parts.prefix.assign(stream.begin(), at(layout.sections[0].start));
    for (std::size_t i = 0; i < kStreamSectionCount; ++i)
        parts.contents[i].assign(at(layout.sections[i].start), at(layout.sections[i].end));
    return parts;
}

} // namespace

Result<Bytes> ReadDownloadFile(const std::filesystem::path& path, const UnpackedSoFar& onUnpacked) {
    // The room for the stream is set aside on another core while the container is opened.
    std::optional<BuffersAhead> room;
    auto checked = OpenFileContainer(path, [&](ByteView packed) {
        if (auto length = ReservableUnpackedLength(packed))
            room.emplace(std::vector<std::size_t>{static_cast<std::size_t>(*length)});
    });
    if (!checked)
        return checked.error();
    return Unpack(path, *checked, onUnpacked, &room);
}

Result<void> ReadDownloadFileInSlices(const std::filesystem::path& path, const StreamHeadFn& onHead,
                                      const SliceRoom& room, const SliceTaker& onSlice) {
    auto checked = OpenFileContainer(path);
    if (!checked)
        return checked.error();
    const std::uint64_t length = checked->length;
    // The head is the first slice, in a buffer of its own: the frame is checked whole
    // before a byte is unpacked, and the header before the rest is.
    Bytes head(static_cast<std::size_t>(std::min<std::uint64_t>(length, layout::kHeaderSizeF)));
    bool headOut = false;
    std::optional<Error> theirs;
    const auto passOn = [&](Error e) {
        theirs = e;
        return e;
    };
    const auto takeHead = [&](ByteView bytes) -> Result<void> {
        headOut = true;
        auto layout = ReadStreamLayout(bytes, length);
        if (!layout)
            return layout.error();
        head.resize(bytes.size());
        if (auto taken = onHead(StreamHead{std::move(head), *layout, LengthIsPlausible(*checked)});
            !taken)
            return passOn(taken.error());
        return {};
    };
    auto done = DecompressInSlices(
        *checked, {},
        [&]() -> Result<std::span<std::uint8_t>> {
            if (!headOut)
                return std::span(head);
            auto given = room();
            if (!given)
                return passOn(given.error());
            return given;
        },
        [&](ByteView slice) -> Result<void> {
            if (!headOut)
                return takeHead(slice);
            if (auto taken = onSlice(slice); !taken)
                return passOn(taken.error());
            return {};
        });
    if (theirs)
        return *theirs;
    if (done && !headOut)
        done = takeHead(ByteView()); // an empty stream: nothing came out to judge
    if (theirs)
        return *theirs;
    if (!done)
        return Refused(path, done.error());
    return {};
}

Result<StreamParts> ReadDownloadFileParts(const std::filesystem::path& path,
                                          const ProgressFn& progress) {
    auto checked = OpenFileContainer(path);
    if (!checked)
        return checked.error();
    auto head = DecompressHead(*checked, layout::kHeaderSizeF);
    if (!head)
        return Refused(path, head.error());
    auto layout = ReadStreamLayout(*head, checked->length);
    if (!layout)
        return Refused(path, layout.error());
    if (LengthIsPlausible(*checked)) {
        auto parts = UnpackParts(path, *checked, *layout, progress);
        if (parts)
            parts->head = std::move(head).value();
        return parts;
    }
    // A length the frame cannot vouch for is unpacked as it really grows.
    bool stop = false;
    auto stream = Unpack(path, *checked, [&](ByteView soFar, std::size_t length) {
        if (!stop && length > 0)
            stop = !ReportProgress(progress, ProgressStep::Unpacking,
                                   static_cast<double>(soFar.size()) / static_cast<double>(length));
    });
    if (stop)
        return Cancelled();
    if (!stream)
        return stream.error();
    StreamParts parts = CutIntoParts(*stream, *layout);
    parts.head = std::move(head).value();
    return parts;
}

Result<void> OpenDownloadFile(const std::filesystem::path& path, clsProject& project,
                              const ProgressFn& progress) {
    if (!ReportProgress(progress, ProgressStep::Reading, 0))
        return Cancelled();
    auto parts = ReadDownloadFileParts(path, progress);
    if (!parts)
        return parts.error();
    if (!ReportProgress(progress, ProgressStep::Decoding, 0))
        return Cancelled();
    project.Reset();
    // Relative names the file holds start at its own folder, wherever it was opened from.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    project.NamesFolder = (ec ? path : absolute).parent_path();
    auto loaded = LoadStreamParts(project, parts->head, parts->prefix, std::move(parts->contents));
    ReportProgress(progress, ProgressStep::Decoding, 1);
    return loaded;
}

} // namespace kvr
