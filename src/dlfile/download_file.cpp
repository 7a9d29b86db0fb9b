// Opening .ZDC files into a design.

#include "dlfile/download_file.h"

#include "dlfile/stream_reader.h"

#include <system_error>

namespace kvr {

Result<void> OpenDownloadFile(const std::filesystem::path& path, clsProject& project,
                              const ProgressFn& progress) {
    KeepEverySectionUnhashed sink;
    auto reading = ReadDownloadFile(path, sink, progress);
    if (!reading)
        return reading.error();
    if (!ReportProgress(progress, ProgressStep::Decoding, 0))
        return StoppedByTheUser();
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
