#include "support/whole_stream.h"

#include "dlfile/file_maker.h"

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

} // namespace kvr::test
