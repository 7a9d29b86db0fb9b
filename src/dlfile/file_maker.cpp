// Making .ZDC files.

#include "dlfile/file_maker.h"

#include "dlfile/file_io.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "project/design_rules.h"

namespace kvr {

namespace {

// The build of a make and every refusal of it, the stream handed to feed.
Result<BuildOutcome> BuildForMake(const clsProject& project, const DataFolders& dataFolders,
                                  const StreamFeed& feed) {
    if (auto rule = CheckForcedEthernetFavorites(project); !rule)
        return rule.error();
    auto built = BuildStream(project, dataFolders, feed);
    if (!built)
        return built.error().code == ErrorCode::Cancelled ? StoppedByTheUser() : built.error();
    // A design that names a file must carry it; a silently empty section would ship a
    // download file that loads nothing into the controller.
    if (!built->skipped.empty())
        return MakeError(ErrorCode::MissingInput, DescribeSkipped(built->skipped));
    return built;
}

} // namespace

Result<MadeFile> MakeDownloadFile(const clsProject& project, const DataFolders& dataFolders,
                                  const std::filesystem::path& target, const ProgressFn& progress,
                                  const StreamTap& tap) {
    if (!ReportProgress(progress, ProgressStep::ReadingInputs, 0))
        return StoppedByTheUser();
    // The stream is packed as it is assembled: the compressor works on the first sections
    // while later inputs are still unpacked into their places.
    Packer packer(DownloadPassword());
    StreamFeed feed;
    feed.begin = [&](std::uint64_t length) -> Result<void> {
        if (tap.begin)
            if (auto begun = tap.begin(length); !begun)
                return begun;
        return packer.Start(length);
    };
    feed.piece = [&](ByteView piece) -> Result<void> {
        if (tap.piece)
            if (auto taken = tap.piece(piece); !taken)
                return taken;
        return packer.Add(piece);
    };
    feed.progress = progress;
    auto built = BuildForMake(project, dataFolders, feed);
    if (!built)
        return built.error();
    auto packed = packer.Finish();
    if (!packed)
        return packed.error();
    if (!ReportProgress(progress, ProgressStep::Writing, 0))
        return StoppedByTheUser();
    if (auto written = WriteFileBytes(target, *packed); !written)
        return written.error();
    ReportProgress(progress, ProgressStep::Writing, 1);
    return MadeFile{built->length, std::move(built->resolved)};
}

Result<void> CheckMakeDownloadFile(const clsProject& project, const DataFolders& dataFolders) {
    StreamFeed feed;
    feed.begin = [](std::uint64_t) -> Result<void> { return {}; };
    feed.piece = [](ByteView) -> Result<void> { return {}; };
    auto built = BuildForMake(project, dataFolders, feed);
    if (!built)
        return built.error();
    return {};
}

} // namespace kvr
