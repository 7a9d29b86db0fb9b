// Making and opening .ZDC files.

#include "dlfile/download_file.h"

#include "dlfile/file_io.h"
#include "dlfile/packing.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_sections.h"
#include "project/design_rules.h"

#include <optional>

namespace kvr {

namespace {

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

Error Cancelled() {
    return MakeError(ErrorCode::Cancelled, "Stopped at the user's request; nothing was written.");
}

// The make; with whole, the stream is also collected there as it is packed.
Result<MadeFile> Make(const clsProject& project, const std::filesystem::path& programDir,
                      const std::filesystem::path& target, const ProgressFn& progress,
                      Bytes* whole) {
    if (auto rule = CheckForcedEthernetFavorites(project); !rule)
        return rule.error();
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
    auto built = BuildStream(project, programDir, feed);
    if (!built)
        return built.error().code == ErrorCode::Cancelled ? Cancelled() : built.error();
    // A design that names a file must carry it; a silently empty section would ship a
    // download file that loads nothing into the controller.
    if (!built->skipped.empty())
        return MakeError(ErrorCode::MissingInput, DescribeSkipped(built->skipped));
    auto packed = packer->Finish();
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

Result<MadeFile> MakeDownloadFile(const clsProject& project,
                                  const std::filesystem::path& programDir,
                                  const std::filesystem::path& target, const ProgressFn& progress) {
    return Make(project, programDir, target, progress, nullptr);
}

Result<Bytes> MakeDownloadFileWithStream(const clsProject& project,
                                         const std::filesystem::path& programDir,
                                         const std::filesystem::path& target,
                                         const ProgressFn& progress) {
    Bytes stream;
    auto made = Make(project, programDir, target, progress, &stream);
    if (!made)
        return made.error();
    return stream;
}

Result<Bytes> ReadDownloadFile(const std::filesystem::path& path, const UnpackedSoFar& onUnpacked) {
    auto bytes = ReadWholeFile(path);
    if (!bytes)
        return bytes.error();
    if (bytes->empty())
        return MakeError(ErrorCode::NotFound, "The file " + Quoted(path) + " is empty.");
    auto refuse = [&](const Error& e) {
        return MakeError(
            e.code == ErrorCode::BadStream ? ErrorCode::BadStream : ErrorCode::BadContainer,
            "The file " + Quoted(path) + " is not a usable download file: " + e.message);
    };
    auto checked = OpenContainer(std::move(bytes).value(), DownloadPassword());
    if (!checked)
        return refuse(checked.error());
    // A stream whose header cannot be right is refused from its first bytes, before the
    // rest is unpacked.
    DecompressOptions options;
    options.headSize = layout::kHeaderSizeF;
    options.checkHead = [](ByteView head, std::uint64_t length) -> Result<void> {
        auto layout = ReadStreamLayout(head, length);
        if (!layout)
            return layout.error();
        return {};
    };
    if (onUnpacked) {
        const auto length = static_cast<std::size_t>(checked->length);
        options.onProgress = [&onUnpacked, length](ByteView soFar) { onUnpacked(soFar, length); };
    }
    auto unpacked = Decompress(*checked, options);
    if (!unpacked)
        return refuse(unpacked.error());
    return unpacked;
}

Result<void> OpenDownloadFile(const std::filesystem::path& path, clsProject& project,
                              const ProgressFn& progress) {
    if (!ReportProgress(progress, ProgressStep::Reading, 0))
        return Cancelled();
    bool stop = false;
    auto stream = ReadDownloadFile(path, [&](ByteView soFar, std::size_t length) {
        if (!stop && length > 0)
            stop = !ReportProgress(progress, ProgressStep::Unpacking,
                                   static_cast<double>(soFar.size()) / static_cast<double>(length));
    });
    if (stop)
        return Cancelled();
    if (!stream)
        return stream.error();
    if (!ReportProgress(progress, ProgressStep::Decoding, 0))
        return Cancelled();
    project.Reset();
    auto loaded = LoadStream(project, *stream);
    ReportProgress(progress, ProgressStep::Decoding, 1);
    return loaded;
}

} // namespace kvr
