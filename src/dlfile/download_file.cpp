// Making and opening .ZDC files.

#include "dlfile/download_file.h"

#include "base/visible_text.h"
#include "dlfile/file_io.h"
#include "dlfile/file_reader.h"
#include "dlfile/packing.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_sections.h"
#include "project/design_rules.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kvr {

namespace {

Error Cancelled() {
    return MakeError(ErrorCode::Cancelled, "Stopped at the user's request; nothing was written.");
}

// The build of a make and every refusal of it, the stream handed to feed.
Result<BuildOutcome> BuildForMake(const clsProject& project, const DataFolders& dataFolders,
                                  const StreamFeed& feed) {
    if (auto rule = CheckForcedEthernetFavorites(project); !rule)
        return rule.error();
    auto built = BuildStream(project, dataFolders, feed);
    if (!built)
        return built.error().code == ErrorCode::Cancelled ? Cancelled() : built.error();
    // A design that names a file must carry it; a silently empty section would ship a
    // download file that loads nothing into the controller.
    if (!built->skipped.empty())
        return MakeError(ErrorCode::MissingInput, DescribeSkipped(built->skipped));
    return built;
}

// The make; with whole, the stream is also collected there as it is packed.
Result<MadeFile> Make(const clsProject& project, const DataFolders& dataFolders,
                      const std::filesystem::path& target, const ProgressFn& progress,
                      Bytes* whole) {
    if (!ReportProgress(progress, ProgressStep::ReadingInputs, 0))
        return Cancelled();
    // The stream is packed as it is assembled: the compressor works on the first sections
    // while later inputs are still unpacked into their places.
    std::optional<StreamPacker> packer;
    StreamFeed feed;
    feed.begin = [&](std::uint64_t length) -> Result<void> {
        packer.emplace(length, DownloadPassword());
        if (whole != nullptr)
            whole->reserve(static_cast<std::size_t>(length));
        return {};
    };
    feed.piece = [&](ByteView piece) {
        if (whole != nullptr)
            whole->insert(whole->end(), piece.begin(), piece.end());
        return packer->Add(piece);
    };
    feed.progress = progress;
    auto built = BuildForMake(project, dataFolders, feed);
    if (!built)
        return built.error();
    auto packed = packer->FinishInPlace();
    if (!packed)
        return packed.error();
    if (!ReportProgress(progress, ProgressStep::Writing, 0))
        return Cancelled();
    if (auto written = WriteFileBytes(target, *packed); !written)
        return written.error();
    ReportProgress(progress, ProgressStep::Writing, 1);
    return MadeFile{built->length, std::move(built->resolved)};
}

} // namespace

Result<MadeFile> MakeDownloadFile(const clsProject& project, const DataFolders& dataFolders,
                                  const std::filesystem::path& target, const ProgressFn& progress) {
    return Make(project, dataFolders, target, progress, nullptr);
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

Result<Bytes> MakeDownloadFileWithStream(const clsProject& project, const DataFolders& dataFolders,
                                         const std::filesystem::path& target,
                                         const ProgressFn& progress) {
    Bytes stream;
    auto made = Make(project, dataFolders, target, progress, &stream);
    if (!made)
        return made.error();
    return stream;
}

Result<void> OpenDownloadFile(const std::filesystem::path& path, clsProject& project,
                              const ProgressFn& progress) {
    KeepEverySectionUnhashed sink;
    auto reading = ReadDownloadFile(path, sink, progress);
    if (!reading)
        return reading.error();
    if (!ReportProgress(progress, ProgressStep::Decoding, 0))
        return Cancelled();
    project.Reset();
    // Relative names the file holds start at its own folder, wherever it was opened from.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    project.NamesFolder = (ec ? path : absolute).parent_path();
    auto loaded = DecodeStream(project, reading->parts, DecodeScope::Everything);
    ReportProgress(progress, ProgressStep::Decoding, 1);
    return loaded;
}

} // namespace kvr
