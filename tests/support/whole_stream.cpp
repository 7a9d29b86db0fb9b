#include "support/whole_stream.h"

#include "dlfile/file_maker.h"
#include "dlfile/file_reader.h"
#include "dlfile/stream_sections.h"

namespace kvr::test {

namespace {

// A feed's two ends that collect the stream: room for all of it set aside at the start, then
// each piece appended.
std::function<Result<void>(std::uint64_t)> Reserve(Bytes& stream) {
    return [&stream](std::uint64_t length) -> Result<void> {
        stream.reserve(static_cast<std::size_t>(length));
        return {};
    };
}

std::function<Result<void>(ByteView)> Append(Bytes& stream) {
    return [&stream](ByteView piece) -> Result<void> {
        stream.insert(stream.end(), piece.begin(), piece.end());
        return {};
    };
}

} // namespace

Result<WholeStream> BuildWholeStream(const clsProject& project, const DataFolders& dataFolders) {
    WholeStream whole;
    StreamFeed feed;
    feed.begin = Reserve(whole.stream);
    feed.piece = Append(whole.stream);
    feed.evenWithoutInputs = true;
    auto built = BuildStream(project, dataFolders, feed);
    if (!built)
        return built.error();
    static_cast<BuildOutcome&>(whole) = std::move(built).value();
    return whole;
}

Result<Bytes> MakeFileAndStream(const clsProject& project, const DataFolders& dataFolders,
                                const std::filesystem::path& target, const ProgressFn& progress) {
    Bytes stream;
    StreamTap tap;
    tap.begin = Reserve(stream);
    tap.piece = Append(stream);
    auto made = MakeDownloadFile(project, dataFolders, target, progress, tap);
    if (!made)
        return made.error();
    return stream;
}

Result<Bytes> ReadWholeStream(const std::filesystem::path& path) {
    KeepEverySection sink;
    auto reading = ReadDownloadFile(path, sink);
    if (!reading)
        return reading.error();
    Bytes stream = std::move(reading->parts.prefix);
    for (const Bytes& section : reading->parts.sections)
        stream.insert(stream.end(), section.begin(), section.end());
    return stream;
}

Result<StreamParts> CutIntoParts(ByteView stream) {
    auto layout = ReadStreamLayout(stream, stream.size(), ChecksumRule::Require);
    if (!layout)
        return layout.error();
    StreamParts parts;
    parts.layout = *layout;
    parts.head.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                           stream.size(), std::size_t{1900})));
    parts.prefix.assign(stream.begin(),
                        stream.begin() + static_cast<std::ptrdiff_t>(layout->sections[0].start));
    for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
        const StreamSection& s = layout->sections[i];
        parts.sections[i].assign(stream.begin() + static_cast<std::ptrdiff_t>(s.start),
                                 stream.begin() + static_cast<std::ptrdiff_t>(s.end));
    }
    return parts;
}

Result<void> DecodeWholeStream(clsProject& project, ByteView stream, DecodeScope scope) {
    auto parts = CutIntoParts(stream);
    if (!parts)
        return parts.error();
    return DecodeStream(project, *parts, scope);
}

} // namespace kvr::test
